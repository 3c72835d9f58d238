#pragma once
// The caption every amount field of the estimate tables stands under in the workbooks handed over,
// and the check that each caption of a written workbook heads the column of its own field.

#include "platform/workbook/Workbook.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace wbcaption {

// Caption -> field, as the entry windows and the prints name the columns.
inline QHash<QString, QString> amountFields() {
    QHash<QString, QString> f{{QStringLiteral("Загальний фонд"), QStringLiteral("SUTVG")},
                              {QStringLiteral("Спеціальний фонд"), QStringLiteral("SUTVSG")},
                              {QStringLiteral("Плата за послуги"), QStringLiteral("SUTVS")},
                              {QStringLiteral("Інші джерела власних надходжень"), QStringLiteral("SUTVD")},
                              {QStringLiteral("Інші надходження"), QStringLiteral("SUTVI")},
                              {QStringLiteral("Разом за рік"), QStringLiteral("SUTVR")}};
    for (int k = 1; k <= 4; ++k)
        f.insert(QStringLiteral("2501%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), QStringLiteral("S10%1").arg(k));
    for (int k = 1; k <= 3; ++k)
        f.insert(QStringLiteral("2502%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), QStringLiteral("S20%1").arg(k));
    const QStringList months{"Січень", "Лютий", "Березень", "Квітень", "Травень", "Червень",
                             "Липень", "Серпень", "Вересень", "Жовтень", "Листопад", "Грудень"};
    for (int m = 0; m < 12; ++m)
        f.insert(months[m], QStringLiteral("SUTV%1").arg(m + 1));
    return f;
}

// Every amount field with a value of its own (1, 2, 3, …), so that a column shows whose it is.
inline QVariantMap distinctAmounts() {
    QVariantMap row;
    QStringList fields{"SUTVG", "SUTVSG", "SUTVS", "S101", "S102", "S103", "S104", "SUTVD",
                       "S201",  "S202",   "S203",  "SUTVI", "SUTVR"};
    for (int m = 1; m <= 12; ++m)
        fields << QStringLiteral("SUTV%1").arg(m);
    for (int i = 0; i < fields.size(); ++i)
        row.insert(fields[i], double(i + 1));
    return row;
}

// Each amount caption in row `captionRow` stands over the value of its own field in `dataRow`;
// every field of `values` is found under its caption.
inline void expectCaptionsOverTheirFields(const wb::Workbook& book, int sheet, int captionRow, int dataRow,
                                          const QVariantMap& values) {
    const QHash<QString, QString> fields = amountFields();
    QStringList seen;
    for (int col = 1; col <= 60; ++col) {
        const QString caption = book.cellText(sheet, captionRow, col).trimmed();
        const auto it = fields.constFind(caption);
        if (it == fields.cend())
            continue;
        seen << it.value();
        EXPECT_EQ(book.cellValue(sheet, dataRow, col).toDouble(), values.value(it.value()).toDouble())
            << "column " << col << " \"" << caption.toStdString() << "\" should hold " << it.value().toStdString();
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_TRUE(seen.contains(it.key())) << it.key().toStdString() << " has no column under its caption";
}

}  // namespace wbcaption
