#include "data/CodeChecks.h"

#include "platform/memdata/MemTable.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int digit(QChar c) { return c.unicode() - u'0'; }

}  // namespace

bool IsEdrpouValid(const QString& code) {
    if (!allDigits(code))
        return false;
    if (code.size() == 9 || code.size() == 10)
        return true;
    if (code.size() != 8)
        return false;
    const int n = code.toInt();
    const bool middleRange = n >= 30000001 && n <= 59999999;
    static constexpr int kWeights[] = {1, 2, 3, 4, 5, 6, 7};
    static constexpr int kMiddleWeights[] = {7, 1, 2, 3, 4, 5, 6};
    const int* weights = middleRange ? kMiddleWeights : kWeights;
    auto sum = [&](int extra) {
        int s = 0;
        for (int i = 0; i < 7; ++i)
            s += (weights[i] + extra) * digit(code[i]);
        return s;
    };
    int s = sum(0);
    if (s % 11 == 10)
        s = sum(2);
    return s % 11 % 10 == digit(code[7]);
}

bool IsAccountKeyValid(const QString& mfo, const QString& account) {
    static const QString kWeights = QStringLiteral("1371337130137137137");
    if (account.size() < 6 || mfo.size() < 5)
        return false;
    if (!allDigits(mfo) || !allDigits(account))
        return false;
    const QString t = mfo.left(5) + account;
    if (t.size() > kWeights.size())
        return false;
    int s = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        s += digit(kWeights[i]) * digit(t[i]) % 10;
    const int key = (s + account.size() % 10) * 7 % 10;
    return key == digit(account[4]);
}

namespace {

const char* const kUnitsFeminine[] = {"", "одна ", "дві ", "три ", "чотири ", "п'ять ", "шість ", "сім ", "вісім ", "дев'ять "};
const char* const kUnitsMasculine[] = {"", "один ", "два ", "три ", "чотири ", "п'ять ", "шість ", "сім ", "вісім ", "дев'ять "};
const char* const kTeens[] = {"", "одинадцять ", "дванадцять ", "тринадцять ", "чотирнадцять ", "п'ятнадцять ",
                              "шістнадцять ", "сімнадцять ", "вісімнадцять ", "дев'ятнадцять "};
const char* const kTens[] = {"", "десять ", "двадцять ", "тридцять ", "сорок ", "п'ятдесят ", "шістдесят ",
                             "сімдесят ", "вісімдесят ", "дев'яносто "};
const char* const kHundreds[] = {"", "сто ", "двісті ", "триста ", "чотириста ", "п'ятсот ", "шістсот ",
                                 "сімсот ", "вісімсот ", "дев'ятсот "};
// Forms 1, 2, 3 of each group's name; the units group has none.
const char* const kGroupNames[5][3] = {
    {"", "", ""},
    {"тисяча ", "тисячі ", "тисяч "},
    {"мільйон ", "мільйони ", "мільйонів "},
    {"мільярд ", "мільярди ", "мільярдів "},
    {"трильйон ", "трильйони ", "трильйонів "},
};

QString groupWords(int group, int a) {
    const int tens = a % 100;
    int form;
    if (tens >= 11 && tens <= 19)
        form = 2;
    else if (a % 10 == 1)
        form = 0;
    else if (a % 10 >= 2 && a % 10 <= 4)
        form = 1;
    else
        form = 2;
    QString words = QString::fromUtf8(kHundreds[a / 100]);
    if (tens >= 11 && tens <= 19) {
        words += QString::fromUtf8(kTeens[tens - 10]);
    } else {
        words += QString::fromUtf8(kTens[tens / 10]);
        words += QString::fromUtf8(group <= 1 ? kUnitsFeminine[a % 10] : kUnitsMasculine[a % 10]);
    }
    return words + QString::fromUtf8(kGroupNames[group][form]);
}

[[noreturn]] void noWords(const QString& amount) {
    throw std::out_of_range(
        (QStringLiteral("Суму ") + amount + QStringLiteral(" не можна записати словами")).toStdString());
}

}  // namespace

QString AmountInWords(Currency amount) {
    const qint64 units = amount.rounded(2).units();
    if (units < 0)
        noWords(amount.toString(2));
    qint64 whole = units / Currency::kScale;
    const int kopecks = int(units % Currency::kScale / 100);

    QString text;
    for (int group = 0; group < 5 && whole > 0; ++group, whole /= 1000) {
        const int a = int(whole % 1000);
        if (a != 0)
            text = groupWords(group, a) + text;
    }
    if (text.isEmpty())
        text = QStringLiteral("нуль ");
    text += QStringLiteral("грн. %1 коп.").arg(kopecks, 2, 10, QLatin1Char('0'));
    text[0] = text[0].toUpper();
    return text;
}

QString SignedAmountInWords(Currency amount) {
    const Currency rounded = amount.rounded(2);
    if (rounded.units() < 0)
        return QStringLiteral("Мінус ") + AmountInWords(Currency::fromUnits(-rounded.units()));
    return AmountInWords(rounded);
}

QString AmountInWords(double amount) {
    if (!std::isfinite(amount) || amount < 0 || amount >= 1e15)
        noWords(QString::number(amount, 'f', 2));
    // The shortest text that reads back as this double is what the user typed or the table held.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
    if (ec != std::errc())
        noWords(QString::number(amount, 'f', 2));
    const QString textual = QString::fromLatin1(buf, end - buf);
    // Rounded to kopecks on the digits themselves: going through four decimals first would round
    // twice (2.674951 must stay 2.67).
    const qsizetype dot = textual.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? textual : textual.left(dot);
    const QString decimals = dot < 0 ? QString() : textual.mid(dot + 1);
    const QString kopecks = (decimals + QStringLiteral("00")).left(2);
    const bool roundUp = decimals.size() > 2 && decimals[2] >= u'5';
    bool ok = false;
    Currency c = Currency::parse(whole + QLatin1Char('.') + kopecks, &ok);
    if (!ok)
        noWords(textual);
    if (roundUp)
        c += Currency::fromUnits(100);
    return AmountInWords(c);
}

// --- classification codes ---------------------------------------------------------------------

QString CodeAtWidth(const QString& code, int width) {
    const QString t = code.trimmed();
    if (t.isEmpty() || !allDigits(t))
        return t;
    return t.rightJustified(width, u'0');
}

QString KvkOfStateProgramme(const QString& kpk) {
    return CodeAtWidth(kpk, kProgrammeCodeWidth).left(kStateKvkWidth);
}

LocalProgrammeCode SplitLocalProgramme(const QString& kpk) {
    const QString code = CodeAtWidth(kpk, kProgrammeCodeWidth);
    return {code.left(kLocalKvkWidth), code.mid(kLocalKvkWidth, 1), code.mid(kLocalKvkWidth + 1, kTypicalCodeWidth)};
}

QString ComposeLocalProgramme(const QString& kvk, const QString& executor, const QString& typical) {
    return CodeAtWidth(kvk, kLocalKvkWidth) + executor.trimmed() + typical.trimmed();
}

QVariant KfkOfTypicalProgramme(const MemTable& typical, const QString& kpk) {
    const QString code = CodeAtWidth(kpk, kProgrammeCodeWidth);
    if (code.size() != kProgrammeCodeWidth || !allDigits(code) || typical.fieldIndex(QStringLiteral("Ktpk")) < 0 ||
        typical.fieldIndex(QStringLiteral("Kfk")) < 0)
        return {};
    // The book keeps the typical code as text ("0150"); a row written without its zero still counts.
    const QString wanted = SplitLocalProgramme(code).typical;
    for (int r = 0; r < typical.rowCount(); ++r)
        if (CodeAtWidth(typical.value(r, QStringLiteral("Ktpk")).toString(), kTypicalCodeWidth) == wanted)
            return typical.value(r, QStringLiteral("Kfk"));
    return {};
}
