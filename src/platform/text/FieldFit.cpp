#include "platform/text/FieldFit.h"

#include "platform/text/Words.h"

namespace text {

QString textTooLongMessage(const QString& text, qsizetype length, const QString& fieldName, int width,
                           const QString& table) {
    QString s = QStringLiteral("Текст «%1» (%2) не вміщується в поле %3 (C %4)")
                    .arg(text, counted(length, QStringLiteral("символ"), QStringLiteral("символи"),
                                       QStringLiteral("символів")),
                         fieldName, QString::number(width));
    if (!table.isEmpty())
        s += QStringLiteral(" таблиці %1").arg(table);
    return s + u'.';
}

}  // namespace text
