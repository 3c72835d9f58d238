#include "platform/text/FieldFit.h"

namespace text {

QString textTooLongMessage(const QString& text, qsizetype length, const QString& fieldName, int width,
                           const QString& table) {
    QString s = QStringLiteral("Текст «%1» (%2 символів) не вміщується в поле %3 (C %4)")
                    .arg(text)
                    .arg(length)
                    .arg(fieldName)
                    .arg(width);
    if (!table.isEmpty())
        s += QStringLiteral(" таблиці %1").arg(table);
    return s + u'.';
}

}  // namespace text
