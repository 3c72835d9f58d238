#include "changes/ZminFilesWork.h"

#include "data/clDm.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <QDir>

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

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

// Text as the data layer compares it: trailing blanks do not count.
QString keyText(const QVariant& v) {
    QString s = v.isNull() ? QString() : v.toString();
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

qint64 keyNumber(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(d) : 0;
}

// KPOL, KPK, KFK, KEKV, UZL, SK, NR as numbers, NOM as text.
struct Key {
    std::array<qint64, 7> codes{};
    QString nom;
    bool operator==(const Key& o) const { return codes == o.codes && nom == o.nom; }
};
struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        size_t h = 1469598103934665603ull;
        for (qint64 part : k.codes)
            h = (h ^ size_t(part)) * 1099511628211ull;
        return h ^ size_t(qHash(k.nom));
    }
};

const QStringList& numericKey() {
    static const QStringList columns{QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                                     QStringLiteral("KEKV"), QStringLiteral("UZL"), QStringLiteral("SK"),
                                     QStringLiteral("NR")};
    return columns;
}

void copyTemplate(const QString& dataDir, const QString& target) {
    est::files::copyTableFile(::files::resolve(QDir(dataDir).filePath(kTemplate)), QDir(dataDir).filePath(target));
}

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

void writeCertificates(sql::Connection& data, const QString& dataDir, const QString& changeTable,
                       const QString& target, const QStringList& numbers) {
    copyTemplate(dataDir, target);
    if (numbers.isEmpty())
        return;
    QStringList params;
    for (int i = 0; i < numbers.size(); ++i)
        params << QStringLiteral(":n%1").arg(i);
    const QString columns = changeColumns().join(QStringLiteral(", "));
    sql::Query q(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3\nWHERE NOM IN (%4)")
                           .arg(sql::Connection::tableName(target), columns, sql::Connection::tableName(changeTable),
                                params.join(QStringLiteral(", "))));
    for (int i = 0; i < numbers.size(); ++i)
        q.bind(QStringLiteral("n%1").arg(i), numbers[i]);
    q.exec();
}

void writeUnit(sql::Connection& data, const QString& dataDir, const QString& changeTable, const QString& target,
               qint64 kpol) {
    copyTemplate(dataDir, target);
    const QString columns = changeColumns().join(QStringLiteral(", "));
    sql::Query q(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3\nWHERE KPOL = :paKpol")
                           .arg(sql::Connection::tableName(target), columns, sql::Connection::tableName(changeTable)));
    q.bind(QStringLiteral("paKpol"), kpol);
    q.exec();
}

void loadCertificates(MemTable& marks, sql::Connection& connection, const QString& name, bool fileTable) {
    const QString table = fileTable ? sql::Connection::fileTableName(name) : sql::Connection::tableName(name);
    Tdm::load(marks, connection,
              QStringLiteral("SELECT DISTINCT 0 AS Op, NR AS Nr, NOM AS Nom, DAT AS Dat\nFROM %1").arg(table));
}

QStringList takeMarked(MemTable& marks) {
    QStringList numbers;
    const int op = marks.field(QStringLiteral("Op"));
    const int nom = marks.field(QStringLiteral("Nom"));
    for (int r = 0; r < marks.rowCount(); ++r) {
        if (keyNumber(marks.value(r, op)) != 4)
            continue;
        numbers << keyText(marks.value(r, nom));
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
    for (const QString& n : numbers)
        wanted.insert(keyText(n));
    est::files::CheckedRows out;
    for (const QVariantList& row : rows.rows)
        if (wanted.contains(keyText(row[nomAt])))
            out.rows << row;
    return out;
}

void fillScratch(sql::Connection& data, const QString& dataDir, const QString& scratch,
                 const est::files::CheckedRows& rows) {
    copyTemplate(dataDir, scratch);
    const QStringList& columns = changeColumns();
    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    sql::Query insert(data, QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                                .arg(sql::Connection::tableName(scratch), columns.join(QStringLiteral(", ")),
                                     params.join(QStringLiteral(", "))));
    data.exec(QStringLiteral("BEGIN"));
    try {
        for (const QVariantList& row : rows.rows) {
            for (int c = 0; c < columns.size(); ++c)
                insert.bind(columns[c], row[c]);
            insert.exec();
        }
    } catch (...) {
        try {
            data.exec(QStringLiteral("ROLLBACK"));
        } catch (const std::exception&) {
        }
        throw;
    }
    data.exec(QStringLiteral("COMMIT"));
}

int mergeChanges(sql::Connection& data, const QString& changeTable, const est::files::CheckedRows& rows) {
    const QString table = sql::Connection::tableName(changeTable);
    const QStringList& columns = changeColumns();
    const QStringList& codes = numericKey();
    QVector<int> codeAt;
    for (const QString& k : codes)
        codeAt << int(columns.indexOf(k));
    const int nomAt = int(columns.indexOf(QStringLiteral("NOM")));
    const int kvkAt = int(columns.indexOf(QStringLiteral("KVK")));
    const auto keyOf = [&](const QVariantList& row) {
        Key k;
        for (int i = 0; i < codes.size(); ++i)
            k.codes[size_t(i)] = keyNumber(row[codeAt[i]]);
        k.nom = keyText(row[nomAt]);
        return k;
    };

    // The live keys with their record numbers, read once: the data layer scans a large table for
    // each equality look-up and drops what it built at every write, so a look-up per file row
    // would read the whole table again each time.
    std::unordered_map<Key, QVector<qint64>, KeyHash> live;
    {
        QStringList parts;
        for (const QString& k : codes)
            parts << QStringLiteral("IFNULL(%1, 0)").arg(k);
        sql::Query q(data, QStringLiteral("SELECT rowid, NOM, %1\nFROM %2\nWHERE KVK <> 0")
                               .arg(parts.join(QStringLiteral(", ")), table));
        q.exec();
        live.reserve(size_t(q.rowCount()));
        for (int r = 0; r < q.rowCount(); ++r) {
            Key k;
            k.nom = keyText(q.value(r, 1));
            for (int i = 0; i < codes.size(); ++i)
                k.codes[size_t(i)] = keyNumber(q.value(r, i + 2));
            live[k] << q.value(r, 0).toLongLong();
        }
    }
    // A key the file holds more than once: the row appended for its first occurrence is live for
    // the next one, as it would be to a look-up, so its record number is kept.
    std::unordered_map<Key, int, KeyHash> inFile;
    inFile.reserve(size_t(rows.rows.size()));
    for (const QVariantList& row : rows.rows)
        ++inFile[keyOf(row)];

    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    sql::Query insert(data, QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    QStringList sets, guard;
    for (const QString& c : amountColumns())
        sets << QStringLiteral("%1 = :%1").arg(c);
    for (const QString& k : codes)
        guard << QStringLiteral("IFNULL(%1, 0) = :k%1").arg(k);
    guard << QStringLiteral("IFNULL(NOM, '') = :kNOM");
    sql::Query update(data, QStringLiteral("UPDATE %1 SET %2\nWHERE rowid = :rec AND KVK <> 0 AND %3")
                                .arg(table, sets.join(QStringLiteral(", ")), guard.join(QStringLiteral(" AND "))));
    const int firstAmount = int(columns.size() - amountColumns().size());

    // One transaction keeps the table's writer open across the statements. The data layer has no
    // undo: a failure part way leaves the rows written so far, and the backup is the way back.
    data.exec(QStringLiteral("BEGIN"));
    int counted = 0;
    try {
        for (const QVariantList& row : rows.rows) {
            const Key k = keyOf(row);
            const auto found = live.find(k);
            if (found == live.end() || found->second.isEmpty()) {
                for (int c = 0; c < columns.size(); ++c)
                    insert.bind(columns[c], row[c]);
                insert.exec();
                if (inFile[k] > 1 && keyNumber(row[kvkAt]) != 0)
                    live[k] << insert.lastInsertRecord();
            } else {
                for (int c = firstAmount; c < columns.size(); ++c)
                    update.bind(columns[c], row[c]);
                for (int i = 0; i < codes.size(); ++i)
                    update.bind(QStringLiteral("k") + codes[i], k.codes[size_t(i)]);
                update.bind(QStringLiteral("kNOM"), k.nom);
                for (qint64 rec : found->second) {
                    update.bind(QStringLiteral("rec"), rec);
                    update.exec();
                    if (update.rowsAffected() != 1)
                        throw std::runtime_error(QStringLiteral("%1: record %2 no longer holds its key")
                                                     .arg(changeTable)
                                                     .arg(rec)
                                                     .toStdString());
                }
            }
            ++counted;
        }
    } catch (...) {
        try {
            data.exec(QStringLiteral("ROLLBACK"));
        } catch (const std::exception&) {
        }
        throw;
    }
    data.exec(QStringLiteral("COMMIT"));
    return counted;
}

}  // namespace chg::files
