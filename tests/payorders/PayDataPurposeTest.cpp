// The payment orders' rules that need no table: the purpose builders of the four kinds, the codes a
// purpose lacks, the slots the remainder test reads and its message, when the number is looked up,
// the classification codes by kind of budget and the fund code of the payer account.

#include "documents/orders/PayOrderData.h"

#include "platform/memdata/MemTable.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using orders::OrderKind;

Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

orders::PurposeInput input(const QString& vidB, std::array<QString, 4> kekv, std::array<const char*, 4> amounts,
                           const char* total, const QString& purpose = QStringLiteral("Оплата")) {
    orders::PurposeInput in;
    in.vidB = vidB;
    in.kpk = QStringLiteral("2111");
    in.kfk = QStringLiteral("70101");
    in.kekv = kekv;
    for (int i = 0; i < 4; ++i)
        in.amounts[i] = money(amounts[i]);
    in.total = money(total);
    in.payerName = QStringLiteral("  Школа №1 ");
    in.purpose = purpose;
    return in;
}

TEST(PayDataPurpose, CodedHeadsGoInFrontOfThePurpose) {
    const QString db = QStringLiteral("ДБ");
    const struct {
        const char* name;
        OrderKind kind;
        bool vat;
        orders::PurposeInput in;
        QString expected;
    } cases[] = {
        {"one slot with VAT", OrderKind::Expenditure, true, input(db, {"2240", "", "", ""}, {"1200.50", "0", "0", "0"}, "1200.50"),
         "#0002111#,#2240-1200,50#,##,##,#в т.ч.ПДВ-200,08#Оплата"},
        {"two slots with VAT", OrderKind::Expenditure, true,
         input(db, {"2210", "2240", "", ""}, {"100", "50.50", "0", "0"}, "150.50"),
         "#0002111#,#2210-100,00#,##,#2240-50,50#,##,##,#в т.ч.ПДВ-25,08#Оплата"},
        {"slot 3 of one character is left out, slot 4 follows", OrderKind::Expenditure, false,
         input(db, {"2210", "2240", "0", "2800"}, {"10", "20", "0", "30"}, "60"),
         "#0002111#,#2210-10,00#,##,#2240-20,00#,##,#2800-30,00#,##,##,#без ПДВ#Оплата"},
        {"an empty slot 2 hides slots 3 and 4", OrderKind::Expenditure, false,
         input(db, {"2210", "", "2240", "2800"}, {"10", "0", "20", "30"}, "60"),
         "#0002111#,#2210-10,00#,##,##,#без ПДВ#Оплата"},
        {"no grouping of thousands", OrderKind::Expenditure, false,
         input(db, {"2210", "", "", ""}, {"1234567.5", "0", "0", "0"}, "1234567.5"),
         "#0002111#,#2210-1234567,50#,##,##,#без ПДВ#Оплата"},
        {"functional code under ТКВМБ", OrderKind::Expenditure, true,
         input(QStringLiteral("ТКВМБ"), {"2210", "", "", ""}, {"600", "0", "0", "0"}, "600"),
         "#070101#,#2210-600,00#,##,##,#в т.ч.ПДВ-100,00#Оплата"},
        {"cash", OrderKind::Cash, true, input(db, {"2210", "", "", ""}, {"1200", "0", "0", "0"}, "1200"),
         "#0002111#,#2210-1200,00#,##,##,#в т.ч.ПДВ-200,00#Оплата"},
        {"transfer with VAT: the code alone, the tax of its slot", OrderKind::Transfer, true,
         input(db, {"2620", "", "", ""}, {"600", "0", "0", "0"}, "0"), "#0002111#,#2620#,##,##,#в т.ч.ПДВ-100,00#Оплата"},
        {"transfer without VAT", OrderKind::Transfer, false, input(db, {"2620", "", "", ""}, {"600", "0", "0", "0"}, "0"),
         "#0002111#,#2620#,##,##,#без ПДВ#Оплата"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.vat ? orders::sbCreate1Purpose(c.kind, c.in) : orders::sbCreate2Purpose(c.kind, c.in), c.expected);
    }
}

TEST(PayDataPurpose, PressedTwiceTheHeadComesTwice) {
    orders::PurposeInput in = input(QStringLiteral("ДБ"), {"2620", "", "", ""}, {"600", "0", "0", "0"}, "600");
    in.purpose = orders::sbCreate2Purpose(OrderKind::Expenditure, in);
    EXPECT_EQ(orders::sbCreate2Purpose(OrderKind::Expenditure, in),
              "#0002111#,#2620-600,00#,##,##,#без ПДВ##0002111#,#2620-600,00#,##,##,#без ПДВ#Оплата");
}

TEST(PayDataPurpose, OtherClientsAppendPayerAndVatWithAPoint) {
    orders::PurposeInput in = input(QStringLiteral("ДБ"), {"", "", "", ""}, {"0", "0", "0", "0"}, "1200.00",
                                    QStringLiteral("Оплата "));
    in.purpose = orders::sbCreate1Purpose(OrderKind::Other, in);
    EXPECT_EQ(in.purpose, "Оплата За Школа №1");
    EXPECT_EQ(orders::sbCreate1Purpose(OrderKind::Other, in), "Оплата За Школа №1За Школа №1");
    EXPECT_EQ(orders::sbCreate2Purpose(OrderKind::Other, in), "Оплата За Школа №1,ПДВ-200.00грн.");
    in.total = money("1000.03");
    EXPECT_EQ(orders::sbCreate2Purpose(OrderKind::Other, in), "Оплата За Школа №1,ПДВ-166.67грн.");
}

TEST(PayDataPurpose, BudgetPaymentReplacesThePurpose) {
    EXPECT_EQ(orders::sbCreatePurpose(input(QStringLiteral("ДБ"), {"2210", "2240", "", "0"}, {"100", "50.5", "0", "0"}, "150.5")),
              "*;101; ;КПКВК 0002111 КЕКВ 2210-100,00 2240-50,50");
    // Slots 2 to 4 each on their own: an empty slot 2 does not hide slot 3.
    EXPECT_EQ(orders::sbCreatePurpose(input(QStringLiteral("ТКВМБ"), {"2210", "", "2800", ""}, {"1", "0", "2", "0"}, "3")),
              "*;101; ;КТКВКМБ 070101 КЕКВ 2210-1,00 2800-2,00");
}

TEST(PayDataPurpose, VatIsASixthToTheKopeck) {
    const struct {
        const char* total;
        const char* vat;
    } cases[] = {{"1200.50", "200.08"}, {"600", "100.00"}, {"0.03", "0.01"}, {"0.02", "0.00"}, {"100.01", "16.67"}};
    for (const auto& c : cases)
        EXPECT_EQ(orders::vatOf(money(c.total)).toString(2), QString::fromLatin1(c.vat)) << c.total;
}

TEST(PayDataPurpose, ProgrammePartByKindOfBudget) {
    EXPECT_EQ(orders::programmePart(QStringLiteral("ДБ"), QStringLiteral(" 2111"), QStringLiteral("70101")), "0002111");
    EXPECT_EQ(orders::programmePart(QStringLiteral("ПКВМБ"), QStringLiteral("1011010"), QString()), "1011010");
    EXPECT_EQ(orders::programmePart(QStringLiteral("ТКВМБ"), QStringLiteral("2111"), QStringLiteral("70101")), "070101");
}

TEST(PayDataPurpose, CodesMissingFromThePurposeByKind) {
    using K = std::array<QString, 4>;
    const struct {
        const char* name;
        OrderKind kind;
        K kekv;
        const char* purpose;
        QStringList missing;
    } cases[] = {
        {"slot 1 of 0 and empty slots are not asked for", OrderKind::Expenditure, K{"0", "2240", "", "0"}, "за 2240", {}},
        {"every used slot", OrderKind::Expenditure, K{"2210", "2240", "2800", ""}, "2210 і 2800", {"2240"}},
        {"an empty slot 1 is always missing", OrderKind::Expenditure, K{"", "", "", ""}, "2210", {""}},
        {"transfer: no exemption for 0", OrderKind::Transfer, K{"0", "", "", ""}, "оплата", {"0"}},
        {"transfer: present", OrderKind::Transfer, K{"2620", "", "", ""}, "#2620#", {}},
        {"cash: slot 1 always, slots 2 to 4 when typed", OrderKind::Cash, K{"", "0", "", "2211"}, "2211", {"", "0"}},
        {"other clients ask for nothing", OrderKind::Other, K{"2210", "", "", ""}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orders::kekvMissingFromPurpose(c.kind, c.kekv, QString::fromUtf8(c.purpose)), c.missing);
    }
    EXPECT_EQ(orders::kekvQuestion({"2240", "2800"}),
              "В призначенні платежу помилкове або відсутнє значення КЕКВ: \r\n     2240 \r\n     2800 \r\n"
              "Ви бажаєте виправити його?");
}

TEST(PayDataPurpose, SlotsOfTheRemainderTestByKind) {
    auto slots = [](std::array<const char*, 4> codes) {
        orders::Slots s;
        for (int i = 0; i < 4; ++i)
            s[i].kekv = QString::fromLatin1(codes[i]);
        return s;
    };
    const struct {
        OrderKind kind;
        orders::Slots s;
        QVector<int> checked;
    } cases[] = {
        {OrderKind::Expenditure, slots({"2210", "2240", "", "0"}), {0, 1}},
        {OrderKind::Expenditure, slots({"2620", "", "2240", ""}), {2}},
        {OrderKind::Expenditure, slots({"3220", "", "", ""}), {}},
        {OrderKind::Expenditure, slots({"0", "", "", "2800"}), {3}},
        {OrderKind::Cash, slots({"", "0", "", "2240"}), {0, 1, 3}},
        {OrderKind::Transfer, slots({"2620", "", "", ""}), {}},
        {OrderKind::Other, slots({"", "", "", ""}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orders::remainderSlots(c.kind, c.s), c.checked) << int(c.kind) << ' ' << c.s[0].kekv.toStdString();
}

TEST(PayDataPurpose, ASlotFailsFromOneKopeckAboveWhatIsLeft) {
    const struct {
        const char *remainder, *loaded, *amount;
        bool fails;
    } cases[] = {{"100", "0", "100", false},  {"100", "0", "100.01", true}, {"40", "60", "100", false},
                 {"40", "60", "100.01", true}, {"0", "100", "100", false},  {"-5", "0", "0.01", true},
                 {"100", "0", "100.005", false}};
    for (const auto& c : cases)
        EXPECT_EQ(orders::slotExceedsRemainder(money(c.remainder), money(c.loaded), money(c.amount)), c.fails)
            << c.remainder << ' ' << c.loaded << ' ' << c.amount;
    for (qint64 sk : {1, 2, 3, 7})
        EXPECT_TRUE(orders::fundHasRemainderTest(sk)) << sk;
    for (qint64 sk : {0, 4, 5, 6, 8})
        EXPECT_FALSE(orders::fundHasRemainderTest(sk)) << sk;
}

TEST(PayDataPurpose, RemainderMessageListsTheFailingSlots) {
    EXPECT_EQ(orders::remainderMessage(QStringLiteral("Ф-1"), {{0, "2210", money("100")}}),
              "УВАГА! Залишок коштiв фінзобов\"язання док.№ Ф-1 складає:\r\n    КЕКВ 2210:  100.00 грн.");
    EXPECT_EQ(orders::remainderMessage(QStringLiteral("7"), {{0, "2210", money("0")}, {2, "2240", money("-12.5")}}),
              "УВАГА! Залишок коштiв фінзобов\"язання док.№ 7 складає:\r\n    КЕКВ 2210:  0.00 грн.\r\n"
              "    КЕКВ 2240:  -12.50 грн.");
}

TEST(PayDataPurpose, NumberIsLookedUpForNewOrdersAndMovedOnes) {
    const QDate y26(2026, 3, 1), y25(2025, 12, 31);
    const struct {
        const char* name;
        bool isNew;
        qint64 number;
        const char* oldNo;
        QDate date, oldDate;
        bool needed;
    } cases[] = {
        {"new", true, 7, "", y26, QDate(), true},
        {"edit keeps number and year", false, 7, "         7", y26, QDate(2026, 12, 31), false},
        {"edit changes the number", false, 8, "         7", y26, y26, true},
        {"edit moves the order into another year", false, 7, "         7", y26, y25, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orders::numberLookupNeeded(c.isNew, c.number, QString::fromLatin1(c.oldNo), c.date, c.oldDate), c.needed)
            << c.name;
    EXPECT_EQ(orders::numberTakenMessage(7, QStringLiteral("35412345678901")),
              "Документ за №7, рахунок 35412345678901 раніше введено в базу документів!");
}

TEST(PayDataPurpose, ClassificationCodesByKindOfBudget) {
    MemTable programmes;
    programmes.setFields({{"Kpk", MemField::Integer}, {"Kfk", MemField::Integer}});
    programmes.appendRow({qint64(2111), qint64(70101)});
    programmes.appendRow({qint64(1011010), qint64(90802)});
    MemTable typical;
    typical.setFields({{"Ktpk", MemField::Text}, {"Kfk", MemField::Integer}});
    typical.appendRow({"0150", qint64(10116)});
    typical.appendRow({"0010", qint64(111)});
    typical.appendRow({"1010", qint64(910)});

    using O = std::optional<QString>;
    const struct {
        const char* name;
        OrderKind kind;
        const char *vidB, *kpk;
        O kvk, kpkOut, kfk;
    } cases[] = {
        {"ДБ, 4 digits", OrderKind::Expenditure, "ДБ", "2111", "000", "2111", "70101"},
        {"ДБ, 7 digits: the head", OrderKind::Cash, "ДБ", "1011010", "101", "1011010", "90802"},
        {"ДБ, 6 digits padded first", OrderKind::Expenditure, "ДБ", "101101", "010", "101101", std::nullopt},
        {"ПКВМБ: typical programme of chars 4..7", OrderKind::Expenditure, "ПКВМБ", "0110150", "25", "0110150", "10116"},
        {"ПКВМБ: 0611010 read back as a number", OrderKind::Expenditure, "ПКВМБ", "611010", "25", "611010", "910"},
        {"ТКВМБ", OrderKind::Cash, "ТКВМБ", "2111", "25", std::nullopt, "80808"},
        {"transfer under ДБ takes the panel", OrderKind::Transfer, "ДБ", "2111", "25", "2111", "70101"},
        {"transfer under an unknown kind", OrderKind::Transfer, "", "2111", "25", std::nullopt, std::nullopt},
        {"unknown kind", OrderKind::Expenditure, "МБ", "2111", std::nullopt, std::nullopt, std::nullopt},
        {"other clients", OrderKind::Other, "ДБ", "2111", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orders::ClassCodes codes =
            orders::classCodes(c.kind, QString::fromUtf8(c.vidB), QString::fromLatin1(c.kpk), QStringLiteral("80808"),
                               QStringLiteral("25"), programmes, typical);
        EXPECT_EQ(codes.kvk, c.kvk);
        EXPECT_EQ(codes.kpk, c.kpkOut);
        EXPECT_EQ(codes.kfk, c.kfk);
    }
}

TEST(PayDataPurpose, FundOfTheOrdersOwnAccount) {
    MemTable accounts;
    accounts.setFields({{"Sk", MemField::Integer}, {"Account", MemField::Text, 14}});
    accounts.appendRow({qint64(1), "35411000000001"});
    accounts.appendRow({qint64(4), "35414000000004"});
    accounts.first();
    EXPECT_EQ(orders::orderFund(accounts, QStringLiteral("35414000000004"), QStringLiteral("1")), 4);
    EXPECT_EQ(accounts.currentRow(), 1);  // the cache now stands on the order's account
    EXPECT_EQ(orders::orderFund(accounts, QStringLiteral("35419999999999"), QStringLiteral("2")), 2);
    EXPECT_EQ(orders::orderFund(accounts, QStringLiteral("35419999999999"), QString()), 0);
    MemTable closed;
    EXPECT_EQ(orders::orderFund(closed, QStringLiteral("35411000000001"), QStringLiteral("3")), 3);
}

}  // namespace
