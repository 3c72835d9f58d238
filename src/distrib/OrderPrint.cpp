#include "distrib/OrderPrint.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/DistribPrint.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>

#include <stdexcept>

using report::Band;
using report::Element;
using report::Font;
using report::Report;
namespace kit = report::kit;

namespace {

using distr::kMoneyMask;
using distr::paddedCode;
using distr::sameKind;

const QString kDialogCaption = QStringLiteral("Документи в файлі DBF");
const QString kDialogFilter = QStringLiteral("Файл бази даних (*.dbf)|Fr??????.dbf");
// The books of the code names are reached under this prefix, so that a file of the same name
// lying beside the chosen one is never taken for them.
const QString kBooks = QStringLiteral("books");

const Font kTitleFont(report::Family::TimesNewRoman, 10);
const Font kHeadingFont(report::Family::TimesNewRoman, 13, true);
const Font kCaptionFont(report::Family::TimesNewRoman, 6);
const Font kHeadFont(report::Family::TimesNewRoman, 7);
const Font kCellFont(report::Family::TimesNewRoman, 8);

// The columns the print reads, in the order of the statement.
const QStringList kColumns{"Nrgl", "Dagl", "Nlsa", "Kpol", "Polut", "Kvk", "Kfk", "Kpk", "Kekv",
                           "Nlsk", "S0",   "Naz",  "Sk",   "Fn",   "Pon", "Fb",  "Pob", "Budget"};

QString selectText(const QString& file) {
    QStringList columns;
    for (const QString& c : kColumns)
        columns << QStringLiteral("fr.") + c;
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(",\n(select vd.Namep from %1.\"klvid.dbf\" vd where fr.kfk = vd.kfk) as N_kfk,\n"
                          "(select st.Na from %1.\"klstt.dbf\" st where fr.kekv = st.kekv) as N_kekv\nfrom ")
               .arg(kBooks) +
           file + QStringLiteral(" fr\norder by fr.Kpol, fr.Nlsk, fr.Kekv");
}

class TfrmR_OrderPr {
public:
    // Reads the chosen file where it lies, the books through the second catalogue.
    void read(const QString& path) {
        const QFileInfo info(path);
        // A file from outside: read only when whole, every value readable, in its own code page.
        sql::Connection files(info.absolutePath(), sql::Connection::Chosen);
        files.attachFolder(kBooks, dm->ndiDir(), sql::Connection::ReadOnly);
        sql::Query qrSelR_FR(files, selectText(sql::Connection::fileTableName(info.fileName().left(255))));
        qrSelR_FR.exec();
        // Only an order file prints: a distribution file has the same names with other types.
        const schema::TableDef* layout = schema::findTable(QStringLiteral("Zorder1.Dbf"));
        for (const QString& name : kColumns) {
            const int c = qrSelR_FR.columnIndex(name);
            const auto f = std::find_if(layout->fields.cbegin(), layout->fields.cend(),
                                        [&](const dbf::Field& x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
            if (c < 0 || f == layout->fields.cend() || !sameKind(f->type, qrSelR_FR.column(c).type))
                throw std::runtime_error(
                    QStringLiteral("%1: column %2 is missing or of another type").arg(info.fileName(), name).toStdString());
            m_index.insert(name.toUpper(), c);
        }
        m_rows = qrSelR_FR.rows();
    }

    int count() const { return int(m_rows.size()); }

    report::Document layout() {
        build();
        return qrR_OrderPr.layout();
    }

    Report qrR_OrderPr;

private:
    QVariant value(const QString& column) const { return valueAt(m_current, column); }
    QVariant valueAt(int row, const QString& column) const { return m_rows[row][m_index.value(column.toUpper())]; }
    QVariant first(const QString& column) const { return valueAt(0, column); }
    QString text(const QString& column) const { return value(column).toString(); }
    Currency moneyAt(int row) const {
        const QVariant v = valueAt(row, QStringLiteral("S0"));
        return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
    }

    void build() {
        Report& r = qrR_OrderPr;
        r.setData(count(), [this](int row) { m_current = row; });
        m_current = 0;
        const double width = r.page.bodyWidth();
        const qint64 sk = first(QStringLiteral("Sk")).toLongLong();
        buildTitle(width, sk);

        // The code columns as wide as the longest words of their captions ("розпорядника",
        // "кредитування"), so that no caption breaks inside a word.
        const kit::ColumnGrid grid(0, {8, 16, 38, 16, 18, 12, 32, 24, 26});
        const QString account =
            sk == 0 || sk == 1
                ? QStringLiteral("Номер особового рахунка/ реєстраційного рахунка головного розпорядника бюджетних коштів "
                                 "(розпорядника бюджетних коштів нижчого рівня)")
                : QStringLiteral("Номер особового рахунка/ спеціального реєстраційного рахунка головного розпорядника "
                                 "бюджетних коштів (розпорядника бюджетних коштів нижчого рівня)");
        const QStringList captions{QStringLiteral("№ з/п"),
                                   QStringLiteral("Код головного розпорядника бюджетних коштів"),
                                   QStringLiteral("Найменування головного розпорядника бюджетних коштів"),
                                   QStringLiteral("Код відомчої класиф. видатків та кредитування бюджету (КВК)"),
                                   QStringLiteral("Код програмної класиф. видатків та кредитування (КПКВК) "),
                                   QStringLiteral("КЕКВ"),
                                   account,
                                   QStringLiteral("Сума"),
                                   QStringLiteral("Примітка")};
        kit::CaptionGrid head(grid, 0, {26, 4});
        for (int c = 0; c < captions.size(); ++c)
            head.caption(r.columnHeader, QStringLiteral("cap%1").arg(c + 1), c, 0, captions[c], kHeadFont);
        head.numbers(r.columnHeader, QStringLiteral("num"), 1, kHeadFont);

        const bool byKfk = settings().VidB == u"ТКВМБ";
        Band& d = r.addDetail();
        const auto cell = [&](const char* name, int col, kit::Value value, Qt::Alignment align,
                              const QString& mask = QString()) {
            Element& e = grid.field(d, QString::fromLatin1(name), col, 0, 5, std::move(value), kCellFont,
                                    align | Qt::AlignVCenter, mask, report::AllSides);
            e.padding = kit::kCellPadding;
        };
        cell("number", 0, [this] { return m_current + 1; }, Qt::AlignHCenter);
        cell("kpol", 1, [this] { return paddedCode(value(QStringLiteral("Kpol")), 5); }, Qt::AlignHCenter);
        cell("polut", 2, [this] { return text(QStringLiteral("Polut")); }, Qt::AlignLeft);
        cell("kvk", 3, [this] { return paddedCode(value(QStringLiteral("Kvk")), 2); }, Qt::AlignHCenter);
        cell("code", 4,
             [this, byKfk] {
                 return byKfk ? paddedCode(value(QStringLiteral("Kfk")), 6) : paddedCode(value(QStringLiteral("Kpk")), 0);
             },
             Qt::AlignHCenter);
        cell("kekv", 5, [this] { return value(QStringLiteral("Kekv")); }, Qt::AlignHCenter);
        cell("nlsk", 6, [this] { return text(QStringLiteral("Nlsk")); }, Qt::AlignHCenter);
        cell("s0", 7, [this] { return QVariant::fromValue(moneyAt(m_current)); }, Qt::AlignRight, kMoneyMask);
        cell("naz", 8, [this] { return text(QStringLiteral("Naz")).trimmed(); }, Qt::AlignLeft);

        Currency total;
        for (int row = 0; row < count(); ++row)
            total = total + moneyAt(row);
        Band& s = r.addSummary();
        s.text(QStringLiteral("totalLabel"), QRectF(0, 2, 20, 5), QStringLiteral("Усього"), kTitleFont.withBold());
        kit::CaptionedField words;
        words.name = QStringLiteral("words");
        words.rect = QRectF(22, 2, width - 22, 5);
        words.font = kTitleFont;
        words.align = Qt::AlignLeft | Qt::AlignBottom;
        words.caption = QStringLiteral("(сума словами)");
        words.thresholds = {110, 220};
        kit::addCaptionedField(s, words, kit::Value(), SignedAmountInWords(total));
        const double y = 22;
        s.text(QStringLiteral("responsible"), QRectF(0, y, 50, 5), QStringLiteral("Відповідальна особа"), kTitleFont);
        kit::CaptionedField sign;
        sign.name = QStringLiteral("sign");
        sign.rect = QRectF(55, y, 40, 5);
        sign.caption = QStringLiteral("(підпис) ");
        sign.font = kTitleFont;
        kit::addCaptionedField(s, sign, kit::Value(), QString());
        kit::CaptionedField person;
        person.name = QStringLiteral("fb");
        person.rect = QRectF(100, y, 70, 5);
        person.caption = QStringLiteral("(ініціали, прізвище) ");
        person.font = kTitleFont;
        const QString fb = FixUkrLettersPrint(first(QStringLiteral("Fb")).toString());
        kit::addCaptionedField(s, person, kit::Value(), fb);

        kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kCellFont);
    }

    void buildTitle(double width, qint64 sk) {
        Band& t = qrR_OrderPr.title;
        kit::Stack left(t, 0, 0, 95);
        left.captioned(QStringLiteral("nameK"), [] { return settings().NameK; }, kTitleFont,
                       QStringLiteral("(найменування органу Державної варнейської служби)"), kCaptionFont);
        left.gap(2);
        const QString budget = BudgName() + QStringLiteral(", ") + first(QStringLiteral("Budget")).toString();
        left.captioned(QStringLiteral("budget"), [budget] { return budget; }, kTitleFont,
                       QStringLiteral("(назва бюджету, код бюджету)"), kCaptionFont);

        kit::Stack right(t, 115, 0, width - 115);
        const QString pon = first(QStringLiteral("Pon")).toString();
        const QString fn = first(QStringLiteral("Fn")).toString();
        kit::addApproval(right, QStringLiteral("approval"),
                         {QStringLiteral("ЗАТВЕРДЖУЮ"), QStringLiteral("( посада )"),
                          QStringLiteral("(підпис, ініціали, прізвище)"),
                          QStringLiteral("М.П. \"____\" _________________20__ року")},
                         {[pon] { return pon; }, [fn] { return fn; }}, kTitleFont, kTitleFont.withBold(), kCaptionFont);

        kit::Stack centre(t, 0, std::max(left.y(), right.y()) + 3, width);
        centre.text(QStringLiteral("heading"), QStringLiteral("Розпорядження"), kHeadingFont, Qt::AlignHCenter);
        const QString fund =
            sk >= 6 && sk <= 9
                ? QStringLiteral("про виділення коштів спеціального фонду місцевих бюджетів з рахунка №")
                : QStringLiteral("про виділення коштів загального фонду місцевих бюджетів з рахунка №");
        centre.text(QStringLiteral("fund"), fund + QStringLiteral(" ") + first(QStringLiteral("Nlsa")).toString().trimmed(),
                    kTitleFont.withBold(), Qt::AlignHCenter);
        const double y = centre.y() + 1;
        t.text(QStringLiteral("from"), QRectF(width / 2 - 45, y, 10, 5), QStringLiteral("від"), kTitleFont, Qt::AlignRight);
        kit::CaptionedField date;
        date.name = QStringLiteral("date");
        date.rect = QRectF(width / 2 - 33, y, 45, 5);
        date.font = kTitleFont;
        date.caption = QStringLiteral("(число, місяць, рік)");
        kit::addCaptionedField(t, date, kit::Value(), distr::longDate(first(QStringLiteral("Dagl")).toDate()));
        t.text(QStringLiteral("number"), QRectF(width / 2 + 14, y, 40, 5),
               QStringLiteral("№ ") + first(QStringLiteral("Nrgl")).toString().trimmed(), kTitleFont);
        t.text(QStringLiteral("uah"), QRectF(0, y + 10, width, 5), QStringLiteral("(грн.)"), kTitleFont, Qt::AlignRight);
        t.height = y + 16;
    }

    QVector<QVariantList> m_rows;
    QHash<QString, int> m_index;
    int m_current = 0;
};

}  // namespace

void PrintOrderPr() {
    distr::previewChosenFile(kDialogCaption, kDialogFilter, [](const QString& path, report::Document& doc) {
        TfrmR_OrderPr form;
        form.read(path);
        if (form.count() == 0)
            return false;  // an empty file shows nothing
        doc = form.layout();
        return true;
    });
}
