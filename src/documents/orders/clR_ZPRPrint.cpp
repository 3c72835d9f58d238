#include "documents/orders/clR_ZPRPrint.h"

#include "documents/orders/clR_ZPDPrint.h"

#include "data/CutShortNote.h"
#include "data/Settings.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using report::Band;
using report::Element;
using report::Family;
using report::Font;
namespace kit = report::kit;

// --- what the three registers share ----------------------------------------------------------------

namespace regprint {

RegisterFileError::RegisterFileError(const QString& technical, const QString& userText)
    : std::runtime_error(technical.toStdString()), m_user(userText) {}

namespace {

bool fits(Column::Kind kind, MemField::Type type) {
    switch (kind) {
    case Column::Date: return type == MemField::Date;
    case Column::Number: return type == MemField::Integer || type == MemField::Money;
    case Column::Text: return type != MemField::Date && type != MemField::Bool;
    }
    return false;
}

}  // namespace

void readExchangeFile(MemTable& rows, const QString& fileName, const QString& folder, const QList<Column>& columns,
                      const QString& kindOfFile) {
    // A file from outside: read only when whole, every value readable.
    sql::Connection files(folder, sql::Connection::Chosen);
    sql::Query q(files, QStringLiteral("SELECT *\nFROM ") + sql::Connection::fileTableName(fileName));
    try {
        rows.load(q);
    } catch (const MemTableError& e) {
        // A value the set cannot hold: the file's fault, told in words the user can follow.
        throw RegisterFileError(QStringLiteral("%1: %2").arg(fileName, e.message()),
                                QStringLiteral("Файл %1 містить значення, які неможливо прочитати.").arg(fileName));
    }
    if (rows.isEmpty())
        return;
    QStringList wrong;
    for (const Column& c : columns) {
        const int f = rows.fieldIndex(c.name);
        if (f < 0 || !fits(c.kind, rows.fields()[f].type))
            wrong << c.name.toUpper();
    }
    if (!wrong.isEmpty())
        throw RegisterFileError(
            QStringLiteral("%1: columns missing or of another type: %2").arg(fileName, wrong.join(u", ")),
            QStringLiteral("Файл %1 не є файлом %2: поля %3 відсутні або мають інший тип.")
                .arg(fileName, kindOfFile, wrong.join(u", ")));
}

QString printedFundCode(const QVariant& sk) {
    if (sk.isNull() || !sk.isValid())
        return QString();
    const qint64 code = sk.toLongLong();
    if (code == 1)
        return QStringLiteral("0");
    if (code == 7)
        return QStringLiteral("1");
    return QString::number(code);
}

QString dateHeading(const QDate& date, const QString& suffix) {
    if (!date.isValid())
        return QStringLiteral("від ") + suffix;
    return QStringLiteral("від %1 %2 %3")
               .arg(date.day(), 2, 10, QLatin1Char('0'))
               .arg(MonthNames[date.month()])
               .arg(date.year(), 4, 10, QLatin1Char('0')) +
           suffix;
}

QString padded(const QString& code, int width) { return code.trimmed().rightJustified(width, u'0'); }

QString padded(const QVariant& code, int width) {
    if (code.isNull() || !code.isValid())
        return QString(width, u'0');
    return padded(code.toString(), width);
}

QString positionText(const QString& position) { return position.trimmed().left(155); }

QString trimmedText(const MemTable& rows, const QString& column) {
    const QVariant v = rows.value(column);
    return v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
}

QString shortDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void addPageFooter(report::Report& r) {
    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, Font(Family::Arial, 8));
}

}  // namespace regprint

// --- the register of the orders ------------------------------------------------------------------

namespace {

using regprint::Column;

const QString kRowMask = QStringLiteral("### ### ##0.00");
const QString kSumMask = QStringLiteral("### ### ### ##0.00");

Font arial(double size, bool bold = false) { return Font(Family::Arial, size, bold); }

QVariant money(const Currency& c) { return QVariant::fromValue(c); }

Currency moneyOf(const MemTable& t, int row, const QString& name) {
    const QVariant v = t.value(row, name);
    if (v.isNull() || !v.isValid())
        return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return Currency::fromWhole(v.toLongLong());  // an integer column of whole hryvnias
}

}  // namespace

const QList<Column> TfrmR_ZPRPrint::printedColumns = {
    {QStringLiteral("ND"), Column::Text},      {QStringLiteral("DA"), Column::Date},
    {QStringLiteral("NLSA"), Column::Text},    {QStringLiteral("NAMER"), Column::Text},
    {QStringLiteral("SK"), Column::Number},    {QStringLiteral("POLUT"), Column::Text},
    {QStringLiteral("MFO"), Column::Number},   {QStringLiteral("NLSK"), Column::Text},
    {QStringLiteral("S"), Column::Number},     {QStringLiteral("NDOC"), Column::Text},
    {QStringLiteral("KEKV"), Column::Number},  {QStringLiteral("S1"), Column::Number},
    {QStringLiteral("KEKV1"), Column::Number}, {QStringLiteral("S2"), Column::Number},
    {QStringLiteral("KEKV2"), Column::Number}, {QStringLiteral("S3"), Column::Number},
    {QStringLiteral("KEKV3"), Column::Number}, {QStringLiteral("S4"), Column::Number},
};

TfrmR_ZPRPrint::TfrmR_ZPRPrint() {
    dxMemR_ZPS.setFields({{QStringLiteral("NLSA"), MemField::Text, 0, 0},
                          {QStringLiteral("KEKV"), MemField::Integer, 0, 0},
                          {QStringLiteral("S1"), MemField::Money, 0, 2}});
    buildRegister();
    buildTotals();
}

void TfrmR_ZPRPrint::buildRegister() {
    report::Report& r = qrR_ZPR;
    r.page.orientation = QPageLayout::Portrait;
    r.page.margins = QMarginsF(10, 10, 5, 10);
    const double w = r.page.bodyWidth();
    const auto column = [this](const QString& name) {
        return [this, name] { return QVariant(regprint::trimmedText(*m_orders, name)); };
    };

    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, w, 6),
           QStringLiteral("Реєстр платіжних доручень розпорядників (одержувачів) бюджетних коштів "), arial(11, true),
           Qt::AlignHCenter | Qt::AlignTop);
    t.field(QStringLiteral("date"), QRectF(0, 7, w, 5),
            [this] { return regprint::dateHeading(m_orders->date(QStringLiteral("DA")), QStringLiteral("р.")); },
            arial(10, true), Qt::AlignHCenter | Qt::AlignTop);
    t.text(QStringLiteral("namerCaption"), QRectF(0, 14, 62, 5), QStringLiteral("Найменування розпорядника коштів"),
           arial(9), Qt::AlignLeft | Qt::AlignVCenter);
    t.field(QStringLiteral("NAMER"), QRectF(63, 14, w - 63, 5), column(QStringLiteral("NAMER")),
            arial(9, true), Qt::AlignLeft | Qt::AlignVCenter);
    t.text(QStringLiteral("nlsaCaption"), QRectF(0, 19.5, 62, 5), QStringLiteral("Номер реєстраційного рахунку"),
           arial(9), Qt::AlignLeft | Qt::AlignVCenter);
    t.field(QStringLiteral("NLSA"), QRectF(63, 19.5, 60, 5), column(QStringLiteral("NLSA")), arial(9, true),
            Qt::AlignLeft | Qt::AlignVCenter);
    t.text(QStringLiteral("fundCaption"), QRectF(0, 25, 62, 5), QStringLiteral("Код коштів:"), arial(9),
           Qt::AlignLeft | Qt::AlignVCenter);
    t.field(QStringLiteral("fundCode"), QRectF(63, 25, 20, 5),
            [this] { return regprint::printedFundCode(m_orders->value(QStringLiteral("SK"))); }, arial(9, true),
            Qt::AlignLeft | Qt::AlignVCenter);
    t.height = 32;

    const kit::ColumnGrid grid(0, {10, 20, 53, 16, 30, 30, 36});
    const Font head = arial(8, true);
    const kit::CaptionGrid h(grid, 0, {9});
    const QStringList heads = {QStringLiteral("№ з\\п"),
                               QStringLiteral("Номер документа"),
                               QStringLiteral("Найменування одержувача"),
                               QStringLiteral("МФО банку"),
                               QStringLiteral("Номер рахунку в банку"),
                               QStringLiteral("Сума (грн.)"),
                               QStringLiteral("Номер докум. фін. зобов.")};
    for (int c = 0; c < heads.size(); ++c)
        h.caption(r.columnHeader, QStringLiteral("h%1").arg(c + 1), c, 0, heads[c], head);

    Band& d = r.addDetail(QStringLiteral("detail"));
    const Font cell = arial(8);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    grid.field(d, QStringLiteral("no"), 0, 0, 4.5, [this] { return QVariant(m_orders->currentRow() + 1); }, cell, centre,
               QString(), report::AllSides);
    grid.field(d, QStringLiteral("ND"), 1, 0, 4.5, column(QStringLiteral("ND")), cell, centre, QString(),
               report::AllSides)
        .oneLine = true;
    grid.field(d, QStringLiteral("POLUT"), 2, 0, 4.5, column(QStringLiteral("POLUT")), cell, left, QString(),
               report::AllSides);
    grid.field(d, QStringLiteral("MFO"), 3, 0, 4.5, column(QStringLiteral("MFO")), cell, centre, QString(),
               report::AllSides);
    grid.field(d, QStringLiteral("NLSK"), 4, 0, 4.5, column(QStringLiteral("NLSK")), cell, centre, QString(),
               report::AllSides);
    grid.field(d, QStringLiteral("S"), 5, 0, 4.5,
               [this] { return money(moneyOf(*m_orders, m_orders->currentRow(), QStringLiteral("S"))); }, cell,
               Qt::AlignRight | Qt::AlignVCenter, kRowMask, report::AllSides)
        .decimalPoint = u',';
    grid.field(d, QStringLiteral("NDOC"), 6, 0, 4.5, column(QStringLiteral("NDOC")), cell, left, QString(),
               report::AllSides)
        .oneLine = true;

    Band& s = r.addSummary(QStringLiteral("summary"));
    s.keepWithPrevious = true;
    grid.field(s, QStringLiteral("sum"), 5, 0, 5, [this] { return money(m_orderSum); }, arial(8, true),
               Qt::AlignRight | Qt::AlignVCenter, kSumMask, report::AllSides)
        .decimalPoint = u',';

    regprint::addPageFooter(r);
}

void TfrmR_ZPRPrint::buildTotals() {
    report::Report& r = qrR_ZPS;
    r.page = qrR_ZPR.page;
    const double w = r.page.bodyWidth();

    r.title.text(QStringLiteral("kekvTitle"), QRectF(0, 0, w, 6), QStringLiteral("По КЕКВ:"), arial(11, true),
                 Qt::AlignLeft | Qt::AlignVCenter);
    r.title.height = 8;

    const kit::ColumnGrid grid(0, {40, 20, 34});
    const kit::CaptionGrid h(grid, 0, {6});
    h.caption(r.columnHeader, QStringLiteral("kh1"), 0, 0, QStringLiteral("Рахунок"), arial(8, true));
    h.caption(r.columnHeader, QStringLiteral("kh2"), 1, 0, QStringLiteral("КЕКВ"), arial(8, true));
    h.caption(r.columnHeader, QStringLiteral("kh3"), 2, 0, QStringLiteral("Сума"), arial(8, true));

    Band& d = r.addDetail(QStringLiteral("kekv"));
    const Font cell = arial(8);
    grid.field(d, QStringLiteral("NLSA"), 0, 0, 4.5, [this] { return QVariant(dxMemR_ZPS.text(QStringLiteral("NLSA"))); },
               cell, Qt::AlignHCenter | Qt::AlignVCenter, QString(), report::AllSides);
    grid.field(d, QStringLiteral("KEKV"), 1, 0, 4.5,
               [this] { return QVariant(regprint::padded(dxMemR_ZPS.value(QStringLiteral("KEKV")), 4)); }, cell,
               Qt::AlignHCenter | Qt::AlignVCenter, QString(), report::AllSides);
    grid.field(d, QStringLiteral("S1"), 2, 0, 4.5, [this] { return money(dxMemR_ZPS.money(QStringLiteral("S1"))); },
               cell, Qt::AlignRight | Qt::AlignVCenter, kRowMask, report::AllSides)
        .decimalPoint = u',';

    Band& s = r.addSummary(QStringLiteral("kekvSummary"));
    s.keepWithPrevious = true;
    grid.field(s, QStringLiteral("sum"), 2, 0, 5, [this] { return money(m_totalSum); }, arial(8, true),
               Qt::AlignRight | Qt::AlignVCenter, kRowMask, report::AllSides)
        .decimalPoint = u',';
    s.field(QStringLiteral("count"), QRectF(0, 7, 100, 5),
            [this] { return QStringLiteral("Введено:  %1 док").arg(orderCount); }, arial(9),
            Qt::AlignLeft | Qt::AlignVCenter);
    kit::SignatureColumns cols;
    cols.positionLeft = 0;
    cols.positionWidth = 80;
    cols.signLeft = 85;
    cols.signWidth = 35;
    cols.personLeft = 125;
    cols.personWidth = 60;
    const Font sign = arial(9);
    const Font small = arial(6);
    double y = kit::addSignatureLine(
        s, QStringLiteral("head"), 16, cols,
        {[] { return QVariant(regprint::positionText(settings().PKeru)); }, [] { return QVariant(settings().Keru.trimmed()); }},
        QStringLiteral("підпис"), QStringLiteral("прізвище"), sign, small);
    y = kit::addSignatureLine(
        s, QStringLiteral("accountant"), y + 4, cols,
        {[] { return QVariant(regprint::positionText(settings().PBuh)); }, [] { return QVariant(settings().Buh.trimmed()); }},
        QStringLiteral("підпис"), QStringLiteral("прізвище"), sign, small);
    s.text(QStringLiteral("seal"), QRectF(0, y + 3, 20, 5), QStringLiteral("М.П."), arial(9),
           Qt::AlignLeft | Qt::AlignVCenter);

    regprint::addPageFooter(r);
}

void TfrmR_ZPRPrint::setDataSet(MemTable& orders) {
    m_orders = &orders;
    makeTotals();
    qrR_ZPR.setData(orders.rowCount(), [this](int row) { m_orders->setCurrentRow(row); });
    qrR_ZPS.setData(dxMemR_ZPS.rowCount(), [this](int row) { dxMemR_ZPS.setCurrentRow(row); });
}

void TfrmR_ZPRPrint::makeTotals() {
    dxMemR_ZPS.clear();
    orderCount = 0;
    m_orderSum = Currency();
    m_totalSum = Currency();
    // The totals' rows by their key, so a long file does not search the totals for every slot.
    QHash<QPair<QString, QString>, int> rowOf;
    const auto add = [&](const QString& nlsa, const QVariant& kekv, const Currency& s) {
        const bool blank = kekv.isNull() || !kekv.isValid();
        const QPair<QString, QString> key(nlsa, blank ? QString() : QString::number(kekv.toLongLong()));
        const auto it = rowOf.constFind(key);
        if (it == rowOf.constEnd()) {
            dxMemR_ZPS.appendRow({nlsa, blank ? QVariant() : QVariant(kekv.toLongLong()), money(s)});
            rowOf.insert(key, dxMemR_ZPS.rowCount() - 1);
        } else {
            const int row = *it;
            dxMemR_ZPS.setValue(row, 2, money(dxMemR_ZPS.value(row, 2).value<Currency>() + s));
        }
        m_totalSum += s;
    };
    const MemTable& t = *m_orders;
    const int nlsa = t.field(QStringLiteral("NLSA"));
    for (int row = 0; row < t.rowCount(); ++row) {
        ++orderCount;
        const QVariant acc = t.value(row, nlsa);
        const QString account = acc.isNull() || !acc.isValid() ? QString() : acc.toString().trimmed();
        m_orderSum += moneyOf(t, row, QStringLiteral("S"));
        add(account, t.value(row, QStringLiteral("KEKV")), moneyOf(t, row, QStringLiteral("S1")));
        // Slots 2 to 4 count only with an amount: a code left in an unused slot adds nothing.
        for (int slot = 2; slot <= 4; ++slot) {
            const Currency s = moneyOf(t, row, QStringLiteral("S%1").arg(slot));
            if (!s.isZero())
                add(account, t.value(row, QStringLiteral("KEKV%1").arg(slot - 1)), s);
        }
    }
    dxMemR_ZPS.first();
}

report::Document TfrmR_ZPRPrint::layout() const { return report::layout({&qrR_ZPR, &qrR_ZPS}); }

void TfrmR_ZPRPrint::preview() const {
    // Laid out whole before the preview opens: a row that cannot print shows nothing at all.
    const report::Document doc = layout();
    cutnote::preview(doc, 100);
}

// --- the entry -----------------------------------------------------------------------------------

void PrintPayOrderRegister(const QString& FileName, const QString& Folder) {
    MemTable orders;
    regprint::readExchangeFile(orders, FileName, Folder, TfrmR_ZPRPrint::printedColumns,
                               QStringLiteral("платіжних доручень"));
    if (orders.isEmpty())
        return;  // nothing to print, and nothing to say
    TfrmR_ZPRPrint form;
    form.setDataSet(orders);
    orders.first();
    form.preview();
}
