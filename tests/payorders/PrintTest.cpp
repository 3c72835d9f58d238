// The bank form of a payment order: the two splits, the form on the page model (both copies), its
// PDF, the print of an exchange file with its bad inputs, and the print from the register.

#include "documents/DocFixture.h"
#include "support/PrintChecks.h"
#include "support/TableFiles.h"

#include "data/CodeChecks.h"
#include "data/CutShortNote.h"
#include "documents/clR_Docum.h"
#include "documents/orders/Register.h"
#include "documents/orders/clR_ZPDPrint.h"
#include "platform/dbf/DbfFile.h"
#include "platform/report/Painter.h"
#include "platform/text/Currency.h"
#include "platform/text/NumberFormat.h"
#include "schema/Schema.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTabWidget>

#include "platform/widgets/Editors.h"

namespace {

// --- the splits ------------------------------------------------------------------------------------

struct PurposeCase {
    const char* name;
    QString text;
    PaymentPurposeLines expected;
};

QString repeat(const QString& piece, int times) { return piece.repeated(times); }

TEST(SplitPaymentPurpose, Cases) {
    const QString a71 = QString(71, u'а');
    const QString w70 = QString(70, u'б');
    // 72 characters whose 72nd is a letter: back to the blank at 66.
    const QString at72 = QString(65, u'в') + u' ' + QString(10, u'г');
    // No separator in the first 72, one within the first 74 of what follows.
    const QString noSeparator = QString(73, u'д') + u' ' + QString(20, u'е');
    // 160 characters: words of 9 letters and a blank.
    const QString long160 = repeat(QStringLiteral("оплатаааа "), 16);
    const QString line2Long = QStringLiteral("За товар; ") + QString(62, u'ж') + QStringLiteral(",") + QString(90, u'з');
    const PurposeCase cases[] = {
        {"empty", QString(), {QString(), QString(), QString()}},
        {"71 characters: one line", a71, {a71, QString(), QString()}},
        {"72 with a separator last stays whole", w70 + QStringLiteral(" ."), {w70 + QStringLiteral(" ."), QString(), QString()}},
        {"72 with a letter last: back to the separator", at72,
         {QString(65, u'в') + u' ', QString(10, u'г'), QString()}},
        {"no separator in the first 72", noSeparator,
         {QString(), QString(73, u'д') + u' ', QString(20, u'е')}},
        {"no separator in the first 72 nor in the next 74", QString(80, u'д') + u' ' + QString(20, u'е'),
         {QString(), QString(), QString(80, u'д') + u' ' + QString(20, u'е')}},
        {"160 with blanks", long160,
         {repeat(QStringLiteral("оплатаааа "), 7), repeat(QStringLiteral("оплатаааа "), 7),
          repeat(QStringLiteral("оплатаааа "), 2)}},
        {"each separator ends a line", QString(60, u'к') + QStringLiteral("-") + QString(20, u'л'),
         {QString(60, u'к') + QStringLiteral("-"), QString(20, u'л'), QString()}},
        {"line 2 cut at a comma, line 3 uncut", line2Long,
         {QStringLiteral("За товар; "), QString(62, u'ж') + QStringLiteral(","), QString(90, u'з')}},
        {"line 2 without a separator", QStringLiteral("а; ") + QString(100, u'м'),
         {QStringLiteral("а; "), QString(), QString(100, u'м')}},
    };
    for (const PurposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentPurposeLines got = SplitPaymentPurpose(c.text);
        EXPECT_EQ(got.Line1, c.expected.Line1);
        EXPECT_EQ(got.Line2, c.expected.Line2);
        EXPECT_EQ(got.Line3, c.expected.Line3);
        EXPECT_LE(got.Line1.size(), 72);
        EXPECT_LE(got.Line2.size(), 74);
        EXPECT_EQ(got.Line1 + got.Line2 + got.Line3, c.text);  // nothing lost, nothing added
    }
}

struct BankCase {
    const char* name;
    QString text;
    BankNameLines expected;
};

TEST(SplitBankName, Cases) {
    const BankCase cases[] = {
        {"two words of eight letters: cut at 9", QStringLiteral("АААААААА ББББББББ ВВВ ГГГ"),
         {QStringLiteral("АААААААА"), QStringLiteral("ББББББББ ВВВ ГГГ")}},
        {"no separator in 17: 16 and the rest", QStringLiteral("ПРИВАТБАНКЧЕРКАСЬКЕ УПРАВЛІННЯ"),
         {QStringLiteral("ПРИВАТБАНКЧЕРКАС"), QStringLiteral("ЬКЕ УПРАВЛІННЯ")}},
        {"hyphen at 12, blank at 15: the blank stays", QStringLiteral("ГУ ДКСУ-ОБЛ М КИЇВІ"),
         {QStringLiteral("ГУ ДКСУ-ОБЛ М "), QStringLiteral("КИЇВІ")}},
        {"punctuation last: it stays on line 1", QStringLiteral("АТ \"ОЩАДБАНК\",ФІЛІЯ"),
         {QStringLiteral("АТ \"ОЩАДБАНК\","), QStringLiteral("ФІЛІЯ")}},
        {"a comma at 16 and a blank at 17: both stay", QString(15, u'А') + QStringLiteral(", БББ"),
         {QString(15, u'А') + QStringLiteral(", "), QStringLiteral("БББ")}},
        {"a blank at 17 without punctuation is dropped", QString(16, u'А') + QStringLiteral(" БББ"),
         {QString(16, u'А'), QStringLiteral("БББ")}},
        {"punctuation at 17 does not count", QString(16, u'А') + QStringLiteral(",БВ"),
         {QString(16, u'А'), QStringLiteral(",БВ")}},
        {"a comma before a blank: the blank stays", QStringLiteral("ТОВ,БАНК ОДЕСА"),
         {QStringLiteral("ТОВ,БАНК "), QStringLiteral("ОДЕСА")}},
        {"a blank before a comma: cut at the comma", QStringLiteral("БАНК ОДЕСА,ФІЛІЯ"),
         {QStringLiteral("БАНК ОДЕСА,"), QStringLiteral("ФІЛІЯ")}},
        {"a short name without separator", QStringLiteral("ПРИВАТБАНК"), {QStringLiteral("ПРИВАТБАНК"), QString()}},
        {"a short name with a blank", QStringLiteral("АТ КБ ПРИВАТБАНК"),
         {QStringLiteral("АТ КБ"), QStringLiteral("ПРИВАТБАНК")}},
        {"an unknown bank: 38 blanks", QString(38, u' '), {QString(16, u' '), QString(21, u' ')}},
        {"empty", QString(), {QString(), QString()}},
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BankNameLines got = SplitBankName(c.text);
        EXPECT_EQ(got.Line1, c.expected.Line1);
        EXPECT_EQ(got.Line2, c.expected.Line2);
    }
}

// --- the form ----------------------------------------------------------------------------------------

const QString kAcc = QStringLiteral("35412345678901");
const QString kPurpose =
    QStringLiteral("Оплата за канцтовари згідно рахунку № 15 від 01.03.2010 р., договір № 7 від 12.01.2010 р., "
                   "без ПДВ; КЕКВ 2210, фінансове зобов\"язання 12/3");

QVariantMap stored(const QString& nd, const QDate& da, const QString& s, const QVariantMap& more = {}) {
    QVariantMap m{{"OP", 0},
                  {"ND", nd},
                  {"DA", da},
                  {"MFOP", 820172},
                  {"NLSA", kAcc},
                  {"KOKPOR", "02012345"},
                  {"S", QVariant::fromValue(Currency::parse(s))},
                  {"MFO", 300711},
                  {"NLSK", "26001000054321"},
                  {"KOKPO", "12345678"},
                  {"POLUT", "ТОВ Канцтовари"},
                  {"NAMER", "Школа № 5"},
                  {"NAZ", kPurpose},
                  {"VZK", 6},
                  {"SK", 1},
                  {"PRM1", "#фСН123456#"}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

class PrintTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", "ГУ ДКСУ-ОБЛ М ДНІПРО"}, {"NCKS", "1"}},
                         {{"MFO", 300711}, {"NAZ", "АТ КБ ПРИВАТБАНК"}, {"NCKS", "2"}},
                         // The book's own way of storing "І": the print mends it.
                         {{"MFO", 351005}, {"NAZ", "Ф_Л_Я"}, {"NCKS", "3"}}});
    }
    void TearDown() override {
        docs::registerCommands() = docs::RegisterCommands();
        setToday(QDate());
        DocTest::TearDown();
    }
    // A file of exchange orders with the layout of QV.dbf in a folder of its own.
    QString exchangeFile(const QString& name, const QList<QVariantMap>& orders) {
        const QString folder = dir.filePath("medium");
        QDir().mkpath(folder);
        const QString path = folder + "/" + name;
        schema::createTable(*schema::findTable("QV.dbf"), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (const QVariantMap& o : orders)
            file.append(rowOf("QV.dbf", o));
        return folder;
    }
    // The texts of one element of the form on a page, its lines joined by a blank.
    static QString textOf(const report::Document& doc, int page, const QString& element) {
        QStringList parts;
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", element))
            if (t.page == page && t.item.kind == report::Item::Text)
                parts << t.item.text;
        return parts.join(u' ');
    }
    // The lines of one element on a page, each as laid out.
    static QStringList linesOf(const report::Document& doc, int page, const QString& element) {
        QStringList lines;
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", element))
            if (t.page == page && t.item.kind == report::Item::Text)
                lines << t.item.text;
        return lines;
    }
    static int countOf(const report::Document& doc, int page, const QString& element) {
        int n = 0;
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", element))
            n += t.page == page;
        return n;
    }
    const report::Document& onlyPreview() {
        EXPECT_EQ(ui.previews().size(), 1);
        return ui.previews().front().document;
    }
};

TEST_F(PrintTest, TheFormShowsBothCopiesOfTheOrder) {
    fill("QV.dbf", {stored("        12", QDate(2010, 3, 5), "1234567.8")});
    MemTable order;
    Tdm::load(order, *data, "SELECT * FROM QV");
    PrintPayOrder(order);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
    const report::Document& doc = onlyPreview();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    for (const QString p : {"c1.", "c2."}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(textOf(doc, 0, p + "title"), "Платіжне доручення №");
        EXPECT_EQ(textOf(doc, 0, p + "ND"), "12");
        EXPECT_EQ(textOf(doc, 0, p + "form"), "0410001");
        EXPECT_EQ(textOf(doc, 0, p + "DA"), "від 05 березня 2010р.");
        EXPECT_EQ(textOf(doc, 0, p + "receivedDate"), "\"___\"_________20__р.");
        EXPECT_EQ(textOf(doc, 0, p + "passedDate"), "\"___\"_________20__ року");
        EXPECT_EQ(textOf(doc, 0, p + "NAMER"), "Школа № 5");
        EXPECT_EQ(textOf(doc, 0, p + "KOKPOR"), "02012345");
        EXPECT_EQ(textOf(doc, 0, p + "MFOP"), "820172");
        EXPECT_EQ(textOf(doc, 0, p + "NLSA"), kAcc);
        EXPECT_EQ(textOf(doc, 0, p + "S"), "1 234 567,80");
        EXPECT_EQ(textOf(doc, 0, p + "POLUT"), "ТОВ Канцтовари");
        EXPECT_EQ(textOf(doc, 0, p + "KOKPO"), "12345678");
        EXPECT_EQ(textOf(doc, 0, p + "MFO"), "300711");
        EXPECT_EQ(textOf(doc, 0, p + "NLSK"), "26001000054321");
        EXPECT_EQ(textOf(doc, 0, p + "payerBank1"), "ГУ ДКСУ-ОБЛ М ");
        EXPECT_EQ(textOf(doc, 0, p + "payerBank2"), "ДНІПРО");
        EXPECT_EQ(textOf(doc, 0, p + "recipientBank1"), "АТ КБ");
        EXPECT_EQ(textOf(doc, 0, p + "recipientBank2"), "ПРИВАТБАНК");
        EXPECT_EQ(textOf(doc, 0, p + "words"), AmountInWords(Currency::parse("1234567.80")));
        const PaymentPurposeLines purpose = SplitPaymentPurpose(kPurpose);
        EXPECT_FALSE(purpose.Line2.isEmpty());
        // The purpose's lines one under the other, in one text of the form.
        EXPECT_EQ(linesOf(doc, 0, p + "NAZ"), (QStringList{purpose.Line1, purpose.Line2}));
        EXPECT_EQ(textOf(doc, 0, p + "PRM1"), "СН123456");
        EXPECT_EQ(textOf(doc, 0, p + "drCaption"), "ДР");
        EXPECT_EQ(textOf(doc, 0, p + "purposeCaption"), "Призначення платежу ");
        // The boxes: values boxed, the form code in a thick frame, the amount's tall box.
        for (const QString boxed : {"KOKPOR", "MFOP", "NLSA", "KOKPO", "MFO", "NLSK", "PRM1", "form"})
            EXPECT_EQ(countOf(doc, 0, p + boxed), 2) << boxed.toStdString();  // the text and its frame
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", p + "form"))
            if (t.item.kind == report::Item::Box) {
                EXPECT_EQ(t.item.penWidth, report::kThick);
            }
        EXPECT_EQ(countOf(doc, 0, p + "sumBox"), 1);
        EXPECT_EQ(countOf(doc, 0, p + "emptyBox"), 1);
        for (const QString rule : {"rule1", "rule2", "rule3"})
            for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", p + rule))
                EXPECT_EQ(t.item.penWidth, report::kThick);
    }
    // The second copy repeats the first lower on the page, below the cut.
    const auto top = [&](const QString& element) { return doc.itemsTagged("DetailBand1", element).front().item.rect.top(); };
    const double cut = doc.itemsTagged("DetailBand1", "cut").front().item.rect.top();
    EXPECT_LT(top("c1.passedDate"), cut);
    EXPECT_GT(top("c2.title"), cut);
    EXPECT_NEAR(top("c2.NLSK") - top("c1.NLSK"), top("c2.title") - top("c1.title"), 0.01);
    EXPECT_LT(doc.itemsTagged("DetailBand1", "c2.bankSignature").front().item.rect.bottom(), 297 - 5);
    // Arial throughout (the engine prints its metric twin): sizes and weights by part of the form.
    using report::Family;
    using report::Font;
    const std::pair<const char*, Font> fonts[] = {
        {"title", Font(Family::Arial, 12)},          {"ND", Font(Family::Arial, 12, true)},
        {"DA", Font(Family::Arial, 11, true)},       {"payer", Font(Family::Arial, 9)},
        {"recipientBank", Font(Family::Arial, 9)},   {"debit", Font(Family::Arial, 10)},
        {"credit", Font(Family::Arial, 10)},         {"sumCaption", Font(Family::Arial, 10)},
        {"form", Font(Family::Arial, 10)},           {"debitAccount", Font(Family::Arial, 8)},
        {"drCaption", Font(Family::Arial, 11)},      {"NAMER", Font(Family::Arial, 10)},
        {"POLUT", Font(Family::Arial, 10)},          {"KOKPOR", Font(Family::Arial, 10, true)},
        {"MFO", Font(Family::Arial, 10, true)},      {"NLSK", Font(Family::Arial, 10, true)},
        {"S", Font(Family::Arial, 10, true)},        {"payerBank1", Font(Family::Arial, 9)},
        {"recipientBank2", Font(Family::Arial, 9)},  {"NAZ", Font(Family::Arial, 9)},
        {"words", Font(Family::Arial, 10, false, true)}, {"stamp", Font(Family::Arial, 10)},
        {"passed", Font(Family::Arial, 10)},         {"PRM1", Font(Family::Arial, 10)},
    };
    for (const auto& [element, font] : fonts)
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", QStringLiteral("c2.") + element))
            if (t.item.kind == report::Item::Text) {
                EXPECT_EQ(t.item.font, font) << element;
            }
}

struct ValueCase {
    const char* name;
    QVariantMap values;
    QString element;
    QString expected;
};

TEST_F(PrintTest, ValueRules) {
    const ValueCase cases[] = {
        {"a zero amount", {{"S", QVariant::fromValue(Currency())}}, "S", "0,00"},
        {"the words of zero", {{"S", QVariant::fromValue(Currency())}}, "words", "Нуль грн. 00 коп."},
        {"kopecks", {{"S", QVariant::fromValue(Currency::parse("5.05"))}}, "S", "5,05"},
        {"an unknown payer bank prints blank", {{"MFOP", 999999}}, "payerBank1", ""},
        {"an unknown payer bank prints blank (2)", {{"MFOP", 999999}}, "payerBank2", ""},
        {"its code still prints", {{"MFOP", 999999}}, "MFOP", "999999"},
        {"an unknown recipient bank prints blank", {{"MFO", 111111}}, "recipientBank1", ""},
        {"the book's letters are mended", {{"MFO", 351005}}, "recipientBank1", "ФІЛІЯ"},
        {"no passport", {{"PRM1", QVariant()}}, "PRM1", ""},
        {"a number of ten digits", {{"ND", "1234567890"}}, "ND", "1234567890"},
        {"December 31", {{"DA", QDate(2026, 12, 31)}}, "DA", "від 31 грудня 2026р."},
        {"a short purpose: one line", {{"NAZ", "Оплата"}}, "NAZ", "Оплата"},
        {"a purpose without a separator prints whole", {{"NAZ", QString(80, u'д') + " за товар"}}, "NAZ",
         QString(80, u'д') + " за товар"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        fill("QV.dbf", {stored("         1", QDate(2026, 1, 2), "10.00", c.values)});
        MemTable order;
        Tdm::load(order, *data, "SELECT * FROM QV");
        ia::ScriptedInteraction own;
        PrintPayOrder(order);
        ASSERT_EQ(own.previews().size(), 1);
        const report::Document& doc = own.previews().front().document;
        EXPECT_EQ(textOf(doc, 0, "c1." + c.element).trimmed(), c.expected);
        EXPECT_EQ(textOf(doc, 0, "c2." + c.element).trimmed(), c.expected);
    }
}

TEST_F(PrintTest, TheFormPaintsToPdf) {
    fill("QV.dbf", {stored("        12", QDate(2010, 3, 5), "250.00")});
    MemTable order;
    Tdm::load(order, *data, "SELECT * FROM QV");
    PrintPayOrder(order);
    const report::Document& doc = onlyPreview();
    const QString pdf = dir.filePath("order.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(doc, pdf, &error)) << error.toStdString();

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(out.count("Платіжне доручення №"), 2) << out.toStdString();
    EXPECT_EQ(out.count("0410001"), 2);
    EXPECT_EQ(out.count("від 05 березня 2010р."), 2);
    EXPECT_EQ(out.count("250,00"), 2);
    EXPECT_EQ(out.count(AmountInWords(Currency::parse("250"))), 2);
    EXPECT_EQ(out.count("20__р."), 2);
    EXPECT_EQ(out.count("20__ року"), 2);
    EXPECT_EQ(out.count("СН123456"), 2);
    EXPECT_EQ(out.count("#"), 0);

    QProcess fonts;
    fonts.start("pdffonts", {pdf});
    if (fonts.waitForFinished(30000) && fonts.exitCode() == 0) {
        EXPECT_TRUE(QString::fromUtf8(fonts.readAllStandardOutput()).contains("LiberationSans"));
    }
}

TEST_F(PrintTest, AFileOfThreeOrdersPrintsThreePagesOfTwoCopies) {
    const QString folder = exchangeFile("Fp00012.dbf", {stored("         1", QDate(2026, 2, 1), "1.00"),
                                                        stored("         2", QDate(2026, 2, 2), "2.00"),
                                                        stored("         3", QDate(2026, 2, 3), "3.00")});
    const QByteArray before = [&] {
        QFile f(folder + "/Fp00012.dbf");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    PrintPayOrdersFile("Fp00012.dbf", folder);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
    const report::Document& doc = onlyPreview();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(textOf(doc, page, "c1.ND"), QString::number(page + 1));
        EXPECT_EQ(textOf(doc, page, "c2.ND"), QString::number(page + 1));
        EXPECT_EQ(textOf(doc, page, "c1.S"), QStringLiteral("%1,00").arg(page + 1));
    }
    QFile f(folder + "/Fp00012.dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);  // read in place, never written
}

TEST_F(PrintTest, AnEmptyFilePrintsNothingAndSaysNothing) {
    const QString folder = exchangeFile("Fp00013.dbf", {});
    PrintPayOrdersFile("Fp00013.dbf", folder);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(PrintTest, AFileNameWithQuotesAndBlanksIsOpenedAsItIs) {
    const QString folder = exchangeFile("Платіжки \"березень\".dat", {stored("         4", QDate(2026, 3, 1), "4.00")});
    PrintPayOrdersFile("Платіжки \"березень\".dat", folder);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(textOf(ui.previews().front().document, 0, "c1.ND"), "4");
}

TEST_F(PrintTest, ABadFileShowsTheErrorBoxAndPrintsNothing) {
    const QString folder = dir.filePath("bad");
    QDir().mkpath(folder);
    const auto three = [&](const QString& name) {
        const QString path = folder + "/" + name;
        schema::createTable(*schema::findTable("QV.dbf"), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (int i = 1; i <= 3; ++i)
            file.append(rowOf("QV.dbf", stored(docs::padDocNo(i), QDate(2026, 2, i), "1.00")));
        return path;
    };
    const std::pair<const char*, std::function<QString()>> cases[] = {
        {"truncated in its records",
         [&] {
             const QString path = three("Cut.dbf");
             QFile f(path);
             f.resize(f.size() - 300);
             return QStringLiteral("Cut.dbf");
         }},
        {"truncated in its header",
         [&] {
             const QString path = three("Head.dbf");
             QFile f(path);
             f.resize(40);
             return QStringLiteral("Head.dbf");
         }},
        {"not a dBase table",
         [&] {
             QFile f(folder + "/Notes.dbf");
             f.open(QIODevice::WriteOnly);
             f.write("Це не таблиця, а звичайний текст.\r\n");
             return QStringLiteral("Notes.dbf");
         }},
        {"a table of another layout",
         [&] {
             const QString path = folder + "/Urzb.dbf";
             schema::createTable(*schema::findTable("URZB.dbf"), path);
             dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
             file.append(rowOf("URZB.dbf", {{"OP", 0}, {"NP", 1}, {"DATER", QDate(2026, 1, 1)}, {"RRAX", kAcc}}));
             return QStringLiteral("Urzb.dbf");
         }},
        {"a missing file", [&] { return QStringLiteral("Absent.dbf"); }},
        {"a header counting fewer records than it holds",
         [&] {
             fixture::setStoredCount(three("Fewer.dbf"), 2);
             return QStringLiteral("Fewer.dbf");
         }},
        {"an amount that is no number",
         [&] {
             fixture::patchRecordField(three("Amount.dbf"), 2, "S", "12a.45");
             return QStringLiteral("Amount.dbf");
         }},
        {"an amount of three decimals",  // printed, it would read 2 000.21
         [&] {
             fixture::patchRecordField(three("Decimals.dbf"), 2, "S", "      2000.205");
             return QStringLiteral("Decimals.dbf");
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        ia::ScriptedInteraction own;
        const QString file = make();
        PrintPayOrdersFile(file, folder);
        EXPECT_TRUE(own.previews().isEmpty());
        ASSERT_EQ(own.shown().size(), 1) << own.texts().join('\n').toStdString();
        EXPECT_EQ(own.shown().front().kind, ia::BoxKind::AppError);
        EXPECT_TRUE(own.shown().front().text.contains(file)) << own.shown().front().text.toStdString();
    }
}

// An exchange file from outside may carry an order with a negative amount, which the bank form
// cannot write in words: the whole print is refused with the order named, and nothing is written.
TEST_F(PrintTest, ANegativeAmountIsRefusedNamingTheOrder) {
    const QString folder = exchangeFile("Fp00014.dbf", {stored("         1", QDate(2026, 2, 1), "1.00"),
                                                        stored("         2", QDate(2026, 2, 2), "-1234.5"),
                                                        stored("         3", QDate(2026, 2, 3), "-7.00")});
    const auto bytes = [&] {
        QFile f(folder + "/Fp00014.dbf");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray before = bytes();
    PrintPayOrdersFile("Fp00014.dbf", folder);
    EXPECT_TRUE(ui.previews().isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().front().text,
              ia::appErrorText("Платіжне доручення № 2 від 02.02.2026 у файлі Fp00014.dbf має від'ємну суму -1 234,50: "
                               "її не можна написати словами на бланку банку, друк не виконано"));
    EXPECT_EQ(bytes(), before);

    // The register's own order, should QV.dbf hold one, is refused the same way.
    ui.clearShown();
    fill("QV.dbf", {stored("        15", QDate(2026, 3, 4), "-0.01")});
    MemTable order;
    Tdm::load(order, *data, "SELECT * FROM QV");
    PrintPayOrder(order);
    EXPECT_TRUE(ui.previews().isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().text,
              ia::appErrorText("Платіжне доручення № 15 від 04.03.2026 у файлі QV.dbf має від'ємну суму -0,01: "
                               "її не можна написати словами на бланку банку, друк не виконано"));
}

// A data set whose amount column holds whole hryvnias (a file of another program may declare it
// so) is checked the same way.
TEST_F(PrintTest, ANegativeWholeAmountIsRefusedToo) {
    MemTable rows;
    QVector<MemField> fields;
    for (const QString& name : TfrmR_ZPDPrint::printedColumns)
        fields << MemField{name, name == u"DA" ? MemField::Date : name == u"S" ? MemField::Integer : MemField::Text};
    rows.setFields(fields);
    for (const auto& [nd, s] : {std::pair<const char*, int>{"         1", 5}, {"        31", -12}}) {
        rows.append();
        rows.setValue("ND", nd);
        rows.setValue("DA", QDate(2026, 5, 6));
        rows.setValue("S", s);
        rows.post();
    }
    TfrmR_ZPDPrint form;
    try {
        form.setDataSet(rows, QStringLiteral("Fp00015.dbf"));
        ADD_FAILURE() << "a negative amount was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  "Платіжне доручення № 31 від 06.05.2026 у файлі Fp00015.dbf має від'ємну суму -12,00: "
                  "її не можна написати словами на бланку банку, друк не виконано");
    }
}

// --- as handed over ----------------------------------------------------------------------------------

// Every item of one copy of the form ("c1." or "c2.") on a page, in the order laid out.
QList<report::Item> copyItems(const report::Document& doc, int page, const QString& copy) {
    QList<report::Item> items;
    for (const report::Item& i : doc.pages[page].items)
        if (i.element.startsWith(copy))
            items << i;
    return items;
}

// The orders of an exchange file printed with the longest values their columns and the bank book
// allow: every text whole, each order on a page of its own with both copies on it, the first
// wholly in the upper half of the sheet and the second in the lower, all within the printable area.
TEST_F(PrintTest, TheLongestValuesPrintWholeWithBothCopiesOnTheirOrdersPage) {
    const int name = printcheck::fieldWidth("QV.dbf", "NAMER");
    const int purpose = printcheck::fieldWidth("QV.dbf", "NAZ");
    const int bank = printcheck::fieldWidth("Bnk.dbf", "NAZ");
    const int passport = printcheck::fieldWidth("QV.dbf", "PRM1");
    const int number = printcheck::fieldWidth("QV.dbf", "ND");
    const int code = printcheck::fieldWidth("QV.dbf", "KOKPO");
    ASSERT_GT(name, 0);
    ASSERT_GT(purpose, 0);
    struct Case {
        const char* name;
        QString payer, recipient, payerBank, recipientBank, purpose, passport, code;
    };
    const Case cases[] = {
        {"words as long as the columns allow", printcheck::longName(name, "Платник"),
         printcheck::longName(printcheck::fieldWidth("QV.dbf", "POLUT"), "Отримувач"),
         printcheck::longName(bank, "Банк"), printcheck::longName(bank, "Філія"),
         printcheck::longName(purpose, "Призначення"), QString(passport, u'Н'), QString(code, u'9')},
        {"capitals, the widest letters", printcheck::longName(name, "ЖШЮЩМ"),
         printcheck::longName(name, "МЩЮШЖ"), printcheck::longName(bank, "ЩЖМШ"), QString(bank, u'Ж'),
         printcheck::longName(purpose, "ЖЩШЮМЖЩШ"), QString(passport, u'Ш'), QString(code, u'Ш')},
        {"a purpose without a separator", QString(name, u'Ш'), QString(name, u'Ж'), QString(bank, u'Щ'),
         QString(bank, u'М'), QString(purpose, u'Ж'), QString(passport, u'Ж'), QString(code, u'Ж')},
    };
    // An amount of all the digits the column holds whose words are the widest of any such amount
    // (each group of three the one with the widest words): they take the form's two lines.
    ASSERT_EQ(printcheck::fieldWidth("QV.dbf", "S"), 17);
    const QString most = QStringLiteral("99469469464469.99");
    const report::PageSetup page = TfrmR_ZPDPrint().qrR_ZPD.page;
    const QRectF printable(page.margins.left(), page.margins.top(), page.bodyWidth(), page.bodyHeight());
    const double half = page.paperSize().height() / 2;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", c.payerBank}, {"NCKS", "1"}},
                         {{"MFO", 300711}, {"NAZ", c.recipientBank}, {"NCKS", "2"}}});
        QList<QVariantMap> orders;
        QStringList numbers;
        // One order of each kind: expenditures, cash, other clients, transfers.
        const int kinds[] = {6, 2, 7, 5};
        for (int k = 0; k < 4; ++k) {
            numbers << QString::number(k + 1) + QString(number - 1, u'7');
            orders << stored(numbers.back(), QDate(2026, 9, 28), most,
                             {{"NAMER", c.payer}, {"POLUT", c.recipient}, {"NAZ", c.purpose}, {"PRM1", c.passport},
                              {"KOKPOR", c.code}, {"KOKPO", c.code}, {"VZK", kinds[k]}});
        }
        const QString file = QStringLiteral("Fp%1.dbf").arg(++n);
        const QString folder = exchangeFile(file, orders);
        ia::ScriptedInteraction own;
        PrintPayOrdersFile(file, folder);
        ASSERT_TRUE(own.shown().isEmpty()) << own.texts().join('\n').toStdString();
        ASSERT_EQ(own.previews().size(), 1);
        const report::Document& doc = own.previews().front().document;
        ASSERT_EQ(doc.pageCount(), orders.size());

        const BankNameLines payerBank = SplitBankName(c.payerBank), recipientBank = SplitBankName(c.recipientBank);
        printcheck::expectHandedOverWhole(doc, {c.payer, c.recipient, c.purpose, c.passport, c.code, payerBank.Line1,
                                                payerBank.Line2, recipientBank.Line1, recipientBank.Line2,
                                                AmountInWords(Currency::parse(most)),
                                                text::formatNumber(Currency::parse(most), "### ### ### ##0.00", u',')});
        for (int p = 0; p < doc.pageCount(); ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_EQ(textOf(doc, p, "c1.ND"), numbers[p]);
            EXPECT_EQ(textOf(doc, p, "c2.ND"), numbers[p]);
            const QList<report::Item> first = copyItems(doc, p, "c1."), second = copyItems(doc, p, "c2.");
            ASSERT_EQ(first.size(), second.size());
            for (int i = 0; i < first.size(); ++i) {
                // The second copy repeats the first, line for line.
                EXPECT_EQ(second[i].element.mid(3), first[i].element.mid(3));
                EXPECT_EQ(second[i].text, first[i].text);
                EXPECT_LE(first[i].rect.bottom(), half + 0.01) << first[i].element.toStdString();
                EXPECT_GE(second[i].rect.top(), half - 0.01) << second[i].element.toStdString();
            }
            for (const report::Item& i : doc.pages[p].items)
                if (i.element != u"cut") {
                    // Rules have no height: compare the edges, not QRectF::contains.
                    const QRectF r = i.rect.normalized();
                    EXPECT_TRUE(r.left() >= printable.left() - 0.01 && r.right() <= printable.right() + 0.01 &&
                                r.top() >= printable.top() - 0.01 && r.bottom() <= printable.bottom() + 0.01)
                        << i.element.toStdString() << " " << i.text.toStdString() << " at " << i.rect.top() << ".."
                        << i.rect.bottom();
                }
        }
    }
}

// --- through the register ------------------------------------------------------------------------

TEST_F(PrintTest, TheRegisterPrintsTheChosenOrderOfItsYearOnly) {
    setToday(QDate(2026, 4, 10));
    docs::registerCommands() = docs::RegisterCommands();
    registerPayOrders();  // as the program starts: the register's print slot is this form
    fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"TAG", 0}}});
    // Number 7 twice on the account, in two years, and once on another account.
    fill("QV.dbf", {stored(docs::padDocNo(7), QDate(2025, 4, 1), "100.00"),
                    stored(docs::padDocNo(7), QDate(2026, 4, 1), "200.00"),
                    stored(docs::padDocNo(7), QDate(2026, 4, 2), "300.00", {{"NLSA", "35419999999999"}}),
                    stored(docs::padDocNo(8), QDate(2026, 4, 3), "400.00")});
    struct Case {
        QDate chosen;
        QString dateLine, amount;
    };
    const Case cases[] = {{QDate(2025, 4, 1), "від 01 квітня 2025р.", "100,00"},
                          {QDate(2026, 4, 1), "від 01 квітня 2026р.", "200,00"}};
    {
        TfrmR_Docum w;
        w.FormShow();
        // A period over both years: the working set holds both orders numbered 7.
        w.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Free));
        w.stDaEdit->setDate(QDate(2025, 1, 1));
        w.FinDAEdit->setDate(QDate(2026, 12, 31));
        w.aAccount->setText(kAcc);
        w.acExecExecute();
        w.cxGrid1->setCurrentIndex(2);
        ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 3);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.chosen.toString(Qt::ISODate).toStdString());
            ia::ScriptedInteraction own;
            ASSERT_TRUE(dm->dxMemR_ZP.locate("ND;DA", {docs::padDocNo(7), c.chosen}));
            w.acPrintPd->trigger();
            EXPECT_TRUE(own.shown().isEmpty()) << own.texts().join('\n').toStdString();
            ASSERT_EQ(own.previews().size(), 1);
            const report::Document& doc = own.previews().front().document;
            ASSERT_EQ(doc.pageCount(), 1);
            EXPECT_EQ(textOf(doc, 0, "c1.ND"), "7");
            EXPECT_EQ(textOf(doc, 0, "c1.DA"), c.dateLine);
            EXPECT_EQ(textOf(doc, 0, "c2.S"), c.amount);
        }
    }
}

// QV.dbf cut short inside its last record: the register shows the whole ones, and the print of one
// of them previews it after a warning naming the table and what it lacks.
TEST_F(PrintTest, ThePrintOfAnOrderReadFromATableCutShortSaysWhatItLacks) {
    setToday(QDate(2026, 4, 10));
    docs::registerCommands() = docs::RegisterCommands();
    registerPayOrders();
    cutnote::watchEveryAction();
    struct Unwatch {
        ~Unwatch() { ia::setActionScope(nullptr); }
    } unwatch;
    fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"TAG", 0}}});
    fill("QV.dbf", {stored(docs::padDocNo(7), QDate(2026, 4, 1), "200.00"), stored(docs::padDocNo(8), QDate(2026, 4, 2), "300.00"),
                    stored(docs::padDocNo(9), QDate(2026, 4, 3), "400.00")});
    ASSERT_TRUE(tablefile::cutTable(folder + "/QV.dbf", 2, 30));
    TfrmR_Docum w;
    w.FormShow();
    w.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Free));
    w.stDaEdit->setDate(QDate(2026, 1, 1));
    w.FinDAEdit->setDate(QDate(2026, 12, 31));
    w.aAccount->setText(kAcc);
    w.acExecExecute();
    w.cxGrid1->setCurrentIndex(2);
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 2);
    ASSERT_TRUE(dm->dxMemR_ZP.locate("ND;DA", {docs::padDocNo(8), QDate(2026, 4, 2)}));
    ia::ScriptedInteraction own;
    w.acPrintPd->trigger();
    ASSERT_EQ(own.shown().size(), 1) << own.texts().join('\n').toStdString();
    EXPECT_EQ(own.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_EQ(own.shown().front().text,
              "Таблицю " + QDir::toNativeSeparators(folder + "/QV.dbf") +
                  " обірвано: заголовок каже 3 записи, а цілими у файлі є 2.\r\n"
                  "У друці лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому немає.\r\n"
                  "Якщо записів має бути більше, відновіть таблицю з архівної копії й надрукуйте знову.");
    ASSERT_EQ(own.previews().size(), 1);
    EXPECT_EQ(textOf(own.previews().front().document, 0, "c2.S"), "300,00");
}

}  // namespace
