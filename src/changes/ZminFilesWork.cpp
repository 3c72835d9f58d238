#include "changes/ZminFilesWork.h"

#include "data/clDm.h"
#include "estimates/TableMerge.h"
#include "platform/dbf/TableReplacement.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Printable.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace chg::files {

namespace {

const QString kTemplate = QStringLiteral("Zmin.Dbf");

QStringList makeChangeColumns() {
    QStringList out;
    const schema::TableDef* def = schema::findTable(kTemplate);
    if (!def)
        throw std::logic_error("the schema registry has no Zmin.Dbf");
    for (const auto& f : def->fields)
        out << f.name;
    return out;
}

qint64 keyNumber(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(d) : 0;
}

// The merge key: KPOL, KPK, KFK, KEKV, UZL, SK, NR as numbers, then NOM as text.
const QStringList& numericKey() {
    static const QStringList columns{QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                                     QStringLiteral("KEKV"), QStringLiteral("UZL"), QStringLiteral("SK"),
                                     QStringLiteral("NR")};
    return columns;
}

QString templatePath(const QString& dataDir) { return QDir(dataDir).filePath(kTemplate); }

}  // namespace

const QStringList& changeColumns() {
    static const QStringList columns = makeChangeColumns();
    return columns;
}

const QStringList& amountColumns() { return est::files::amountColumns(); }

const QStringList& keyColumns() {
    static const QStringList columns{QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                                     QStringLiteral("KEKV"), QStringLiteral("UZL"), QStringLiteral("SK"),
                                     QStringLiteral("NOM"),  QStringLiteral("NR")};
    return columns;
}

ExchangeNames exchangeNames(const RegisterProfile& profile) {
    return {profile.exportPrefix, profile.importScratch, profile.exportNotLoaded, profile.exportFormed};
}

QString workFileName(const RegisterProfile& profile, int kind, const QDate& date) {
    const QString table = changeTable(profile, kind, date);
    if (table.isEmpty())
        return QString();
    // The table's name past its stem: the kind letter, "_", the year digits and ".dbf".
    return exchangeNames(profile).workPrefix + table.mid(profile.changeStem.size());
}

// Both writers fill a work file beside `target`, which takes its place only when whole: a failure
// leaves the earlier file of that name as it was, or none.
void writeCertificates(sql::Connection& data, const QString& dataDir, const QString& changeTable,
                       const QString& target, const QStringList& numbers) {
    est::files::makeTableFile(templatePath(dataDir), QDir(dataDir).filePath(target), [&](const QString& work) {
        const QString name = QFileInfo(work).fileName();
        if (numbers.isEmpty())
            return;
        QStringList params;
        for (int i = 0; i < numbers.size(); ++i)
            params << QStringLiteral(":n%1").arg(i);
        const QString columns = changeColumns().join(QStringLiteral(", "));
        sql::Query q(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3\nWHERE NOM IN (%4)")
                               .arg(sql::Connection::fileTableName(name), columns,
                                    sql::Connection::tableName(changeTable), params.join(QStringLiteral(", "))));
        for (int i = 0; i < numbers.size(); ++i)
            q.bind(QStringLiteral("n%1").arg(i), numbers[i]);
        q.exec();
    });
}

void writeUnit(sql::Connection& data, const QString& dataDir, const QString& changeTable, const QString& target,
               qint64 kpol) {
    est::files::makeTableFile(templatePath(dataDir), QDir(dataDir).filePath(target), [&](const QString& work) {
        const QString name = QFileInfo(work).fileName();
        const QString columns = changeColumns().join(QStringLiteral(", "));
        sql::Query q(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3\nWHERE KPOL = :paKpol")
                               .arg(sql::Connection::fileTableName(name), columns,
                                    sql::Connection::tableName(changeTable)));
        q.bind(QStringLiteral("paKpol"), kpol);
        q.exec();
    });
}

void loadCertificates(MemTable& marks, sql::Connection& connection, const QString& name, bool fileTable) {
    const QString table = fileTable ? sql::Connection::fileTableName(name) : sql::Connection::tableName(name);
    Tdm::load(marks, connection,
              QStringLiteral("SELECT DISTINCT 0 AS Op, NR AS Nr, NOM AS Nom, DAT AS Dat\nFROM %1").arg(table));
    if (!fileTable)
        return;
    // A file's certificate numbers are shown as its rows will be stored (readChangeFile).
    const int nom = marks.field(QStringLiteral("Nom"));
    for (int r = 0; r < marks.rowCount(); ++r) {
        const QVariant v = marks.value(r, nom);
        if (v.typeId() == QMetaType::QString && text::hasUnprintableCp1251(v.toString()))
            marks.setValue(r, nom, text::blankUnprintableCp1251(v.toString()));
    }
}

QStringList takeMarked(MemTable& marks) {
    QStringList numbers;
    const int op = marks.field(QStringLiteral("Op"));
    const int nom = marks.field(QStringLiteral("Nom"));
    for (int r = 0; r < marks.rowCount(); ++r) {
        if (keyNumber(marks.value(r, op)) != 4)
            continue;
        numbers << est::files::keyText(marks.value(r, nom));
        marks.setValue(r, op, 0);
    }
    return numbers;
}

est::files::CheckedRows readChangeFile(const QString& folder, const QString& name, const QString& changeTablePath) {
    return est::files::readCheckedFile(folder, name, changeTablePath, changeColumns());
}

est::files::CheckedRows rowsOfCertificates(const est::files::CheckedRows& rows, const QStringList& numbers) {
    const int nomAt = int(changeColumns().indexOf(QStringLiteral("NOM")));
    QSet<QString> wanted;
    for (const QString& n : numbers)  // as the read gave the rows' numbers
        wanted.insert(est::files::keyText(text::blankUnprintableCp1251(n)));
    est::files::CheckedRows out;
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        const QVariantList& row = rows.rows[i];
        if (!wanted.contains(est::files::keyText(row[nomAt])))
            continue;
        out.rows << row;
        // What the read changed in the rows taken, for the merge's closing message.
        if (!rows.changedTexts.isEmpty())
            out.changedTexts << rows.changedTexts.value(i);
    }
    return out;
}

void fillScratch(const QString& dataDir, const QString& scratch, const est::files::CheckedRows& rows) {
    const QString target = ::files::resolve(QDir(dataDir).filePath(scratch));
    const QString folder = QFileInfo(target).path();
    // The scratch table is written without a lock (it is no table anyone keeps), so only the work
    // files of fills whose process has ended are leftovers.
    dbf::removeStaleCopies(folder, QFileInfo(target).fileName(), true);
    // Filled under a hidden name beside the scratch table, which no picker lists, and renamed onto
    // it when whole.
    schema::requireTemplateFor(templatePath(dataDir));
    ::files::writeWhole(target, [&](const QString& work) {
        dbf::copyToNewFile(::files::resolve(templatePath(dataDir)), work);
        const QStringList& columns = changeColumns();
        QStringList params;
        for (const QString& c : columns)
            params << u':' + c;
        // A connection of the fill's own: its table of the work file goes with it, every writer
        // closed before the rename.
        sql::Connection connection(folder);
        sql::Query insert(connection, QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                                          .arg(sql::Connection::fileTableName(QFileInfo(work).fileName()),
                                               columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        connection.exec(QStringLiteral("BEGIN"));
        for (const QVariantList& row : rows.rows) {
            for (int c = 0; c < columns.size(); ++c)
                insert.bind(columns[c], row[c]);
            insert.exec();
        }
        connection.exec(QStringLiteral("COMMIT"));
    });
}

int mergeChanges(const QString& dataDir, const QString& changeTable, const QString& backup,
                 const est::files::CheckedRows& rows, const est::files::MergeProgress& progress) {
    return est::files::mergeWhole(dataDir, changeTable, backup, changeColumns(), amountColumns(),
                                  {numericKey(), QStringLiteral("NOM"), &keyNumber}, rows, progress);
}

}  // namespace chg::files
