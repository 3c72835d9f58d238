// The registers of the legal and the financial commitments of an exchange file on the page model:
// the title band from the first row, the settings and the reference caches (codes, padding, names
// by the kind of budget, the level line, the fund, the budget's name), the lines and the summary.

#include "support/PrintChecks.h"
#include "RegPrintFixture.h"

#include "data/Helpers.h"
#include "documents/orders/clR_FPrint.h"
#include "documents/orders/clR_ZPrint.h"
#include "platform/report/Painter.h"

#include <QProcess>

#include <functional>

namespace {

// Picks one of the two registers. The helpers below turn it into the table layout, the file name,
// the row builder and the print call, so one test body can run for both.
enum class Kind { Legal, Financial };

// Fixture of the register tests. A test calls printRows(), which writes an exchange file, prints
// it and hands back the previewed document, and then reads that document by band and element name.
// The settings and caches are shared state the printing reads, so prepare() puts them back to a
// known start.
class RegPrintCommit : public RegPrintTest {
protected:
    // The base part goes first, because prepare() already uses the settings, the books and the
    // caches, none of which this class declares.
    void SetUp() override {
        RegPrintTest::SetUp();
        prepare();
    }
    // The settings and the books every case starts from.
    void prepare() {
        // The kind of budget decides which code and which name tables the title uses. ПКВМБ is the
        // starting case; single cases switch to ДБ or ТКВМБ.
        settings().VidB = QStringLiteral("ПКВМБ");
        // The stored form has four parts joined by hyphens: code, KVK, kind of budget, name. With
        // BudgChosen set the cases use three parts, without the kind.
        settings().BUDG = QStringLiteral("1234567890-7-ПКВМБ-Бюджет міста");
        settings().BudgChosen = false;
        settings().cxObl = QStringLiteral("5");
        settings().NameK = QStringLiteral("ГУ ДКСУ в області");
        settings().cxSrk = QStringLiteral("3");
        settings().PBuh = QStringLiteral("Головний бухгалтер");
        settings().Buh = QStringLiteral("О.О. Петренко");
        settings().Vik = QStringLiteral("В.В. Коваль");
        // The books: one budget, the programmes of both kinds, the functional codes, the
        // departmental codes of local budgets.
        fill("Budget.dbf", {{{"CODE", "1234567890"}, {"NAME", "Бюджет міста"}, {"KVK", 7}, {"KPOL", 123}, {"TAG", 0},
                             {"NAVK", QVariant()}, {"VIDB", "ПКВМБ"}}});
        // The first row is the department's own: 7 x 10000 = 70000, the key under which ДБ looks
        // up the KVK name. The second is the programme that the default first row of a file names.
        fill("Pklvid.dbf", {{{"KPK", 70000}, {"KFK", 0}, {"NAMEK", "Міністерство освіти"}, {"NAMEP", "Освіта"}},
                            {{"KPK", 701010}, {"KFK", 1010}, {"NAMEK", "Школи"}, {"NAMEP", "Загальна середня освіта"}}});
        fill("Klvid.dbf", {{{"KFK", 1010}, {"NAMEK", "Дошкільна"}, {"NAMEP", "Дошкільна освіта"}}});
        // The same KPK as in Pklvid.dbf but with another name, so a title that took the name from
        // the wrong table is told apart.
        fill("PklvidMb.dbf", {{{"KPK", 701010}, {"NAMEK", "Школи МБ"}, {"NAMEP", "Освіта в місті"}}});
        fill("Kvk_mb.dbf", {{{"KVK", 7}, {"NAMEK", "Управління освіти"}, {"NAMEP", "Управління освіти міста"}}});
        // The caches are read from the books, so this comes after the last fill().
        loadCaches();
    }
    // Reads the five reference caches again from the books. Besides the first load, this undoes
    // what a case did to a cache directly, and it has to be called after a book is refilled, or
    // the printing goes on with the old rows.
    void loadCaches() {
        Tdm::load(dm->dxMemR_ZPBudg, *ndi, dmsql::qrSelBudg);
        Tdm::load(dm->dxMemR_ZPP, *ndi, "SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid");
        Tdm::load(dm->dxMemR_ZPF, *ndi, dmsql::qrSelKFK);
        Tdm::load(dm->dxMemR_ZppMb, *ndi, dmsql::qrSelKpkMb);
        Tdm::load(dm->qrSelKVK_MB, *ndi, dmsql::qrSelKVK_MB);
    }
    static QString nameOf(Kind k) { return k == Kind::Legal ? "Fu0012315062009.dbf" : "Ff0012315062009.dbf"; }
    // Writes one file of the kind and prints it; the document, or nullptr when nothing was shown.
    const report::Document* printRows(Kind k, const QList<QVariantMap>& rows, ia::ScriptedInteraction& own) {
        // The file is written under the very name the print call is given, and in the layout of
        // its kind, before anything is printed.
        writeFile(k == Kind::Legal ? "URZB.dbf" : "FINZB.dbf", nameOf(k), rows);
        if (k == Kind::Legal)
            PrintCommitUrRegister(nameOf(k), medium);
        else
            PrintCommitFinRegister(nameOf(k), medium);
        // Exactly one preview counts as success; none or several give nullptr. The pointer leads
        // into the interaction's own list of previews, so the document may be used only while that
        // object lives.
        return own.previews().size() == 1 ? &own.previews().front().document : nullptr;
    }
    // One line of the file with the number np and the kind's default values; the fields in more
    // replace or add to them.
    static QVariantMap row(Kind k, int np, const QVariantMap& more = {}) {
        return k == Kind::Legal ? legal(np, more) : financial(np, more);
    }
};

const Kind kKinds[] = {Kind::Legal, Kind::Financial};

// One rule of the title band: what to change before printing, what to put in the first row, and
// the text one element must then show. An empty setup means the state left by prepare().
struct TitleCase {
    const char* name;
    std::function<void()> setup;  // settings and caches
    QVariantMap values;           // of the first row
    QString element;
    QString expected;
};

// Prints each case in both registers and checks one title element each time, so a rule that holds
// in only one of them is caught.
TEST_F(RegPrintCommit, TitleBandValueRules) {
    const QString raw = QStringLiteral("Ф_Л_Я освіти");
    // Guards the case about mended letters: if mending left this text as it is, that case would
    // pass even with no mending done.
    ASSERT_NE(FixUkrLetters(raw), raw);
    // Does nothing on purpose of the case: prepare() already stores a null NaVk, so the KVK name
    // has to come from the departmental codes.
    const auto blankNaVk = [] {};
    // Codes are padded with zeros on the left: KVK 7 gives "07", KPOL 123 gives "00123", KPK
    // 701010 gives "0701010". The fund code is mapped from SK, not copied: 0 and 1 give "0", 7
    // gives "1", 2 gives "2". For ДБ a KVK of 8 asks for programme 80000, which no book holds, so
    // the name is blank.
    const TitleCase cases[] = {
        {"date heading", {}, {}, "date", "від 15 червня 2009 року"},
        {"December", {}, {{"DATER", QDate(2010, 12, 1)}}, "date", "від 01 грудня 2010 року"},
        {"register number", {}, {}, "NREE", "12"},
        {"client code", {}, {}, "EDRPOUR", "02012345"},
        {"client", {}, {}, "NAMER", "Школа № 5"},
        {"treasury code padded to 2", {}, {}, "oblCode", "05"},
        {"treasury code of two digits", [] { settings().cxObl = "12"; }, {}, "oblCode", "12"},
        {"treasury name", {}, {}, "oblName", "ГУ ДКСУ в області"},
        {"budget code from the file", {}, {{"BUDGET", "9900000000"}}, "budgetCode", "9900000000"},
        {"budget name of the stored form, hyphenated", [] { settings().BUDG = "1234567890-7-ПКВМБ-Село Нове-Старе"; },
         {}, "budgetName", "Село Нове-Старе"},
        {"budget name of a chosen budget, hyphenated",
         [] {
             // Here the name starts after the second hyphen, not the third, and the hyphen inside
             // "Нове-Старе" belongs to the name and must not end it.
             settings().BUDG = "1234567890-7-Село Нове-Старе";
             settings().BudgChosen = true;
         },
         {}, "budgetName", "Село Нове-Старе"},
        {"KVK padded to 2", {}, {}, "kvkCode", "07"},
        {"no KVK prints zeros", {}, {{"KVK", QVariant()}}, "kvkCode", "00"},
        {"KPOL padded to 5", {}, {}, "KPOL", "00123"},
        {"a KPOL of five digits", {}, {{"KPOL", 12345}}, "KPOL", "12345"},
        {"level 3", {}, {}, "level", "3"},
        {"level 9", [] { settings().cxSrk = "9"; }, {}, "level", "9"},
        {"level not given", [] { settings().cxSrk = kUndefined; }, {}, "level", ""},
        {"level 4 is not a level", [] { settings().cxSrk = "4"; }, {}, "level", ""},
        {"programme code: KPK padded to 7", {}, {{"KPK", 701010}}, "programmeCode", "0701010"},
        {"programme code: no KPK prints zeros", {}, {{"KPK", QVariant()}}, "programmeCode", "0000000"},
        {"programme code of ТКВМБ: KFK padded to 6", [] { settings().VidB = "ТКВМБ"; }, {}, "programmeCode", "001010"},
        {"programme code of ТКВМБ: no KFK prints zeros", [] { settings().VidB = "ТКВМБ"; }, {{"KFK", QVariant()}},
         "programmeCode", "000000"},
        {"programme code of ДБ: KPK", [] { settings().VidB = "ДБ"; }, {}, "programmeCode", "0701010"},
        {"programme name of a local budget", {}, {}, "programmeName", "Освіта в місті"},
        {"programme name of ДБ", [] { settings().VidB = "ДБ"; }, {}, "programmeName", "Загальна середня освіта"},
        {"programme name of ТКВМБ", [] { settings().VidB = "ТКВМБ"; }, {}, "programmeName", "Дошкільна освіта"},
        {"an unknown programme prints no name", {}, {{"KPK", 999999}}, "programmeName", ""},
        {"KVK name of ДБ: the programme KVK x 10000", [] { settings().VidB = "ДБ"; }, {}, "kvkName",
         "Міністерство освіти"},
        {"KVK name of ДБ not found", [] { settings().VidB = "ДБ"; }, {{"KVK", 8}}, "kvkName", ""},
        {"KVK name of a local budget: the departmental code", blankNaVk, {}, "kvkName", "Управління освіти"},
        {"KVK name of a local budget: the budget's NaVk first",
         [] { dm->dxMemR_ZPBudg.setValue(0, dm->dxMemR_ZPBudg.field("NaVk"), "Відділ освіти району"); }, {},
         "kvkName", "Відділ освіти району"},
        {"KVK name while the departmental codes are closed", [] { dm->qrSelKVK_MB.setFields({}); }, {}, "kvkName",
         ""},
        {"KVK name not among the departmental codes", {}, {{"KVK", 9}}, "kvkName", ""},
        {"names have their letters mended",
         [raw] { dm->dxMemR_ZPBudg.setValue(0, dm->dxMemR_ZPBudg.field("NaVk"), raw); }, {}, "kvkName",
         FixUkrLetters(raw)},
        {"fund 1", {}, {{"SK", 1}}, "fundCode", "0"},
        {"fund 1 name", {}, {{"SK", 1}}, "fundName", "загальний"},
        {"fund 7", {}, {{"SK", 7}}, "fundCode", "1"},
        {"fund 7 name", {}, {{"SK", 7}}, "fundName", "спеціальний"},
        {"fund 2", {}, {{"SK", 2}}, "fundCode", "2"},
        {"fund 2 name", {}, {{"SK", 2}}, "fundName", "спеціальний"},
        {"fund 0", {}, {{"SK", 0}}, "fundCode", "0"},
        {"fund 0 name", {}, {{"SK", 0}}, "fundName", "загальний"},
        {"registration number", {}, {}, "regNo", "XXXXXXXXXX"},
        {"date of acceptance blank", {}, {}, "acceptDate", ""},
    };
    for (const Kind k : kKinds) {
        for (const TitleCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (k == Kind::Legal ? " (legal)" : " (financial)"));
            // Earlier cases changed the settings and caches, for instance VidB or NaVk, so each
            // pass starts afresh. It must stand before setup(), whose changes it would otherwise
            // wipe out.
            prepare();
            if (c.setup)
                c.setup();
            // A new object for each pass: printRows() accepts exactly one preview, so those of an
            // earlier pass must not be counted. It is made before the printing, whose preview it
            // gathers.
            ia::ScriptedInteraction own;
            // The title is made from the first row: the second row differs in everything it shows.
            QVariantMap second{{"DATER", QDate(2011, 1, 1)}, {"NREE", 99}, {"KVK", 9}, {"KPOL", 9},
                               {"SK", 3},                    {"KPK", 1},   {"KFK", 1},  {"BUDGET", "1"},
                               {"NAMER", "Інший"},           {"EDRPOUR", "1"}};
            const report::Document* doc = printRows(k, {row(k, 1, c.values), row(k, 2, second)}, own);
            ASSERT_NE(doc, nullptr) << own.texts().join('\n').toStdString();
            EXPECT_EQ(textOf(*doc, "title", c.element), c.expected);
            // A blank name or code is an ordinary result: the register prints without any message.
            EXPECT_TRUE(own.shown().isEmpty());
        }
    }
}

// Texts that do not depend on the data. The annex, the heading and the closing caption differ
// between the registers; the others are checked against one wording for both.
TEST_F(RegPrintCommit, TheFixedTextsOfTheTitle) {
    for (const Kind k : kKinds) {
        SCOPED_TRACE(k == Kind::Legal ? "legal" : "financial");
        ia::ScriptedInteraction own;
        const report::Document* doc = printRows(k, {row(k, 1)}, own);
        ASSERT_NE(doc, nullptr);
        const bool legalOne = k == Kind::Legal;
        EXPECT_EQ(textOf(*doc, "title", "annex"), legalOne ? "Додаток 1" : "Додаток 2");
        EXPECT_EQ(textOf(*doc, "title", "heading"),
                  legalOne ? "Реєстр бюджетних зобов'язань розпорядників (одержувачів) бюджетних коштів"
                           : "Реєстр бюджетних фінансових зобов'язань розпорядників (одержувачів) бюджетних коштів");
        EXPECT_EQ(textOf(*doc, "title", "closing"),
                  legalOne ? "Дані бюджетних зобов'язань" : "Дані бюджетних фінансових зобов'язань");
        EXPECT_EQ(textOf(*doc, "title", "order"),
                  "до Порядку реєстрації та обліку бюджетних зобов'язань розпорядників бюджетних коштів та одержувачів "
                  "бюджетних коштів в органах Державної варнейської служби України");
        // Only the end is compared, as the date of receipt is left open on the form to be filled
        // in.
        EXPECT_TRUE(textOf(*doc, "title", "receivedDate").endsWith("20___ року"));
        EXPECT_EQ(textOf(*doc, "title", "signatureCaption"), "(підпис відповідальної особи)");
        EXPECT_EQ(textOf(*doc, "title", "clientData"), "Дані розпорядника (одержувача) бюджетних коштів)");
        EXPECT_EQ(textOf(*doc, "title", "edrpouCaption"), "Код за ЄДРПОУ клієнта");
        EXPECT_EQ(textOf(*doc, "title", "edrpouNote"), "(розпорядника (одержувача) бюджетних коштів)");
        EXPECT_EQ(textOf(*doc, "title", "programmeCaption"), "КПКВК/КТКВМБ");
        EXPECT_EQ(textOf(*doc, "title", "numberCaption"), "№");
        // The page footer: "Стор." and the number, no print date.
        const QStringList footer = texts(*doc, "pageFooter", "pageNumber");
        // One page number for each page, however many pages the register takes.
        ASSERT_EQ(footer.size(), doc->pageCount());
        EXPECT_EQ(QString(footer.front()).remove(u' '), "Стор.1");
        EXPECT_TRUE(texts(*doc, "pageFooter", "printDate").isEmpty());
        EXPECT_EQ(doc->pages[0].orientation(), QPageLayout::Portrait);
    }
}

// The first line has the default values and the second has blanks, a large sum and a zero, so the
// lists below show both how values are formatted and what a missing one leaves out.
TEST_F(RegPrintCommit, TheLinesOfTheLegalRegister) {
    ia::ScriptedInteraction own;
    const report::Document* doc =
        printRows(Kind::Legal,
                  {legal(1), legal(2, {{"DATEPOCH", QVariant()}, {"DATETERM", QVariant()}, {"NOTE", QVariant()},
                                       {"S", money("1234567.891")}, {"SO", money("0")}, {"KEKV", 3110}})},
                  own);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(texts(*doc, "detail", "no"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(*doc, "detail", "KEKV"), (QStringList{"2210", "3110"}));
    EXPECT_EQ(texts(*doc, "detail", "DATEDOC"), (QStringList{"01.06.2009", "01.06.2009"}));
    EXPECT_EQ(texts(*doc, "detail", "NDOC"), (QStringList{"Д-15", "Д-15"}));
    // Two lines but one entry: the second has neither date, so it prints no term at all, not a
    // lone hyphen.
    EXPECT_EQ(texts(*doc, "detail", "term"), (QStringList{"01.01.2009-31.12.2009"}));
    // Thousands are parted by a space and the sum is rounded to two decimals: 1234567.891 prints
    // as "1 234 567,89".
    EXPECT_EQ(texts(*doc, "detail", "S"), (QStringList{"1 234,50", "1 234 567,89"}));
    // A zero advance is printed as "0,00", unlike a null field, which prints nothing.
    EXPECT_EQ(texts(*doc, "detail", "SO"), (QStringList{"100,00", "0,00"}));
    EXPECT_EQ(texts(*doc, "detail", "NOTE"), (QStringList{"оплата частинами"}));
    const QStringList heads = {"№ з\\п", "КЕКВ/ ККК", "Дані бюджетного зобов'язання", "дата документа",
                               "номер документа", "строк дії договору", "сума (грн.)  *", "попередня оплата (грн.)",
                               "інші суттєві умови", "Примітка"};
    // Runs in step with heads: the element at index i must show the heading at index i. "h.NOTE"
    // and "h.note" are two different columns, told apart only by case.
    const QStringList names = {"h.no", "h.kekv", "h.commitment", "h.DATEDOC", "h.NDOC", "h.term", "h.S", "h.SO",
                               "h.NOTE", "h.note"};
    // Spaces are removed on both sides, so the spacing within a heading does not matter, only its
    // characters.
    for (int i = 0; i < heads.size(); ++i)
        EXPECT_EQ(textOf(*doc, "columnHeader", names[i]).remove(u' '), QString(heads[i]).remove(u' ')) << i;
    EXPECT_TRUE(textOf(*doc, "summary", "footnote")
                    .startsWith("* Заповнюється розпорядниками (одержувачами) бюджетних коштів, якщо сума"));
    // The accountant's position and name come from PBuh and Buh in the settings, the performer's
    // name from Vik.
    EXPECT_EQ(textOf(*doc, "summary", "accountant.position"), "Головний бухгалтер");
    EXPECT_EQ(textOf(*doc, "summary", "accountant.person"), "О.О. Петренко");
    EXPECT_EQ(textOf(*doc, "summary", "accountant.caption"), "(підпис)                  (прізвище) ");
    EXPECT_EQ(textOf(*doc, "summary", "performer.position"), "Виконавець");
    EXPECT_EQ(textOf(*doc, "summary", "performer.person"), "В.В. Коваль");
    EXPECT_EQ(textOf(*doc, "summary", "performer.caption"), "(підпис)                  (прізвище) ");
}

TEST_F(RegPrintCommit, TheLinesOfTheFinancialRegister) {
    // Two leading spaces and then 20 x 10 = 200 characters, longer than a position may be. Had the
    // cut come before the trim, the leading spaces would use up two of the 155 places; the
    // expected text is 15 x 10 + 5 = 155 letters and spaces.
    settings().PBuh = QStringLiteral("  ") + QStringLiteral("ббббббббб ").repeated(20);
    ia::ScriptedInteraction own;
    const report::Document* doc = printRows(Kind::Financial, {financial(1), financial(2, {{"MFOK", 820172}})}, own);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(texts(*doc, "detail", "no"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(*doc, "detail", "DATEDOCF"), (QStringList{"10.06.2009", "10.06.2009"}));
    EXPECT_EQ(texts(*doc, "detail", "NDOCF"), (QStringList{"Р-3", "Р-3"}));
    EXPECT_EQ(texts(*doc, "detail", "S"), (QStringList{"1 234,50", "1 234,50"}));
    EXPECT_EQ(texts(*doc, "detail", "EDRPOUK"), (QStringList{"12345678", "12345678"}));
    // Only the second row sets its own MFOK, so the two values show that each line prints from its
    // own row.
    EXPECT_EQ(texts(*doc, "detail", "MFOK"), (QStringList{"300711", "820172"}));
    EXPECT_EQ(texts(*doc, "detail", "NLSK"), (QStringList{"26001000054321", "26001000054321"}));
    // Both lines joined, with the spaces removed: each shows the two dates parted by a comma,
    // wherever the narrow column breaks them.
    EXPECT_EQ(texts(*doc, "detail", "note").join(u' ').remove(u' '), "10.07.2009,16.06.200910.07.2009,16.06.2009");
    EXPECT_EQ(textOf(*doc, "columnHeader", "h.SO").remove(u' '), "ут.ч.:попередняоплата");
    EXPECT_EQ(textOf(*doc, "columnHeader", "h.note").remove(u' '), "При-мітка");
    // Positions are trimmed and cut to 155 characters.
    EXPECT_EQ(textOf(*doc, "summary", "accountant.position"), QStringLiteral("ббббббббб ").repeated(15) + "ббббб");
    EXPECT_TRUE(texts(*doc, "summary", "footnote").isEmpty());
}

// A document number as long as its field ("ФЗ-01-1/2026-ТЕР") broken inside reads as two numbers:
// in both registers every line prints it on one line, set smaller where its column is narrow.
TEST_F(RegPrintCommit, ADocumentNumberAsLongAsItsFieldStaysOnOneLine) {
    const QString number = QStringLiteral("ФЗ-01-1/2026-ТЕР");
    // Ties the sample to the table: if the field's width changes, the test stops here instead of
    // going on with a number that is no longer the longest.
    ASSERT_EQ(number.size(), printcheck::fieldWidth("FINZB.dbf", "NDOC"));
    for (Kind k : kKinds) {
        SCOPED_TRACE(k == Kind::Legal ? "legal" : "financial");
        const QVariantMap more{{"NDOC", number}, {"NDOCF", number}};
        ia::ScriptedInteraction own;
        const report::Document* doc = printRows(k, {row(k, 1, more), row(k, 2, more)}, own);
        ASSERT_NE(doc, nullptr);
        for (const char* element : {"NDOC", "NDOCF"}) {
            // The legal register has the NDOC column only; the financial one is checked for both
            // numbers.
            if (k == Kind::Legal && QLatin1String(element) == QLatin1String("NDOCF"))
                continue;
            EXPECT_EQ(texts(*doc, "detail", element), (QStringList{number, number})) << element;
            // A clipped text still reads whole in the document while the paper may show only a
            // part of it, so no text item here may carry a clip. Items of other kinds pass.
            for (const auto& i : doc->itemsTagged("detail", QString::fromLatin1(element)))
                EXPECT_TRUE(i.item.kind != report::Item::Text || i.item.clip.isNull());
        }
    }
}

// Needs no fixture, as both functions are static and work from the dates alone. A missing date
// takes its separator with it in the note, but a term with only a start keeps the hyphen,
// "01.01.2009-", and is blank when both dates are missing.
TEST(RegPrintNote, NoteAndDateOfAcceptanceJoined) {
    const struct {
        QDate note, daterz;
        QString expected;
    } cases[] = {
        {QDate(2009, 7, 10), QDate(2009, 6, 16), "10.07.2009, 16.06.2009"},
        {QDate(2009, 7, 10), QDate(), "10.07.2009"},
        {QDate(), QDate(2009, 6, 16), "16.06.2009"},
        {QDate(), QDate(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmR_FPrint::noteText(c.note, c.daterz), c.expected);
    EXPECT_EQ(TfrmR_ZPrint::termText(QDate(2009, 1, 1), QDate(2009, 12, 31)), "01.01.2009-31.12.2009");
    EXPECT_EQ(TfrmR_ZPrint::termText(QDate(2009, 1, 1), QDate()), "01.01.2009-");
    EXPECT_EQ(TfrmR_ZPrint::termText(QDate(), QDate()), "");
}

// A file without rows has no first row to make the title from: the print call ends with neither a
// preview nor a message.
TEST_F(RegPrintCommit, AnEmptyFileShowsNothing) {
    for (const Kind k : kKinds) {
        ia::ScriptedInteraction own;
        EXPECT_EQ(printRows(k, {}, own), nullptr);
        EXPECT_TRUE(own.previews().isEmpty());
        EXPECT_TRUE(own.shown().isEmpty());
    }
}

// Both commitment registers printed as they are handed over: the longest names the tables hold and
// lines enough for more than a page; nothing cut, the signatures kept with the table.
TEST_F(RegPrintCommit, BothRegistersPrintTheLongestNamesWholeAndKeepTheirSignaturesWithTheTable) {
    // 155 characters is the most a position keeps, so this one must come through uncut.
    const QString position = printcheck::longName(155, "Посада");
    settings().PBuh = position;
    for (Kind k : kKinds) {
        SCOPED_TRACE(k == Kind::Legal ? "legal" : "financial");
        const QString table = k == Kind::Legal ? QStringLiteral("URZB.dbf") : QStringLiteral("FINZB.dbf");
        // The lengths are taken from the table of the kind, so the names stay the longest possible
        // ones if a field is widened.
        const QString unit = printcheck::longName(printcheck::fieldWidth(table, "NAMER"), "Розпорядник");
        const QString recipient = printcheck::longName(printcheck::fieldWidth(table, "POLUT"), "Одержувач");
        const QString note = k == Kind::Legal ? printcheck::longName(printcheck::fieldWidth(table, "NOTE"), "Умова")
                                              : QString();
        QList<QVariantMap> rows;
        for (int np = 1; np <= 60; ++np) {
            QVariantMap more{{"NAMER", unit}, {"POLUT", recipient}};
            // Only the legal kind gets a NOTE value; for the financial one the text is empty and
            // the field is left out.
            if (!note.isEmpty())
                more.insert("NOTE", note);
            rows << row(k, np, more);
        }
        ia::ScriptedInteraction own;
        const report::Document* doc = printRows(k, rows, own);
        ASSERT_NE(doc, nullptr) << own.texts().join('\n').toStdString();
        // The unit and the position must be found whole on the paper; the recipient and the note
        // go to the separate check of texts where they are printed.
        printcheck::expectHandedOverWhole(*doc, {unit, position});
        printcheck::expectWholeWherePrinted(*doc, {recipient, note});
    }
}

// The spending unit's name of a local budget typed into the budgets book, kept as the book keeps it:
// the paper of both commitment registers, read back with pdftotext, names it as typed.
TEST_F(RegPrintCommit, ATypedUnitNamePrintsAsTyped) {
    // Has both the capital and the small "ї" and an apostrophe, the letters most easily altered on
    // the way from the book to the paper.
    const QString typed = QStringLiteral("Відділ Їжакової Київщини Об'єднання");
    // Repeats what storing does to a typed name, so the book receives the kept form and the
    // printing has to bring the typed one back.
    const QString kept = UkrIToLatin(KeptBookName(QStringLiteral("Budget.dbf"), QStringLiteral("NaVk"), typed));
    fill("Budget.dbf", {{{"CODE", "1234567890"}, {"NAME", "Бюджет міста"}, {"KVK", 7}, {"KPOL", 123}, {"TAG", 0},
                         {"NAVK", kept}, {"VIDB", "ПКВМБ"}}});
    // SetUp() loaded the caches with a null NaVk. Without a new load the title would still show
    // the name from the departmental codes.
    loadCaches();
    for (const Kind k : kKinds) {
        SCOPED_TRACE(k == Kind::Legal ? "legal" : "financial");
        ia::ScriptedInteraction own;
        const report::Document* doc = printRows(k, {row(k, 1)}, own);
        ASSERT_NE(doc, nullptr);
        // Both passes use the same path; the second register is written over the first, which has
        // been read by then.
        const QString pdf = dir.filePath(QStringLiteral("unit.pdf"));
        QString error;
        ASSERT_TRUE(report::writePdf(*doc, pdf, &error)) << error.toStdString();
        QProcess text;
        // Runs the external pdftotext, which must be installed; "-" sends the text to the standard
        // output, where it is read below.
        text.start("pdftotext", {"-layout", pdf, "-"});
        // False when the program could not start as well as when it takes over 30 seconds, so
        // either one fails the test here.
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        // The book keeps "і" as the Latin "i", which the paper shows alike.
        EXPECT_TRUE(out.contains(UkrIToLatin(typed))) << out.toStdString();
        // This is the typed "Їжакової" with each "ї" turned into "є", the reading that must not
        // reach the paper.
        EXPECT_FALSE(out.contains(QStringLiteral("Єжаковоє"))) << out.toStdString();
    }
}

}  // namespace
