#pragma once
// What the builders of the consolidated and of the individual registers of changes share: the
// amount columns, statements on the data folder, the certificate picker, the roll-up work table
// fill and the failure guards.

#include "changes/ZmReports.h"
#include "estimates/GroupSums.h"
#include "estimates/KoshtReportData.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <string>

namespace sql {
class Query;
}

namespace chg {

class ChangesWriter;

namespace work {

// The twelve annual amount stems (SUTVG .. SUTVI) and the thirteen plan stems (SUTVR, SUTV1 ..).
const QStringList& annualStems();
const QStringList& planStems();
// The identity columns of a line (BUDGETR .. SKR), and the change-table columns they come from.
const QStringList& lineIdentity();
const QStringList& rowIdentity();
QStringList withSuffix(const QStringList& names, const QString& suffix);

// A file of the data folder.
QString dataPath(const QString& name);
// Binds the parameters that the statement names.
void bindAll(sql::Query& q, const QString& statement, const QVariantMap& params);
// A statement on the data folder with these parameters, run; the rows it returns.
QVector<QVariantList> run(const QString& statement, const QVariantMap& params);

// The largest of two values as SQL's MAX takes it: NULL gives way, numbers by value, texts by
// their characters, dates by day.
inline QVariant larger(const QVariant& a, const QVariant& b) { return est::sqlLarger(a, b, true); }

// An amount summed in kopecks, so that adding group sums gives what one SUM over the rows gives;
// NULL while nothing was added.
using Sum = est::KopeckSum;

// The classification the roll-ups follow.
enum class Scheme { State, Programme, Functional };
Scheme schemeOf(const QString& vidB);

// The rows a build reports, and where its code list comes from.
struct Build {
    QString source;         // SQL name of the table read
    QString reported;       // condition of the reported rows
    QString firstLevel;     // condition of the rows the upper level of codes comes from
    QVariantMap params;     // the conditions' parameters
    bool annual = true;
    ChosenCertificate entry;
    Scheme scheme = Scheme::State;
    // The individual register: subtotals carry the largest codes of their rows (no fixed
    // treasury body -2), no subtotal by economic code, no budget total, and the change rows take
    // the chosen entry's NR, NOM and DAT.
    bool individual = false;
};

// KpkTmp.Dbf, then the lines of ZminrTmp.Dbf (annual) or ZminmTmp.Dbf (plan).
void fill(const Build& b);

// The statement listing the certificate entries (NR, NOM, DAT, SK) of a table under a condition.
QString entriesStatement(const QString& table, const QString& where);
// Offers the entries of a statement (none without one) to the user; empty when none was chosen.
// Sets settings().DialogConfirmed.
ChosenCertificate pick(const QString& statement, const QVariantMap& params);

void requireKind(int kind);

// Runs a builder's body; every failure becomes the builder's own.
template <typename F>
auto guardedBuild(const char* builder, F&& body) {
    try {
        return body();
    } catch (const est::ReportDataError&) {
        throw;
    } catch (const std::exception& e) {
        throw est::ReportDataError(std::string(builder) + ": " + e.what());
    }
}

// A failed build leaves its work tables half filled: the message window goes, the failure reaches
// the standard error box through the action's guard, and no preview follows.
void hideMessageWindow();
template <typename F>
void closingOnFailure(F&& body) {
    try {
        body();
    } catch (...) {
        hideMessageWindow();
        throw;
    }
}

}  // namespace work
}  // namespace chg
