#include "documents/orders/clR_ZPDPrint.h"

#include "data/CodeChecks.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/NumberFormat.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <stdexcept>

using report::Band;
using report::Element;
using report::Family;
using report::Font;

const QString TfrmR_ZPDPrint::qrSelR_BNK = QStringLiteral("SELECT *\nFROM BNK\nWHERE MFO = :MFO");

const QStringList TfrmR_ZPDPrint::printedColumns = {
    QStringLiteral("ND"),    QStringLiteral("DA"),    QStringLiteral("NAMER"), QStringLiteral("KOKPOR"),
    QStringLiteral("MFOP"),  QStringLiteral("NLSA"),  QStringLiteral("S"),     QStringLiteral("POLUT"),
    QStringLiteral("KOKPO"), QStringLiteral("MFO"),   QStringLiteral("NLSK"),  QStringLiteral("NAZ"),
    QStringLiteral("PRM1")};

// --- the two splits ------------------------------------------------------------------------------

namespace {

bool isPurposeSeparator(QChar c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u',' || c == u';' || c == u':';
}

bool isBankPunctuation(QChar c) { return c == u'-' || c == u',' || c == u'.' || c == u';' || c == u':'; }

// One line of the purpose out of `text`: the whole text when it is shorter than `width`, else its
// first `width` characters shortened back to their last separator (nothing when they hold none).
// Returns the line and leaves the rest in *rest.
QString purposeLine(const QString& text, int width, QString* rest) {
    if (text.size() < width) {
        *rest = QString();
        return text;
    }
    int end = width;
    while (end > 0 && !isPurposeSeparator(text[end - 1]))
        --end;
    *rest = text.mid(end);
    return text.left(end);
}

}  // namespace

PaymentPurposeLines SplitPaymentPurpose(const QString& Text) {
    PaymentPurposeLines lines;
    QString rest;
    lines.Line1 = purposeLine(Text, 72, &rest);
    lines.Line2 = purposeLine(rest, 74, &lines.Line3);
    return lines;
}

BankNameLines SplitBankName(const QString& Name) {
    // Positions count from 1, as the form's rule is written.
    int lastBlank = 0, lastPunctuation = 0;
    for (int i = 1; i <= qMin<int>(17, Name.size()); ++i) {
        if (Name[i - 1] == u' ')
            lastBlank = i;
        if (i <= 16 && isBankPunctuation(Name[i - 1]))
            lastPunctuation = i;
    }
    const int cut = qMax(lastBlank, lastPunctuation);
    BankNameLines lines;
    if (cut == 0) {
        lines.Line1 = Name.left(16);
        lines.Line2 = Name.mid(16);
        return lines;
    }
    // A punctuation mark anywhere in the first 16 characters keeps the character at the cut on
    // line 1; without one the blank at the cut is dropped.
    const int keep = lastPunctuation > 0 ? 1 : 0;
    lines.Line1 = Name.left(cut - 1 + keep);
    lines.Line2 = Name.mid(cut, 255);
    return lines;
}

// --- the form ------------------------------------------------------------------------------------

namespace {

const QString kAmountMask = QStringLiteral("### ### ### ##0.00");
// The date blanks: "___"_________20__р.
const QString kReceivedBlank = QStringLiteral("\"___\"_________20__р.");
const QString kPassedBlank = QStringLiteral("\"___\"_________20__ року");
// The name printed for a bank the book does not hold: blanks the width of the name column.
const int kUnknownBankWidth = 38;

// Geometry of one copy, in millimetres from the copy's top-left corner. Every box is wide (or
// high) enough for the longest value its column holds in the widest capitals, so no copy ever
// grows: a copy that grew would push the second one off the lower half of the sheet.
constexpr double kBoxH = 5.5;          // boxed values
constexpr double kCodeW = 52;          // the payer's and recipient's codes: fourteen characters
constexpr double kMidX = 98;           // the bank codes
constexpr double kMidW = 22;
constexpr double kRightX = 122;        // the accounts: fourteen digits
constexpr double kRightW = 31;
constexpr double kSumX = 155;          // the amount: the column's sixteen digits with their blanks
constexpr double kSumW = 40;
constexpr double kFormWidth = 195;
// A bank name's second line runs on under the codes and accounts, up to the amount's box.
constexpr double kBankLine2W = kRightX + kRightW;
// The purpose's three lines, set one under the other in room for five: a line of wide capitals
// may take two.
constexpr int kPurposeLines = 5;
// The second copy starts this far below the cut at the middle of the sheet.
constexpr double kBelowCut = 1.5;

Font arial(double size, bool bold = false, bool italic = false) { return Font(Family::Arial, size, bold, italic); }

}  // namespace

TfrmR_ZPDPrint::TfrmR_ZPDPrint() { build(); }

void TfrmR_ZPDPrint::build() {
    report::Report& r = qrR_ZPD;
    r.caption = QStringLiteral("Платіжне доручення");
    r.page.orientation = QPageLayout::Portrait;
    r.page.margins = QMarginsF(10, 6, 5, 6);
    Band& band = r.addDetail(QStringLiteral("DetailBand1"));
    band.fullPage = true;  // one order a page, both copies on it
    // The line the two copies are cut apart at, across the whole sheet at its middle.
    const double cut = r.page.paperSize().height() / 2 - r.page.margins.top();
    buildCopy(band, QStringLiteral("c1."), 0);
    buildCopy(band, QStringLiteral("c2."), cut + kBelowCut);
    band.hline(QStringLiteral("cut"), -r.page.margins.left(), cut, r.page.paperSize().width(), report::kThin);
}

void TfrmR_ZPDPrint::buildCopy(Band& d, const QString& p, double top) {
    const auto at = [top](double x, double y, double w, double h) { return QRectF(x, top + y, w, h); };
    const auto value = [this](const QString& name) { return [this, name] { return QVariant(column(name)); }; };
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto boxed = [](Element& e, double pen = report::kThin) -> Element& {
        e.frame = report::AllSides;
        e.penWidth = pen;
        e.padding = 1;
        return e;
    };

    // 1: title, number, form code.
    d.text(p + QStringLiteral("title"), at(30, 1, 62, 6), QStringLiteral("Платіжне доручення №"), arial(12),
           Qt::AlignRight | Qt::AlignVCenter);
    d.field(p + QStringLiteral("ND"), at(93, 1, 45, 6), [this] { return m_row.number; }, arial(12, true),
            Qt::AlignLeft | Qt::AlignVCenter);
    boxed(d.text(p + QStringLiteral("form"), at(kSumX, 0, kSumW, 7), QStringLiteral("0410001"), arial(10), centre),
          report::kThick);

    // 2: the date line; the bank's receipt.
    d.field(p + QStringLiteral("DA"), at(30, 8, 108, 6), [this] { return m_row.dateLine; }, arial(11, true),
            centre);
    d.text(p + QStringLiteral("received"), at(145, 9, 50, 4.5), QStringLiteral("Одержано банком"), arial(10),
           Qt::AlignHCenter | Qt::AlignVCenter);
    d.text(p + QStringLiteral("receivedDate"), at(145, 13.5, 50, 4.5), kReceivedBlank, arial(10),
           Qt::AlignHCenter | Qt::AlignVCenter);

    // 3, 4: the payer.
    d.text(p + QStringLiteral("payer"), at(0, 19, 18, 5), QStringLiteral("Платник "), arial(9), Qt::AlignVCenter);
    d.field(p + QStringLiteral("NAMER"), at(18, 19, kFormWidth - 18, 5), value(QStringLiteral("NAMER")), arial(10),
            Qt::AlignVCenter);
    d.text(p + QStringLiteral("payerCode"), at(0, 25.5, 18, kBoxH), QStringLiteral("Код "), arial(9),
           Qt::AlignVCenter);
    boxed(d.field(p + QStringLiteral("KOKPOR"), at(18, 25.5, kCodeW, kBoxH), value(QStringLiteral("KOKPOR")),
                  arial(10, true), centre));

    // 5, 6: the payer's bank, its code, the debit account; the amount's tall box.
    d.text(p + QStringLiteral("payerBank"), at(0, 35, 26, 5), QStringLiteral("Банк платника"), arial(9),
           Qt::AlignVCenter);
    d.field(p + QStringLiteral("payerBank1"), at(26, 35, kMidX - 28, 5), [this] { return m_row.payerBank.Line1; },
            arial(9), Qt::AlignVCenter);
    d.text(p + QStringLiteral("payerBankCodeCaption"), at(kMidX, 31, kMidW, 4), QStringLiteral("Код банку"), arial(8),
           centre);
    boxed(d.field(p + QStringLiteral("MFOP"), at(kMidX, 35, kMidW, kBoxH), value(QStringLiteral("MFOP")),
                  arial(10, true), centre));
    d.text(p + QStringLiteral("debit"), at(kRightX, 27, kRightW, 4), QStringLiteral("ДЕБЕТ"), arial(10), centre);
    d.text(p + QStringLiteral("debitAccount"), at(kRightX, 31, kRightW, 4), QStringLiteral("Рах.№"), arial(8),
           Qt::AlignLeft | Qt::AlignVCenter);
    boxed(d.field(p + QStringLiteral("NLSA"), at(kRightX, 35, kRightW, kBoxH), value(QStringLiteral("NLSA")),
                  arial(10, true), centre));
    d.text(p + QStringLiteral("sumCaption"), at(kSumX, 31, kSumW, 4), QStringLiteral("Сума"), arial(10), centre);
    d.box(p + QStringLiteral("sumBox"), at(kSumX, 35, kSumW, 34), report::AllSides, report::kThin);
    Element& sum = d.field(p + QStringLiteral("S"), at(kSumX, 35, kSumW, kBoxH), [this] { return m_row.amount; },
                           arial(10, true), Qt::AlignRight | Qt::AlignVCenter);
    sum.padding = 1;
    d.field(p + QStringLiteral("payerBank2"), at(0, 40.5, kBankLine2W, 5), [this] { return m_row.payerBank.Line2; },
            arial(9), Qt::AlignVCenter);
    d.hline(p + QStringLiteral("rule1"), 0, top + 46.5, kSumX, report::kThick);

    // 7, 8: the recipient and the credit account. The name stops short of the account, so it has
    // room for two lines.
    const double line10 = report::TextMetrics::instance().lineHeight(arial(10));
    d.text(p + QStringLiteral("recipient"), at(0, 47.5, 18, line10), QStringLiteral("Отримувач"), arial(9),
           Qt::AlignVCenter);
    d.field(p + QStringLiteral("POLUT"), at(18, 47.5, kRightX - 20, 2 * line10 + 0.05), value(QStringLiteral("POLUT")),
            arial(10), Qt::AlignLeft | Qt::AlignTop);
    d.text(p + QStringLiteral("credit"), at(kRightX, 47, kRightW, 4), QStringLiteral("КРЕДИТ"), arial(10), centre);
    d.text(p + QStringLiteral("creditAccount"), at(kRightX, 51, kRightW, 4), QStringLiteral("Рах.№"), arial(8),
           Qt::AlignLeft | Qt::AlignVCenter);
    boxed(d.field(p + QStringLiteral("NLSK"), at(kRightX, 55, kRightW, kBoxH), value(QStringLiteral("NLSK")),
                  arial(10, true), centre));
    d.text(p + QStringLiteral("recipientCode"), at(0, 56.5, 18, kBoxH), QStringLiteral("Код "), arial(9),
           Qt::AlignVCenter);
    boxed(d.field(p + QStringLiteral("KOKPO"), at(18, 56.5, kCodeW, kBoxH), value(QStringLiteral("KOKPO")),
                  arial(10, true), centre));

    // 9, 10: the recipient's bank and its code; the empty box under the credit account.
    d.text(p + QStringLiteral("recipientBank"), at(0, 63.5, 28, 5), QStringLiteral("Банк отримувача"), arial(9),
           Qt::AlignVCenter);
    d.field(p + QStringLiteral("recipientBank1"), at(28, 63.5, kMidX - 30, 5),
            [this] { return m_row.recipientBank.Line1; }, arial(9), Qt::AlignVCenter);
    d.text(p + QStringLiteral("recipientBankCodeCaption"), at(kMidX, 59.5, kMidW, 4), QStringLiteral("Код банку"),
           arial(8), centre);
    boxed(d.field(p + QStringLiteral("MFO"), at(kMidX, 63.5, kMidW, kBoxH), value(QStringLiteral("MFO")),
                  arial(10, true), centre));
    d.box(p + QStringLiteral("emptyBox"), at(kRightX, 63.5, kRightW, kBoxH), report::AllSides, report::kThin);
    d.field(p + QStringLiteral("recipientBank2"), at(0, 69, kBankLine2W, 5),
            [this] { return m_row.recipientBank.Line2; }, arial(9), Qt::AlignVCenter);
    d.hline(p + QStringLiteral("rule2"), 0, top + 75, kFormWidth, report::kThick);

    // 11: the amount in words, up to two lines.
    d.text(p + QStringLiteral("wordsCaption"), at(0, 76.5, 24, 5), QStringLiteral("Сума словами"), arial(9),
           Qt::AlignVCenter);
    d.field(p + QStringLiteral("words"), at(24, 76.5, kFormWidth - 24, 9),
            [this] { return m_row.words; }, arial(10, false, true), Qt::AlignLeft | Qt::AlignTop);

    // 12: the purpose.
    d.hline(p + QStringLiteral("rule3"), 0, top + 87, kFormWidth, report::kThick);
    d.text(p + QStringLiteral("purposeCaption"), at(0, 88, 60, 4.5), QStringLiteral("Призначення платежу "),
           arial(9), Qt::AlignVCenter);
    // One text of three lines, one under the other; an empty line keeps its place.
    const double line9 = report::TextMetrics::instance().lineHeight(arial(9));
    d.field(p + QStringLiteral("NAZ"), at(0, 92.5, kFormWidth, kPurposeLines * line9 + 0.05),
            [this] {
                return m_row.purpose.Line1 + u'\n' + m_row.purpose.Line2 + u'\n' + m_row.purpose.Line3;
            },
            arial(9), Qt::AlignLeft | Qt::AlignTop);

    // 13: the passport of a private recipient.
    const double y13 = 92.5 + kPurposeLines * line9 + 1.5;
    d.text(p + QStringLiteral("drCaption"), at(0, y13, 8, 6), QStringLiteral("ДР"), arial(11), Qt::AlignVCenter);
    boxed(d.field(p + QStringLiteral("PRM1"), at(8, y13, 54, 6), [this] { return m_row.prm1; }, arial(10),
                  Qt::AlignLeft | Qt::AlignVCenter));

    // 14: stamp, signatures, the bank's part.
    const double y14 = y13 + 8;
    d.text(p + QStringLiteral("stamp"), at(0, y14 + 6, 14, 5), QStringLiteral("М.П."), arial(10), Qt::AlignVCenter);
    d.text(p + QStringLiteral("signatures"), at(16, y14 + 1, 20, 5), QStringLiteral("Підписи "), arial(10),
           Qt::AlignVCenter);
    d.hline(p + QStringLiteral("signature1"), 36, top + y14 + 5.5, 55, report::kThin);
    d.hline(p + QStringLiteral("signature2"), 36, top + y14 + 12.5, 55, report::kThin);
    d.text(p + QStringLiteral("passed"), at(130, y14, 60, 4.5), QStringLiteral("Проведено банком"), arial(10),
           Qt::AlignHCenter | Qt::AlignVCenter);
    d.text(p + QStringLiteral("passedDate"), at(130, y14 + 5, 60, 4.5), kPassedBlank, arial(10),
           Qt::AlignHCenter | Qt::AlignVCenter);
    d.text(p + QStringLiteral("bankSignature"), at(130, y14 + 10, 60, 4.5), QStringLiteral("Підпис банку"),
           arial(10), Qt::AlignHCenter | Qt::AlignVCenter);
}

void TfrmR_ZPDPrint::setDataSet(MemTable& data, const QString& source) {
    // A file of another layout cannot be printed: say which columns the form misses in it, before
    // anything is laid out.
    QStringList wrong;
    for (const QString& name : printedColumns) {
        const int f = data.fieldIndex(name);
        if (f < 0) {
            wrong << name;
            continue;
        }
        const MemField::Type type = data.fields()[f].type;
        const bool fits = name == u"DA"  ? type == MemField::Date
                          : name == u"S" ? type == MemField::Money || type == MemField::Integer
                                         : type != MemField::Date && type != MemField::Bool;
        if (!fits)
            wrong << name;
    }
    if (!wrong.isEmpty())
        throw std::runtime_error((QStringLiteral("Файл ") + source +
                                  QStringLiteral(" не є файлом платіжних доручень: поля ") + wrong.join(u", ") +
                                  QStringLiteral(" відсутні або мають інший тип"))
                                     .toStdString());
    // The bank form has no words for a negative amount, and writing "Мінус" on it would make a
    // document the bank does not take. The entry windows refuse such an order; a file from outside
    // may still carry one: name it, and print none of the file.
    for (int row = 0; row < data.rowCount(); ++row) {
        const QVariant stored = data.value(row, QStringLiteral("S"));
        if (!stored.isValid() || stored.isNull())
            continue;
        const Currency s =
            MemTable::convert({QStringLiteral("S"), MemField::Money}, stored).value<Currency>().rounded(2);
        if (s.units() >= 0)
            continue;
        const QDate da = data.value(row, QStringLiteral("DA")).toDate();
        const QString nd = data.value(row, QStringLiteral("ND")).toString().trimmed();
        throw std::runtime_error((QStringLiteral("Платіжне доручення № ") + nd +
                                  (da.isValid() ? QStringLiteral(" від ") + da.toString(QStringLiteral("dd.MM.yyyy"))
                                                : QString()) +
                                  QStringLiteral(" у файлі ") + source + QStringLiteral(" має від'ємну суму ") +
                                  text::formatNumber(s, kAmountMask, u',') +
                                  QStringLiteral(": її не можна написати словами на бланку банку, друк не виконано"))
                                     .toStdString());
    }
    m_data = &data;
    qrR_ZPD.setData(data.rowCount(), [this](int row) { moveTo(row); });
}

QString TfrmR_ZPDPrint::column(const QString& name) const {
    const QVariant v = m_data->value(name);
    if (v.isNull() || !v.isValid())
        return QString();
    return v.toString().trimmed();
}

BankNameLines TfrmR_ZPDPrint::bankName(const QVariant& mfo) {
    QString name(kUnknownBankWidth, u' ');
    if (!mfo.isNull() && mfo.isValid()) {
        const qint64 code = mfo.toLongLong();
        auto it = m_banks.constFind(code);
        if (it == m_banks.constEnd()) {
            sql::Query q(dm->ndi(), qrSelR_BNK);
            q.bind(QStringLiteral("MFO"), code);
            q.exec();
            QString found;
            if (q.rowCount() > 0) {
                const QVariant naz = q.value(0, QStringLiteral("NAZ"));
                found = FixUkrLetters(naz.isNull() ? QString() : naz.toString());
            } else {
                found = name;
            }
            it = m_banks.insert(code, found);
        }
        name = *it;
    }
    return SplitBankName(name);
}

void TfrmR_ZPDPrint::moveTo(int row) {
    m_data->setCurrentRow(row);
    Derived d;
    d.number = column(QStringLiteral("ND"));
    const QDate da = m_data->date(QStringLiteral("DA"));
    d.dateLine = QStringLiteral("від ");
    if (da.isValid())
        d.dateLine += QStringLiteral("%1 %2 %3р.")
                          .arg(da.day(), 2, 10, QLatin1Char('0'))
                          .arg(MonthNames[da.month()])
                          .arg(da.year(), 4, 10, QLatin1Char('0'));
    const Currency s = m_data->money(QStringLiteral("S"));
    d.amount = text::formatNumber(s, kAmountMask, u',');
    d.words = AmountInWords(s);  // never negative: setDataSet refused such a data set
    d.prm1 = column(QStringLiteral("PRM1")).remove(u'#').remove(u'ф');
    d.payerBank = bankName(m_data->value(QStringLiteral("MFOP")));
    d.recipientBank = bankName(m_data->value(QStringLiteral("MFO")));
    // The purpose is split as stored: a leading blank counts towards its first line.
    const QVariant naz = m_data->value(QStringLiteral("NAZ"));
    d.purpose = SplitPaymentPurpose(naz.isNull() ? QString() : naz.toString());
    m_row = d;
}

report::Document TfrmR_ZPDPrint::layout() { return qrR_ZPD.layout(); }

void TfrmR_ZPDPrint::preview() {
    // Laid out whole before the preview opens, so a row that cannot print shows nothing at all.
    const report::Document doc = layout();
    cutnote::preview(doc, 100);
}


// --- the entries ---------------------------------------------------------------------------------

void PrintPayOrder(MemTable& order) {
    ia::guarded([&order] {
        cutnote::takeRows(order);  // the order read from QV.dbf cut short: the print says so
        TfrmR_ZPDPrint form;
        form.setDataSet(order, QStringLiteral("QV.dbf"));
        form.preview();
    });
}

void PrintPayOrdersFile(const QString& FileName, const QString& Folder) {
    ia::guarded([&] {
        // The exchange file is read where it lies, on a connection of its own that cannot write,
        // as a file from outside: one cut short or otherwise not whole prints nothing at all.
        sql::Connection files(Folder, sql::Connection::Chosen);
        sql::Query qrSelR_ZP1(files, QStringLiteral("SELECT *\nFROM ") + sql::Connection::fileTableName(FileName));
        MemTable rows;
        rows.load(qrSelR_ZP1);
        if (rows.isEmpty())
            return;  // nothing to print, and nothing to say
        TfrmR_ZPDPrint form;
        form.setDataSet(rows, FileName);
        rows.first();
        form.preview();
    });
}
