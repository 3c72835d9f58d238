#pragma once
// What the three protocols of the estimate checks share: amounts read from their statements, the
// masks, the programme-code column by the budget's classification and the way a protocol opens.

#include "platform/memdata/MemTable.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace est::checkprint {

inline const QString kWholeMask = QStringLiteral("### ### ### ##0");
inline const QString kKopeckMask = QStringLiteral("0.00");

// An amount of a protocol statement: a column read as Currency or REAL, NULL as 0.
Currency money(const QVariant& value);

// The line amounts' mask: kopecks for a local budget, whole hryvnias otherwise.
QString lineMask();

// The programme-code column: "КФК" under ТКВМБ, "КПК" otherwise, and the column it shows.
bool byFunctionalCode();
QString programmeCaption();
QString programmeColumn();

// Runs `sqlText` on the data connection into `query`; false (with "Інформація відсутня !" shown)
// when it has no rows.
bool openQuery(MemTable& query, const QString& sqlText);

// The modal preview of a protocol.
void preview(const report::Document& document);

}  // namespace est::checkprint
