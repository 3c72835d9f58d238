#include "platform/text/CodeText.h"

namespace text {

QString codeText(const QString& code, int width) {
    const QString digits = code.trimmed();
    if (digits.isEmpty())
        return digits;
    bool zero = true;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return code;
        zero = zero && c == u'0';
    }
    if (zero)
        return QStringLiteral("0");
    if (digits.size() >= width)
        return digits;
    return QString(width - digits.size(), u'0') + digits;
}

QString codeText(const QVariant& code, int width) {
    if (!code.isValid() || code.isNull())
        return {};
    switch (code.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A numeric column read back through SQL: the code is its whole part.
        return codeText(QString::number(qint64(code.toDouble())), width);
    default:
        return codeText(code.toString(), width);
    }
}

}  // namespace text
