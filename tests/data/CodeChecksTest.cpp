#include "data/CodeChecks.h"

#include "platform/memdata/MemTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

TEST(IsEdrpouValid, CheckDigitAndLengths) {
    const struct {
        QString code;
        bool valid;
    } cases[] = {
        {"12345678", true},
        {"30000005", true},   // range weights leave 10, the second weights give 5
        {"30000004", false},
        {"12345670", false},
        {"00000000", true},
        {"87654321", false},
        {"30000001", false},  // lower bound of the range: weights 7,1,..., S = 21
        {"59999999", false},
        {"123456789", true},  // 9 and 10 digits are not checked
        {"1234567890", true},
        {"1234567", false},
        {"12345678901", false},
        {"", false},
        {"1234 567", false},
        {"1234567A", false},
        {"１２３４５６７８", false},  // fullwidth digits are not digits here
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEdrpouValid(c.code), c.valid) << c.code.toStdString();
}

TEST(IsEdrpouValid, WeightsByRangeAndTheSecondPass) {
    const struct {
        QString code;
        bool valid;
    } cases[] = {
        {"00000508", true},   // S = 6*5 = 30, remainder 8
        {"00002003", true},   // S = 5*2 = 10: second weights give 7*2 = 14, remainder 3
        {"00002000", false},
        {"00002810", true},   // remainder 10 on both passes: check digit 0
        {"40000011", true},   // range weights 7,...,6: 28 + 6 = 34, remainder 1
        {"40000010", false},  // what the plain weights would give
        {"59999994", true},   // upper bound of the range
        {"60000006", true},   // just above it: plain weights
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEdrpouValid(c.code), c.valid) << c.code.toStdString();
}

TEST(IsAccountKeyValid, KeyIsTheFifthDigit) {
    const struct {
        QString mfo, account;
        bool valid;
    } cases[] = {
        {"123456", "35219000000001", true},  // S = 43, key 9
        {"123459", "35219000000001", true},  // only 5 digits of the MFO count
        {"12345", "35219000000001", true},
        {"123456", "35218000000001", false},
        {"1234", "35219000000001", false},
        {"123456", "35219", false},
        {"123456", "", false},
        {"", "35219000000001", false},
        {"12345A", "35219000000001", false},
        {"123456", "3521900000000 ", false},
        {"123456", "352190000000011", false},  // longer than the weights reach
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAccountKeyValid(c.mfo, c.account), c.valid) << c.mfo.toStdString() << " " << c.account.toStdString();
}

TEST(IsAccountKeyValid, ExactlyOneKeyDigitFits) {
    // The fifth digit has weight 0, so of the ten spellings exactly one is valid, whatever the rest.
    for (const QString pattern : {"2600x123456789", "3121x0", "1234x67", "4000x000000000"}) {
        int valid = 0;
        for (char d = '0'; d <= '9'; ++d)
            valid += IsAccountKeyValid("300528", QString(pattern).replace('x', QChar(d))) ? 1 : 0;
        EXPECT_EQ(valid, 1) << pattern.toStdString();
    }
}

TEST(AmountInWords, Table) {
    const struct {
        const char* amount;
        QString words;
    } cases[] = {
        {"0.05", "Нуль грн. 05 коп."},
        {"1", "Одна грн. 00 коп."},
        {"21.10", "Двадцять одна грн. 10 коп."},
        {"1234.56", "Одна тисяча двісті тридцять чотири грн. 56 коп."},
        {"2000000", "Два мільйони грн. 00 коп."},
        {"5011000", "П'ять мільйонів одинадцять тисяч грн. 00 коп."},
        {"10", "Десять грн. 00 коп."},
        {"112", "Сто дванадцять грн. 00 коп."},
        {"1001.01", "Одна тисяча одна грн. 01 коп."},
        {"22222.22", "Двадцять дві тисячі двісті двадцять дві грн. 22 коп."},
        {"1000000000", "Один мільярд грн. 00 коп."},
        {"3000000001.5", "Три мільярди одна грн. 50 коп."},
        {"0", "Нуль грн. 00 коп."},
        {"19", "Дев'ятнадцять грн. 00 коп."},
        {"111", "Сто одинадцять грн. 00 коп."},
        {"5000", "П'ять тисяч грн. 00 коп."},
        {"4004", "Чотири тисячі чотири грн. 00 коп."},
        {"12000", "Дванадцять тисяч грн. 00 коп."},
        {"21000", "Двадцять одна тисяча грн. 00 коп."},
        {"999999", "Дев'ятсот дев'яносто дев'ять тисяч дев'ятсот дев'яносто дев'ять грн. 00 коп."},
        {"1000001", "Один мільйон одна грн. 00 коп."},
        {"2002000", "Два мільйони дві тисячі грн. 00 коп."},
        {"14000000000", "Чотирнадцять мільярдів грн. 00 коп."},
        {"1000000000000", "Один трильйон грн. 00 коп."},
        {"2000000000000", "Два трильйони грн. 00 коп."},
        {"5000000000000", "П'ять трильйонів грн. 00 коп."},
        {"921337203685477.58", "Дев'ятсот двадцять один трильйон триста тридцять сім мільярдів двісті три мільйони "
                               "шістсот вісімдесят п'ять тисяч чотириста сімдесят сім грн. 58 коп."},
        {"0.005", "Нуль грн. 01 коп."},    // half a kopeck rounds away from zero
        {"0.0049", "Нуль грн. 00 коп."},
        {"2.675", "Дві грн. 68 коп."},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const Currency amount = Currency::parse(QString::fromLatin1(c.amount), &ok);
        ASSERT_TRUE(ok) << c.amount;
        EXPECT_EQ(AmountInWords(amount), c.words) << c.amount;
        if (qstrlen(c.amount) <= 15) {  // within the 15 to 17 digits a double carries
            EXPECT_EQ(AmountInWords(QString::fromLatin1(c.amount).toDouble()), c.words) << c.amount << " as double";
        }
    }
}

TEST(AmountInWords, DoubleIsTakenAtItsDecimalSpelling) {
    const struct {
        double amount;
        QString words;
    } cases[] = {
        {2.675, "Дві грн. 68 коп."},   // the binary value lies just below 2.675
        {1.005, "Одна грн. 01 коп."},
        {2.674951, "Дві грн. 67 коп."},  // rounded once, to kopecks
        {0.1 + 0.2, "Нуль грн. 30 коп."},
        {1234.56, "Одна тисяча двісті тридцять чотири грн. 56 коп."},
        {3000000001.5, "Три мільярди одна грн. 50 коп."},
        {-0.0, "Нуль грн. 00 коп."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords(c.amount), c.words) << c.amount;
}

// The prints' words of a total that may be negative: "Мінус" and the words of its absolute value;
// an amount that rounds to zero kopecks has no sign.
TEST(SignedAmountInWords, Table) {
    const struct {
        const char* amount;
        QString words;
    } cases[] = {
        {"-234.5", "Мінус Двісті тридцять чотири грн. 50 коп."},
        {"234.5", "Двісті тридцять чотири грн. 50 коп."},
        {"0", "Нуль грн. 00 коп."},
        {"-0.004", "Нуль грн. 00 коп."},
        {"-0.005", "Мінус Нуль грн. 01 коп."},
        {"-1234567.891", "Мінус Один мільйон двісті тридцять чотири тисячі п'ятсот шістдесят сім грн. 89 коп."},
        {"-921337203685477.58", "Мінус Дев'ятсот двадцять один трильйон триста тридцять сім мільярдів двісті три "
                                "мільйони шістсот вісімдесят п'ять тисяч чотириста сімдесят сім грн. 58 коп."},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const Currency amount = Currency::parse(QString::fromLatin1(c.amount), &ok);
        ASSERT_TRUE(ok) << c.amount;
        EXPECT_EQ(SignedAmountInWords(amount), c.words) << c.amount;
    }
}

TEST(AmountInWords, AmountsWithoutWordsAreRefused) {
    EXPECT_THROW(AmountInWords(Currency::fromWhole(-1)), std::out_of_range);
    EXPECT_THROW(AmountInWords(-0.01), std::out_of_range);
    EXPECT_THROW(AmountInWords(1e15), std::out_of_range);
    EXPECT_THROW(AmountInWords(std::nan("")), std::out_of_range);
    EXPECT_THROW(AmountInWords(std::numeric_limits<double>::infinity()), std::out_of_range);
    EXPECT_THROW(AmountInWords(999999999999999.0), std::out_of_range);  // beyond what money holds
}

// The books keep codes as numbers: a code read back has lost its leading zero, and is taken apart
// only at its book's width.
TEST(ClassificationCodes, PartsAreTakenAtTheBooksWidth) {
    const struct {
        QString kpk;     // as a book or a panel gives it
        QString padded;  // at seven digits
        QString stateKvk;
        LocalProgrammeCode local;
    } cases[] = {
        {"611010", "0611010", "061", {"06", "1", "1010"}},
        {" 0611010 ", "0611010", "061", {"06", "1", "1010"}},
        {"1011010", "1011010", "101", {"10", "1", "1010"}},
        {"150101", "0150101", "015", {"01", "5", "0101"}},
        {"2111", "0002111", "000", {"00", "0", "2111"}},
        {"", "", "", {"", "", ""}},
        {"12345678", "12345678", "123", {"12", "3", "4567"}},  // too long: never cut, never padded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kpk.toStdString());
        EXPECT_EQ(CodeAtWidth(c.kpk, kProgrammeCodeWidth), c.padded);
        EXPECT_EQ(KvkOfStateProgramme(c.kpk), c.stateKvk);
        const LocalProgrammeCode parts = SplitLocalProgramme(c.kpk);
        EXPECT_EQ(parts.kvk, c.local.kvk);
        EXPECT_EQ(parts.executor, c.local.executor);
        EXPECT_EQ(parts.typical, c.local.typical);
    }
    EXPECT_EQ(CodeAtWidth("Д-1", 7), "Д-1");  // not a code: left as it is
    // Put together from a department kept as a number.
    EXPECT_EQ(ComposeLocalProgramme("6", " 1 ", "1010"), "0611010");
    EXPECT_EQ(ComposeLocalProgramme("75", "1", "0160"), "7510160");
}

TEST(ClassificationCodes, FunctionOfTheTypicalProgrammeAtTheTailOfTheCode) {
    MemTable typical;
    typical.setFields({{"Ktpk", MemField::Text}, {"Kfk", MemField::Integer}});
    typical.appendRow({"0010", qint64(111)});
    typical.appendRow({"1010", qint64(910)});
    typical.appendRow({"150", qint64(10116)});  // written without its zero
    const struct {
        QString kpk;
        QVariant kfk;  // invalid: none
    } cases[] = {
        {"611010", qint64(910)},  // 0611010: typical 1010, not 0010
        {"0611010", qint64(910)},
        {"7510010", qint64(111)},
        {"7510150", qint64(10116)},
        {"7519999", QVariant()},
        {"", QVariant()},
        {"75101500", QVariant()},  // eight digits name no programme
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kpk.toStdString());
        const QVariant kfk = KfkOfTypicalProgramme(typical, c.kpk);
        EXPECT_EQ(kfk.isValid(), c.kfk.isValid());
        if (c.kfk.isValid()) {
            EXPECT_EQ(kfk.toLongLong(), c.kfk.toLongLong());
        }
    }
    EXPECT_FALSE(KfkOfTypicalProgramme(MemTable(), "611010").isValid());  // the book is not open
}
