// The payment orders' statements on a small data folder: the number lookup across years, the
// remainders of a financial commitment, the legal commitment behind it, the commitment chooser's
// list (and its cash filter, its unreadable sources, its scratch table shared with the remainders
// window), and the row each kind writes through the register's writer.

#include "documents/DocFixture.h"
#include "documents/orders/PayOrderData.h"

#include "platform/files/FileOps.h"
#include "platform/text/Currency.h"

#include <QFile>

#include <functional>

namespace {

using orders::OrderKind;

const QString kAcc = QStringLiteral("35412345678901");
const QString kOtherAcc = QStringLiteral("35419999999999");
const QString kR1 = QStringLiteral("31551234567890");
const QString kR2 = QStringLiteral("26001234567891");

QVariant money(const char* text) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(text))); }
Currency cur(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

// A financial commitment row of kAcc.
QVariantMap fin(int kekv, const QString& ndocf, const QString& nlsk, const char* s, const QVariant& op = 0) {
    return {{"OP", op},
            {"NP", 1},
            {"DATER", QDate(2026, 1, 3)},
            {"RRAX", kAcc},
            {"KVK", 10},
            {"KPK", 2111},
            {"KPOL", 12345},
            {"S", money(s)},
            {"KFK", 70101},
            {"KEKV", kekv},
            {"SO", money("0")},
            {"NAZB", "ГУ ДКСУ у м. Києві"},
            {"MFOK", 820172},
            {"NLSK", nlsk},
            {"DATEDOC", QDate(2026, 1, 2)},
            {"NDOC", "Д-1"},
            {"DATEDOCF", QDate(2026, 1, 10)},
            {"NDOCF", ndocf},
            {"EDRPOUK", "111"},
            {"POLUT", "ТОВ Постачальник"},
            {"SK", 1}};
}

// A payment order of kAcc naming a commitment; slots as (code, amount) pairs.
QVariantMap order(const QString& ndoc, const QString& nlsk, std::array<std::pair<int, const char*>, 4> slots,
                  const QVariant& op = 0) {
    QVariantMap m{{"OP", op},          {"ND", docs::padDocNo(1)}, {"DA", QDate(2026, 2, 1)}, {"MFOP", 820172},
                  {"NLSA", kAcc},      {"NDOC", ndoc},            {"NLSK", nlsk},            {"KOKPO", "111"},
                  {"MFO", 820172},     {"DATEDOC", QDate(2026, 1, 10)}, {"VZK", 6},          {"SK", 1}};
    const char* codes[] = {"KEKV", "KEKV1", "KEKV2", "KEKV3"};
    const char* amounts[] = {"S1", "S2", "S3", "S4"};
    for (int i = 0; i < 4; ++i) {
        m[codes[i]] = slots[i].first;
        m[amounts[i]] = money(slots[i].second);
    }
    return m;
}

using Z = std::pair<int, const char*>;
const Z none{0, "0"};

class PayData : public DocTest {
protected:
    orders::CommitRef ref(const QString& nDoc, const QString& nlsk = kR1) { return {kAcc, nDoc, nlsk}; }
    // The chooser's list as text rows "Kekv|Datedocr|NdocF|Nlsk|Edrpoukr_|Sf_|SOf_|Zs".
    static QStringList listRows(const MemTable& list) {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (const char* c : {"Kekv", "Datedocr", "NdocF", "Nlsk", "Edrpoukr_", "Sf_", "SOf_", "Zs"}) {
                const QVariant v = list.value(r, QString::fromLatin1(c));
                cells << (v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>()
                              ? v.value<Currency>().toString(2)
                              : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(PayData, NumberIsTakenByAnyOrderOfTheAccountInTheSameYear) {
    QVariantMap deletedCash = order("", kR1, {none, none, none, none}, 3);
    deletedCash["ND"] = docs::padDocNo(7);
    deletedCash["DA"] = QDate(2025, 6, 1);
    deletedCash["VZK"] = 7;
    QVariantMap otherAccount = order("", kR1, {none, none, none, none});
    otherAccount["ND"] = docs::padDocNo(8);
    otherAccount["NLSA"] = kOtherAcc;
    otherAccount["DA"] = QDate(2026, 3, 1);
    fill("QV.dbf", {deletedCash, otherAccount});

    const struct {
        qint64 number;
        QString account;
        QDate date;
        bool taken;
    } cases[] = {{7, kAcc, QDate(2025, 12, 31), true},   {7, kAcc, QDate(2025, 1, 1), true},
                 {7, kAcc, QDate(2026, 1, 1), false},    {8, kAcc, QDate(2026, 3, 1), false},
                 {8, kOtherAcc, QDate(2026, 12, 1), true}, {70, kAcc, QDate(2025, 6, 1), false}};
    for (const auto& c : cases)
        EXPECT_EQ(orders::orderNumberTaken(*data, c.number, c.account, c.date), c.taken)
            << c.number << ' ' << c.account.toStdString() << ' ' << c.date.toString(Qt::ISODate).toStdString();

    // An edit that keeps number 7 but moves the order from 2026 into 2025 meets last year's 7.
    const QDate moved(2025, 11, 1);
    ASSERT_TRUE(orders::numberLookupNeeded(false, 7, docs::padDocNo(7), moved, QDate(2026, 2, 1)));
    EXPECT_TRUE(orders::orderNumberTaken(*data, 7, kAcc, moved));
}

// The commitment Ф-1 of KEKV 2210 to kR1 holds 150 + 50 + 10 (a blank state counts as stored); a
// deleted row, another code, another recipient account and another account do not count. Paid
// against it: 60 in slot 1, 30 in slot 2, 20 in slot 4 (blank state); a deleted order, an order
// of another commitment and one of another account do not count. What is left: 100.00.
class PayRemainder : public PayData {
protected:
    void SetUp() override {
        PayData::SetUp();
        QVariantMap otherAccountFin = fin(2210, "Ф-1", kR1, "5000");
        otherAccountFin["RRAX"] = kOtherAcc;
        fill("FINZB.dbf", {fin(2210, "Ф-1", kR1, "150"), fin(2210, "Ф-1", kR1, "50"), fin(2210, "Ф-1", kR1, "10", QVariant()),
                           fin(2210, "Ф-1", kR1, "1000", 3), fin(2240, "Ф-1", kR1, "70"), fin(2210, "Ф-1", kR2, "80"),
                           otherAccountFin, fin(2210, "Ф-2", kR1, "100")});
        QVariantMap otherAccountOrder = order("Ф-1", kR1, {Z{2210, "900"}, none, none, none});
        otherAccountOrder["NLSA"] = kOtherAcc;
        fill("QV.dbf", {order("Ф-1", kR1, {Z{2210, "60"}, none, none, none}),
                        order("Ф-1", kR1, {Z{2240, "5"}, Z{2210, "30"}, none, none}),
                        order("Ф-1", kR1, {Z{2240, "1"}, none, none, Z{2210, "20"}}, QVariant()),
                        order("Ф-1", kR1, {Z{2210, "500"}, none, none, none}, 3),
                        order("Ф-2", kR1, {Z{2210, "60"}, none, none, none}), otherAccountOrder});
    }
    orders::Slots slot1(const char* code, const char* amount, const char* loaded = "0") {
        orders::Slots s;
        s[0] = {QString::fromLatin1(code), cur(amount), cur(loaded)};
        return s;
    }
};

TEST_F(PayRemainder, CommitmentLessItsOrdersPerCode) {
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-1"), QStringLiteral("2210")), cur("100"));
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref(" Ф-1 "), QStringLiteral(" 2210")), cur("100"));
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-1"), QStringLiteral("2240")), cur("64"));
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-1", kR2), QStringLiteral("2210")), cur("80"));
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-2"), QStringLiteral("2210")), cur("40"));
    // Nothing at all: null sums count as 0.
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-9"), QStringLiteral("2210")), Currency());
}

TEST_F(PayRemainder, ACodeThatIsNoNumberIsAnErrorForTheUser) {
    for (const char* code : {"", "22a0"}) {
        try {
            orders::GetCommitFinRemainder(*data, ref("Ф-1"), QString::fromLatin1(code));
            ADD_FAILURE() << "no error for '" << code << "'";
        } catch (const orders::PayDataError& e) {
            EXPECT_EQ(e.userMessage(), QStringLiteral("'%1' не є правильним цілим числом").arg(QString::fromLatin1(code)));
        }
    }
}

TEST_F(PayRemainder, NewAndEditedOrdersAgainstWhatIsLeft) {
    const struct {
        const char* name;
        OrderKind kind;
        const char* nDoc;
        orders::Slots slots;
        QStringList failing;  // "slot:remainder"
    } cases[] = {
        {"new 100.00 of 100.00 left", OrderKind::Expenditure, "Ф-1", slot1("2210", "100"), {}},
        {"new 100.01 of 100.00 left", OrderKind::Expenditure, "Ф-1", slot1("2210", "100.01"), {"0:100.00"}},
        {"edit of a stored 60.00, 40.00 left, to 100.00", OrderKind::Expenditure, "Ф-2", slot1("2210", "100", "60"), {}},
        {"the same to 100.01", OrderKind::Expenditure, "Ф-2", slot1("2210", "100.01", "60"), {"0:40.00"}},
        {"cash: 100.01 of 100.00", OrderKind::Cash, "Ф-1", slot1("2210", "100.01"), {"0:100.00"}},
        {"2620 in slot 1 is not tested", OrderKind::Expenditure, "", slot1("2620", "5000"), {}},
        {"transfer: no test", OrderKind::Transfer, "Ф-1", slot1("2210", "5000"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList failing;
        for (const orders::Shortfall& s : orders::checkRemainders(*data, c.kind, ref(QString::fromUtf8(c.nDoc)), c.slots))
            failing << QStringLiteral("%1:%2").arg(s.slot).arg(s.remainder.toString(2));
        EXPECT_EQ(failing, c.failing);
    }

    // Slots 2 and 4 of one order, each against its own code's remainder.
    orders::Slots two;
    two[0] = {QStringLiteral("2240"), cur("64.01"), cur("0")};
    two[3] = {QStringLiteral("2210"), cur("100.01"), cur("0")};
    const QVector<orders::Shortfall> both = orders::checkRemainders(*data, OrderKind::Expenditure, ref("Ф-1"), two);
    EXPECT_EQ(orders::remainderMessage(QStringLiteral("Ф-1"), both),
              "УВАГА! Залишок коштiв фінзобов\"язання док.№ Ф-1 складає:\r\n    КЕКВ 2240:  64.00 грн.\r\n"
              "    КЕКВ 2210:  100.00 грн.");
}

TEST_F(PayRemainder, AStoredCashOrderOfTheWholeCommitmentPassesAgain) {
    // Ф-2 is used up to its last kopeck by the order being edited: 100 left of 100, the order paid
    // 100 of it, so 0 is left; the edit keeps the 100.
    fill("FINZB.dbf", {fin(2210, "Ф-3", kR1, "100")});
    fill("QV.dbf", {order("Ф-3", kR1, {Z{2210, "100"}, none, none, none})});
    EXPECT_EQ(orders::GetCommitFinRemainder(*data, ref("Ф-3"), QStringLiteral("2210")), Currency());
    EXPECT_TRUE(orders::checkRemainders(*data, OrderKind::Cash, ref("Ф-3"), slot1("2210", "100", "100")).isEmpty());
    EXPECT_EQ(orders::checkRemainders(*data, OrderKind::Cash, ref("Ф-3"), slot1("2210", "100.01", "100")).size(), 1);
}

TEST_F(PayRemainder, LegalCommitmentOfAFinancialOne) {
    const std::optional<orders::LegalCommitment> found = orders::findFinCommitment(*data, ref("Ф-1"), QStringLiteral("2210"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, "Д-1");
    EXPECT_EQ(found->date, QDate(2026, 1, 2));

    // Only a deleted row, another code, another recipient account, an empty number or code: none.
    fill("FINZB.dbf", {fin(2210, "Ф-5", kR1, "1", 3), fin(2240, "Ф-6", kR1, "1")});
    EXPECT_FALSE(orders::findFinCommitment(*data, ref("Ф-5"), QStringLiteral("2210")));
    EXPECT_FALSE(orders::findFinCommitment(*data, ref("Ф-6"), QStringLiteral("2210")));
    EXPECT_FALSE(orders::findFinCommitment(*data, ref("Ф-6", kR2), QStringLiteral("2240")));
    EXPECT_FALSE(orders::findFinCommitment(*data, ref(""), QStringLiteral("2240")));
    EXPECT_FALSE(orders::findFinCommitment(*data, ref("Ф-6"), QString()));
    EXPECT_TRUE(orders::findFinCommitment(*data, ref("Ф-6"), QStringLiteral("2240")));
}

// Ф-1 holds 200 (prepaid 20) for 2210 and 50 for 2240 to kR1; Ф-2 holds 100 for 2240 to kR2, dated
// earlier. Orders pay 60 + 40 of Ф-1's 2210 (slots 1 and 4) and 20 + 5 of its 2240 (slots 2 and
// 1); an order without a commitment number, a deleted one, a slot of code 0 and another account's
// order stay out.
class PayChooser : public PayData {
protected:
    void SetUp() override {
        PayData::SetUp();
        QVariantMap f1 = fin(2210, "Ф-1", kR1, "200");
        f1["SO"] = money("20");
        QVariantMap f3 = fin(2240, "Ф-2", kR2, "100");
        f3["DATEDOCF"] = QDate(2026, 1, 5);
        f3["EDRPOUK"] = "222";
        f3["NDOC"] = "Д-2";
        QVariantMap otherAccount = fin(2210, "Ф-7", kR1, "1");
        otherAccount["RRAX"] = kOtherAcc;
        fill("FINZB.dbf", {f1, fin(2240, "Ф-1", kR1, "50"), f3, fin(2210, "Ф-1", kR1, "999", 3), otherAccount});
        QVariantMap otherOrder = order("Ф-1", kR1, {Z{2210, "7"}, none, none, none});
        otherOrder["NLSA"] = kOtherAcc;
        fill("QV.dbf", {order("Ф-1", kR1, {Z{2210, "60"}, Z{2240, "20"}, none, none}),
                        order("Ф-1", kR1, {Z{2240, "5"}, Z{0, "7"}, none, Z{2210, "40"}}, QVariant()),
                        order("", kR1, {Z{2210, "999"}, none, none, none}),
                        order("Ф-1", kR1, {Z{2210, "500"}, none, none, none}, 3), otherOrder});
    }
    MemTable list;
};

TEST_F(PayChooser, OneRowPerCommitmentCodeAndRecipientAccount) {
    orders::loadCommitmentChooser(*data, kAcc, list);
    QStringList got = listRows(list);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], "2240|2026-01-05|Ф-2|" + kR2 + "|222|100.00|0.00|100.00");  // the earliest first
    got.sort();
    EXPECT_EQ(got[0], "2210|2026-01-10|Ф-1|" + kR1 + "|111|200.00|20.00|100.00");
    EXPECT_EQ(got[2], "2240|2026-01-10|Ф-1|" + kR1 + "|111|50.00|0.00|25.00");

    // An edited order stands the list on its row; the chosen row's commitment gives its details.
    ASSERT_TRUE(orders::locateChooserRow(list, QStringLiteral("2210"), QStringLiteral("Ф-1"), kR1));
    const std::optional<orders::CommitmentDetails> d = orders::commitmentDetails(*data, kAcc, list);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->legal.number, "Д-1");
    EXPECT_EQ(d->legal.date, QDate(2026, 1, 2));
    EXPECT_EQ(QStringList({d->mfo, d->recipientName, d->kpk, d->kvk, d->kpol, d->kfk}),
              QStringList({"820172", "ТОВ Постачальник", "2111", "10", "12345", "70101"}));
    EXPECT_FALSE(d->bankName.isEmpty());
    ASSERT_TRUE(orders::locateChooserRow(list, QStringLiteral("2240"), QStringLiteral("Ф-2"), kR2));
    EXPECT_EQ(orders::commitmentDetails(*data, kAcc, list)->legal.number, "Д-2");
    EXPECT_FALSE(orders::locateChooserRow(list, QStringLiteral("2210"), QStringLiteral("Ф-2"), kR2));
    EXPECT_FALSE(orders::locateChooserRow(list, QString(), QStringLiteral("Ф-2"), kR2));

    // An account without commitments: an empty list, no error.
    orders::loadCommitmentChooser(*data, kOtherAcc + "0", list);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(orders::noCommitmentsMessage(kAcc), "Відсутні фінансові зобов\"язання по рахунку " + kAcc);
}

TEST_F(PayChooser, CashListsOnlyTheTreasurysCommitmentsToAccounts12) {
    const QString cash = QStringLiteral("12345678901234");
    QVariantMap ours = fin(2210, "Ф-К", cash, "300");
    ours["EDRPOUK"] = "37567866";
    QVariantMap otherCode = ours, otherBank = ours, otherAccount = ours;
    otherCode["EDRPOUK"] = "111";
    otherBank["MFOK"] = 300001;
    otherAccount["NLSK"] = kR1;
    fill("FINZB.dbf", {ours, otherCode, otherBank, otherAccount});
    QVariantMap paid = order("Ф-К", cash, {Z{2210, "120"}, none, none, none});
    paid["KOKPO"] = "37567866";
    QVariantMap paidElsewhere = paid;
    paidElsewhere["MFO"] = 300001;
    fill("QV.dbf", {paid, paidElsewhere});

    orders::loadCommitmentChooser(*data, kAcc, list, orders::ChooserFilter{QStringLiteral("37567866"), QStringLiteral("820172")});
    EXPECT_EQ(listRows(list), QStringList{"2210|2026-01-10|Ф-К|" + cash + "|37567866|300.00|0.00|180.00"});
}

TEST_F(PayChooser, AnUnreadableSourceIsAnErrorAndTheListStays) {
    orders::loadCommitmentChooser(*data, kAcc, list);
    ASSERT_EQ(list.rowCount(), 3);
    const QByteArray garbage("this is not a table at all");
    for (const QString& file : {QStringLiteral("FINZB.dbf"), QStringLiteral("ZfinzbP1.Dbf")}) {
        SCOPED_TRACE(file.toStdString());
        const QString path = files::resolve(folder + '/' + file);
        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        EXPECT_THROW(orders::loadCommitmentChooser(*data, kAcc, list), orders::PayDataError);
        EXPECT_EQ(list.rowCount(), 3);
        EXPECT_GE(list.fieldIndex(QStringLiteral("Zs")), 0);
        schema::makeFixture(folder, {file});
    }
    // A missing template too.
    QFile::remove(files::resolve(folder + "/ZfinzbP1.Dbf"));
    try {
        orders::loadCommitmentChooser(*data, kAcc, list);
        ADD_FAILURE() << "no error";
    } catch (const orders::PayDataError& e) {
        EXPECT_FALSE(e.userMessage().isEmpty());
    }
    EXPECT_EQ(orders::chooserLoadMessage(OrderKind::Expenditure), "Неможливо загрузити файл \r\nпомилкова структура");
    EXPECT_EQ(orders::chooserLoadMessage(OrderKind::Cash), "Неможливо загрузити файл\r\nпомилкова структура");
}

TEST_F(PayChooser, TheRemaindersWindowAndTheChooserTakeTurnsOnTheScratchTable) {
    // The remainders window's layout: ZfinzbP.Dbf copied over FinzbTmp.Dbf, filled and read.
    auto remaindersTurn = [&] {
        files::copyFile(folder + "/ZfinzbP.Dbf", folder + "/FinzbTmp.Dbf");
        sql::Query in(*data, "INSERT INTO " + sql::Connection::tableName("Finzbtmp.dbf") +
                                 " (NP, RRAX, KEKV, SF, NDOCF, ND, SP, ZSF) VALUES (1, :acc, 2210, 200, 'Ф-1', '1', 60, 140)");
        in.bind("acc", kAcc);
        in.exec();
        EXPECT_EQ(rows("SELECT NP, RRAX, KEKV, SF, NDOCF, ND, SP, ZSF FROM " + sql::Connection::tableName("FinzbTmp.Dbf")),
                  QStringList{"1|" + kAcc + "|2210|200|Ф-1|1|60|140"});
    };
    remaindersTurn();
    orders::loadCommitmentChooser(*data, kAcc, list);
    EXPECT_EQ(list.rowCount(), 3);
    remaindersTurn();
    orders::loadCommitmentChooser(*data, kAcc, list);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM " + sql::Connection::tableName("FinzbTmp.Dbf")), QStringList{"7"});
}

// --- the row each kind writes ------------------------------------------------------------------
// A code the kind does not set reaches the table as the writer stores an empty code: 0.

class PayRow : public PayData {
protected:
    orders::OrderValues values(OrderKind kind) {
        orders::OrderValues v;
        v.kind = kind;
        v.isNew = true;
        v.number = 12;
        v.date = QDate(2026, 3, 4);
        v.operDate = QDate(2026, 3, 5);
        v.payerMfo = QStringLiteral("820172");
        v.payerAccount = kAcc;
        v.payerCode = QStringLiteral("02012345");
        v.payerName = QStringLiteral("Школа №1");
        v.sk = 2;
        v.total = cur("150");
        v.kpol = QStringLiteral("12345");
        v.codes = {QStringLiteral("10"), QStringLiteral("2111"), QStringLiteral("70101")};
        v.slots[0] = {QStringLiteral("2210"), cur("100"), {}};
        v.slots[1] = {QStringLiteral("2240"), cur("50"), {}};
        v.slots[2] = {QStringLiteral("2800"), cur("0"), {}};  // a code without an amount is written 0
        v.bankName = QStringLiteral("ГУ ДКСУ");
        v.mfo = QStringLiteral("820172");
        v.recipientAccount = kR1;
        v.recipientCode = QStringLiteral("111");
        v.recipientName = QStringLiteral("ТОВ Постачальник");
        v.commitDate = QDate(2026, 1, 10);
        v.nDoc = QStringLiteral(" Ф-1 ");
        v.legal.number = QStringLiteral("Д-1");
        v.legal.date = QDate(2026, 1, 2);
        v.purpose = QStringLiteral("Оплата 2210 2240");
        v.passport = QStringLiteral("#фСН123456#");
        return v;
    }
    void store(const orders::OrderValues& v) {
        MemTable& zp = dm->dxMemR_ZP;
        if (v.isNew)
            zp.append();
        else
            zp.edit();
        orders::fillOrderRow(zp, v);
        zp.post();
        reg.Account = kAcc;
        reg.acSavePExecute();
    }
    QStringList stored() {
        return rows("SELECT OP, ND, DA, DATERZ, MFOP, NLSA, KOKPOR, NAMER, VZK, SK, S, KPOL, RRAX, KVK, KPK, KFK, "
                    "KEKV, S1, KEKV1, S2, KEKV2, S3, KEKV3, S4, NAZB, MFO, NLSK, KOKPO, POLUT, DATEDOC, NDOC, "
                    "DATEDOCU, NDOCU, PRM1, NAZ FROM QV");
    }
};

TEST_F(PayRow, EachKindWritesItsColumns) {
    const QString common = "0|        12|2026-03-04|2026-03-05|820172|" + kAcc + "|02012345|Школа №1|";
    const QString recipient = "ГУ ДКСУ|820172|" + kR1 + "|111|ТОВ Постачальник|";
    const struct {
        const char* name;
        OrderKind kind;
        std::function<void(orders::OrderValues&)> change;
        QString expected;
    } cases[] = {
        {"expenditure", OrderKind::Expenditure, [](orders::OrderValues&) {},
         common + "6|2|150|12345|000000012345|10|2111|70101|2210|100|2240|50|0|0|0|0|" + recipient +
             "2026-01-10|Ф-1|2026-01-02|Д-1||Оплата 2210 2240"},
        {"expenditure without a commitment: dated by itself", OrderKind::Expenditure,
         [](orders::OrderValues& v) {
             v.nDoc.clear();
             v.slots[0].kekv = "2620";
         },
         common + "6|2|150|12345|000000012345|10|2111|70101|2620|100|2240|50|0|0|0|0|" + recipient +
             "2026-01-10||2026-03-04|||Оплата 2210 2240"},
        {"expenditure to a person without a code: the passport", OrderKind::Expenditure,
         [](orders::OrderValues& v) { v.recipientCode = "0000000000"; },
         common + "6|2|150|12345|000000012345|10|2111|70101|2210|100|2240|50|0|0|0|0|ГУ ДКСУ|820172|" + kR1 +
             "|0000000000|ТОВ Постачальник|2026-01-10|Ф-1|2026-01-02|Д-1|#фСН123456#|Оплата 2210 2240"},
        {"cash carries its passport field always", OrderKind::Cash, [](orders::OrderValues&) {},
         common + "7|2|150|12345|000000012345|10|2111|70101|2210|100|2240|50|0|0|0|0|" + recipient +
             "2026-01-10|Ф-1|2026-01-02|Д-1|#фСН123456#|Оплата 2210 2240"},
        {"transfer: one slot, its own date, no commitment", OrderKind::Transfer,
         [](orders::OrderValues& v) { v.codes.kpk.reset(); },
         common + "5|2|100|12345|000000012345|10|0|70101|2210|100|0|0|0|0|0|0|" + recipient +
             "2026-03-04||2026-03-04|||Оплата 2210 2240"},
        {"other clients: one total, no codes", OrderKind::Other,
         [](orders::OrderValues& v) { v.codes = {}; },
         common + "2|2|150|0||0|0|0|0|150|0|0|0|0|0|0|" + recipient + "2026-03-04||2026-03-04|||Оплата 2210 2240"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill("QV.dbf", {});
        reload();
        orders::OrderValues v = values(c.kind);
        c.change(v);
        store(v);
        EXPECT_EQ(stored(), QStringList{c.expected});
    }
}

TEST_F(PayRow, AnEditOfOtherClientsKeepsTheStoredCodesAndCommitment) {
    QVariantMap row = order("Ф-1", kR1, {Z{0, "150"}, none, none, none});
    row.insert({{"ND", docs::padDocNo(12)}, {"DA", QDate(2026, 3, 4)}, {"VZK", 2}, {"KVK", 10}, {"KPK", 2111},
                {"KFK", 70101}, {"KPOL", 12345}, {"RRAX", "000000012345"}, {"NDOCU", "Д-1"}, {"PRM1", "#фАА000001#"}});
    fill("QV.dbf", {row});
    reload();
    dm->dxMemR_ZP.first();
    reg.OldDocNo = docs::padDocNo(12);
    reg.OldDocDate = QDate(2026, 3, 4);
    reg.rememberEdit(docs::DocTab::Orders);

    orders::OrderValues v = values(OrderKind::Other);
    v.isNew = false;
    v.codes = {};
    v.total = cur("200");
    store(v);
    EXPECT_EQ(rows("SELECT VZK, S, S1, KVK, KPK, KFK, KPOL, RRAX, NDOC, NDOCU, PRM1 FROM QV"),
              QStringList{"2|200|200|10|2111|70101|12345|000000012345|Ф-1|Д-1|#фАА000001#"});
}

}  // namespace
