#include "estimates/KoshtFilesWork.h"

#include "estimates/TableMerge.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/text/Printable.h"
#include "schema/Templates.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <cmath>
#include <unordered_map>

namespace est::files {

namespace {

QStringList makeAmounts() {
    QStringList out{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS")};
    for (int i = 1; i <= 4; ++i)
        out << QStringLiteral("S10%1").arg(i);
    out << QStringLiteral("SUTVD");
    for (int i = 1; i <= 3; ++i)
        out << QStringLiteral("S20%1").arg(i);
    out << QStringLiteral("SUTVI") << QStringLiteral("SUTVR");
    for (int i = 1; i <= 12; ++i)
        out << QStringLiteral("SUTV%1").arg(i);
    return out;
}

// Kinds of column as the import compares them: the year table's and the file's must agree.
enum class Kind { Character, Numeric, Date, Other };

Kind kindOfField(char type) {
    switch (type) {
    case 'C': return Kind::Character;
    case 'N':
    case 'F': return Kind::Numeric;
    case 'D': return Kind::Date;
    default: return Kind::Other;
    }
}

Kind kindOfColumn(const QString& type) {
    if (type == u"TEXT")
        return Kind::Character;
    if (type == u"INTEGER" || type == u"REAL")
        return Kind::Numeric;
    if (type == u"DATE")
        return Kind::Date;
    return Kind::Other;
}

// A whole number as qint64; false for a fraction or anything that is no number.
bool wholeNumber(const QVariant& v, qint64* out) {
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        *out = v.toLongLong();
        return true;
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9e15)
            return false;
        *out = qint64(d);
        return true;
    }
    return false;
}

qint64 keyPart(const QVariant& v) {
    qint64 n = 0;
    return v.isNull() || !wholeNumber(v, &n) ? 0 : n;
}

// A merge key: its numbers (unused places 0) and its text.
struct Key {
    std::array<qint64, 8> codes{};
    QString text;
    bool operator==(const Key& o) const { return codes == o.codes && text == o.text; }
};
struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        size_t h = 1469598103934665603ull;
        for (qint64 part : k.codes)
            h = (h ^ size_t(part)) * 1099511628211ull;
        return h ^ size_t(qHash(k.text));
    }
};

// A field's type as the user reads it: "(N 17.2)", "(C 20)".
QString typeShown(const dbf::Field& f) {
    if (f.type == 'N' || f.type == 'F')
        return QStringLiteral("(%1 %2.%3)").arg(QChar::fromLatin1(f.type)).arg(f.length).arg(f.decimals);
    return QStringLiteral("(%1 %2)").arg(QChar::fromLatin1(f.type)).arg(f.length);
}
QString fieldShown(const dbf::Field& f) { return f.name + u' ' + typeShown(f); }

const dbf::Field* fieldNamed(const QVector<dbf::Field>& fields, const QString& name) {
    for (const dbf::Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// How the fields of a file differ from those of `tableName` (the same comparison as
// dbf::DbfFile::columnsDiffer), in the user's words.
QString layoutDifference(const QVector<dbf::Field>& file, const QVector<dbf::Field>& wanted, const QString& tableName) {
    QStringList out;
    for (const dbf::Field& w : wanted) {
        const dbf::Field* f = fieldNamed(file, w.name);
        if (!f)
            out << QStringLiteral("немає поля %1").arg(fieldShown(w));
        else if (f->type != w.type || f->length != w.length || f->decimals != w.decimals)
            out << QStringLiteral("поле %1, а має бути %2").arg(fieldShown(*f), typeShown(w));
    }
    for (const dbf::Field& f : file)
        if (!fieldNamed(wanted, f.name))
            out << QStringLiteral("зайве поле %1").arg(fieldShown(f));
    if (out.isEmpty())  // a name the file gives twice
        out << QStringLiteral("%1 полів, а має бути %2").arg(file.size()).arg(wanted.size());
    // A file of another table differs in most of its fields: the first few tell the user enough.
    constexpr int kShown = 5;
    QString listed = out.mid(0, kShown).join(QStringLiteral("; "));
    if (out.size() > kShown)
        listed += QStringLiteral(" та ще %1").arg(out.size() - kShown);
    return QStringLiteral("Поля файлу не такі, як у таблиці %1: %2.").arg(tableName, listed);
}

}  // namespace

QString keyText(const QVariant& v) {
    QString s = v.isNull() ? QString() : v.toString();
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

FilesError::FilesError(const QString& technical, const QString& user)
    : std::runtime_error(technical.toStdString()), m_user(user) {}

void copyTableFile(const QString& from, const QString& to) {
    try {
        ::files::copyFile(from, to);
        // A file is said to be made only when it reads back where it was put.
        dbf::requireReadsWhole(::files::resolve(to));
    } catch (const ::files::FileError& e) {
        if (e.isWriteFailure())
            throw;  // its text names the target and says why (a full disk)
        // The copy says which side failed: the source that cannot be read, or the target.
        const bool source = e.message().startsWith(QStringLiteral("Cannot open"));
        throw FilesError(e.message(),
                         source ? QStringLiteral("Неможливо відкрити файл %1").arg(QDir::toNativeSeparators(from))
                                : QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(to)));
    }
}

void makeTableFile(const QString& templatePath, const QString& target, const std::function<void(const QString&)>& fill) {
    if (!::files::exists(templatePath))
        throw FilesError(QStringLiteral("Cannot open file %1").arg(templatePath),
                         QStringLiteral("Неможливо відкрити файл %1").arg(QDir::toNativeSeparators(templatePath)));
    // Made only from a template that reads whole with every column of its layout, and in place
    // only once it reads back.
    schema::makeFromTemplateFor(templatePath, target, fill);
}

const QStringList& amountColumns() {
    static const QStringList columns = makeAmounts();
    return columns;
}

const QStringList& yearColumns() {
    static const QStringList columns =
        QStringList{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"), QStringLiteral("KPOL"),
                    QStringLiteral("UZL"),    QStringLiteral("VZL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                    QStringLiteral("KEKV"),   QStringLiteral("SK")} +
        amountColumns();
    return columns;
}

const QStringList& keyColumns() {
    static const QStringList columns{QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                                     QStringLiteral("KEKV"), QStringLiteral("UZL"), QStringLiteral("SK")};
    return columns;
}

RowKinds rowKinds(int kind) {
    switch (kind) {
    case 1: return {10, 11, 12};
    case 2: return {20, 22, 23};
    case 3: return {21, 24, 25};
    default: return {};
    }
}

QString exportSumCheck(sql::Connection& data, const QString& yearTable, int kind) {
    const RowKinds k = rowKinds(kind);
    // One pass over the table: every KVK that has a row of any of the three kinds is a group, and
    // a side without rows sums to NULL, which counts 0.
    sql::Query q(data, QStringLiteral("SELECT KVK,\n"
                                      "  sum(CASE WHEN SK = :a THEN SUTVG END),\n"
                                      "  sum(CASE WHEN SK = :a THEN SUTVSG END),\n"
                                      "  sum(CASE WHEN SK = :g THEN SUTVR END),\n"
                                      "  sum(CASE WHEN SK = :s THEN SUTVR END)\n"
                                      "FROM %1\nWHERE SK IN (:a, :g, :s)\nGROUP BY KVK")
                           .arg(sql::Connection::tableName(yearTable)));
    q.bind(QStringLiteral("a"), k.annual);
    q.bind(QStringLiteral("g"), k.general);
    q.bind(QStringLiteral("s"), k.special);
    q.exec();
    const auto money = [&q](int r, int c) {
        const QVariant v = q.value(r, c);
        return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
    };
    bool general = false, special = false;
    for (int r = 0; r < q.rowCount(); ++r) {
        general = general || money(r, 1) != money(r, 3);
        special = special || money(r, 2) != money(r, 4);
    }
    const QString differ = QStringLiteral("\rне відповідають сумам помісячного плану!");
    QString text;
    if (general)
        text += QStringLiteral("\rСуми річного кошторису загального фонду") + differ;
    if (special)
        text += QStringLiteral("\rСуми річного кошторису спеціального фонду") + differ;
    return text;
}

void writeYearFile(sql::Connection& data, const QString& dataDir, const QString& yearTable, const QString& target,
                   const QVariant& kpol) {
    // Filled under a work name beside the target, which takes its place only when whole: a failure
    // leaves the earlier file of that name as it was, or none.
    makeTableFile(QDir(dataDir).filePath(QStringLiteral("Zzdb.Dbf")), QDir(dataDir).filePath(target),
                  [&](const QString& work) {
        const QString columns = yearColumns().join(QStringLiteral(", "));
        QString text = QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3")
                           .arg(sql::Connection::fileTableName(QFileInfo(work).fileName()), columns,
                                sql::Connection::tableName(yearTable));
        if (kpol.isValid())
            text += QStringLiteral("\nWHERE KPOL = :paKpol");
        sql::Query q(data, text);
        if (kpol.isValid())
            q.bind(QStringLiteral("paKpol"), kpol);
        q.exec();
    });
}

ImportCheckError::ImportCheckError(const QString& why, const QString& reason)
    : std::runtime_error(why.toStdString()), m_reason(reason) {}

QString importFailureText(const std::exception& e, const QString& own) {
    if (text::isWriteFailure(e))
        return text::userMessageOf(e);
    QString reason;
    if (const auto* check = dynamic_cast<const ImportCheckError*>(&e)) {
        reason = check->reason();
    } else {
        reason = text::userMessageOf(e);
        if (reason == text::internalFaultText())
            reason.clear();  // nothing the user could act on: the import's words alone
    }
    return reason.isEmpty() ? own : own + QStringLiteral("\r") + reason;
}

void logImportFailure(const QString& file, const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Import of %1 failed: %2").arg(QDir::toNativeSeparators(file), QString::fromUtf8(e.what()));
}

int CheckedRows::changedTextCount() const { return std::accumulate(changedTexts.cbegin(), changedTexts.cend(), 0); }

QString changedTextsLine(int count) {
    if (count <= 0)
        return QString();
    return QStringLiteral("Текстових значень, у яких недруковані символи замінено пропусками або вилучено: %1.")
        .arg(count);
}

CheckedRows readCheckedFile(const QString& folder, const QString& name, const QString& yearTablePath) {
    return readCheckedFile(folder, name, yearTablePath, yearColumns());
}

CheckedRows readCheckedFile(const QString& folder, const QString& name, const QString& yearTablePath,
                            const QStringList& columns) {
    const QString path = QDir(folder).filePath(name);
    // The year table's own fields are the measure: the file must fit what will be written there.
    QVector<dbf::Field> target;
    QVector<dbf::Field> layout;
    try {
        dbf::DbfFile year(yearTablePath, dbf::DbfFile::ReadOnly);
        layout = year.fields();
        for (const QString& c : columns) {
            const int i = year.fieldIndex(c);
            if (i < 0)
                throw ImportCheckError(QStringLiteral("the year table %1 has no column %2").arg(yearTablePath, c),
                                       QStringLiteral("У таблиці %1 немає поля %2.").arg(yearTablePath, c));
            target << year.fields().at(i);
        }
    } catch (const dbf::DbfError& e) {
        throw ImportCheckError(e.message(), e.userMessage());
    }

    // A connection that cannot write, on the file's own folder: the file is read where it lies
    // and nothing here can change it.
    CheckedRows out;
    try {
        // A file of another table that merely holds these columns (a change file offered to the
        // estimates) would merge its amounts into rows they do not belong to: the file must have
        // exactly the layout of the table it goes into.
        {
            const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
            const QString differ = dbf::DbfFile::columnsDiffer(file.fields(), layout);
            if (!differ.isEmpty())
                throw ImportCheckError(
                    QStringLiteral("%1: not the layout of %2: %3").arg(path, QFileInfo(yearTablePath).fileName(), differ),
                    layoutDifference(file.fields(), layout, QFileInfo(yearTablePath).fileName()));
        }
        // Read as a file from outside: only whole, every value readable, text in its own code page.
        sql::Connection files(folder, sql::Connection::Chosen);
        sql::Query q(files,
                     QStringLiteral("SELECT rowid AS MIR_REC, *\nFROM %1").arg(sql::Connection::fileTableName(name)));
        q.exec();
        QVector<int> at;
        for (int c = 0; c < columns.size(); ++c) {
            const int i = q.columnIndex(columns[c]);
            if (i < 0)
                throw ImportCheckError(QStringLiteral("%1: no column %2").arg(path, columns[c]),
                                       QStringLiteral("У файлі немає поля %1.").arg(columns[c]));
            const Kind want = kindOfField(target[c].type);
            if (kindOfColumn(q.column(i).type) != want)
                throw ImportCheckError(QStringLiteral("%1: column %2 is %3, not of the year table's type")
                                           .arg(path, columns[c], q.column(i).type),
                                       QStringLiteral("Поле %1 файлу має інший тип, ніж у таблиці %2.")
                                           .arg(columns[c], QFileInfo(yearTablePath).fileName()));
            at << i;
        }

        QByteArray buffer;
        out.rows.reserve(q.rowCount());
        for (int r = 0; r < q.rowCount(); ++r) {
            const qint64 rec = q.value(r, 0).toLongLong();
            QVariantList row;
            row.reserve(columns.size());
            int changed = 0;
            for (int c = 0; c < columns.size(); ++c) {
                QVariant v = q.value(r, at[c]);
                const dbf::Field& field = target[c];
                // Text from a file keeps to the rule of text typed into a field: a control byte
                // would be stored, shown and written on into the next exchange file and workbook
                // as a character nobody sees.
                if (kindOfField(field.type) == Kind::Character && v.typeId() == QMetaType::QString) {
                    const QString read = v.toString();
                    const QString fit = text::blankUnprintableCp1251(read);
                    if (fit != read) {
                        ++changed;
                        v = fit;
                    }
                }
                // `reason` finishes the user's sentence about the value.
                const auto bad = [&](const char* why, const QString& reason) {
                    return ImportCheckError(QStringLiteral("%1: record %2, column %3: %4")
                                                .arg(path)
                                                .arg(rec)
                                                .arg(columns[c], QLatin1String(why)),
                                            QStringLiteral("Значення «%1» поля %2 у записі %3 %4")
                                                .arg(v.toString().trimmed(), columns[c])
                                                .arg(rec)
                                                .arg(reason));
                };
                if (v.isNull()) {  // a blank field: the strict read refuses a value that does not read
                    row << v;
                    continue;
                }
                if (kindOfField(field.type) == Kind::Numeric && field.decimals == 0) {
                    qint64 whole = 0;
                    if (!wholeNumber(v, &whole))
                        throw bad("not a whole number", QStringLiteral("не є цілим числом."));
                    v = whole;
                }
                // An amount is taken as it stands or not at all: the encoder would round it.
                if (!dbf::DbfFile::fitsDecimals(field, v))
                    throw bad("has more decimals than the year table's field",
                              QStringLiteral("має більше десяткових знаків, ніж поле таблиці %1 (%2).")
                                  .arg(QFileInfo(yearTablePath).fileName())
                                  .arg(field.decimals));
                // The data layer's own encoder says whether the value fits the field: it refuses
                // a value too long, never cuts one.
                buffer.resize(field.length);
                try {
                    dbf::DbfFile::encode(field, v, buffer.data(), yearTablePath);
                } catch (const dbf::DbfError&) {
                    throw bad("does not fit the year table's field",
                              QStringLiteral("не вміщується в поле %1 таблиці %2.")
                                  .arg(fieldShown(field), QFileInfo(yearTablePath).fileName()));
                }
                row << v;
            }
            out.rows << row;
            if (changed > 0 || !out.changedTexts.isEmpty()) {
                out.changedTexts.resize(r);  // a 0 for each row before the first one changed
                out.changedTexts << changed;
            }
        }
    } catch (const ImportCheckError&) {
        throw;
    } catch (const std::exception& e) {
        // The data layer refused the file (garbage, a broken header, no such file) and says why.
        const QString reason = text::userMessageOf(e);
        throw ImportCheckError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())),
                               reason == text::internalFaultText() ? QString() : reason);
    }
    return out;
}

int mergeKeyedRows(sql::Connection& data, const QString& tableFile, const QStringList& columns,
                   const QStringList& amounts, const MergeKey& key, const CheckedRows& file,
                   const MergeProgress& progress) {
    const QString table = sql::Connection::fileTableName(tableFile);
    const QStringList& codes = key.numbers;
    const bool hasText = !key.text.isEmpty();
    if (codes.size() > int(std::tuple_size<decltype(Key::codes)>::value))
        throw std::logic_error("a merge key of more numbers than it holds");
    QVector<int> codeAt;
    for (const QString& k : codes)
        codeAt << int(columns.indexOf(k));
    const int textAt = hasText ? int(columns.indexOf(key.text)) : -1;
    const int kvkAt = int(columns.indexOf(QStringLiteral("KVK")));
    const auto keyOf = [&](const QVariantList& row) {
        Key k;
        for (int i = 0; i < codes.size(); ++i)
            k.codes[size_t(i)] = key.number(row[codeAt[i]]);
        if (hasText)
            k.text = keyText(row[textAt]);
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
        const QString select = hasText ? QStringLiteral("rowid, %1, ").arg(key.text) : QStringLiteral("rowid, ");
        sql::Query q(data, QStringLiteral("SELECT %1%2\nFROM %3\nWHERE KVK <> 0")
                               .arg(select, parts.join(QStringLiteral(", ")), table));
        q.exec();
        const int firstCode = hasText ? 2 : 1;
        live.reserve(size_t(q.rowCount()));
        for (int r = 0; r < q.rowCount(); ++r) {
            Key k;
            if (hasText)
                k.text = keyText(q.value(r, 1));
            for (int i = 0; i < codes.size(); ++i)
                k.codes[size_t(i)] = key.number(q.value(r, i + firstCode));
            live[k] << q.value(r, 0).toLongLong();
        }
    }
    // A key the file holds more than once: the row appended for its first occurrence is live for
    // the next one, as it would be to a look-up, so its record number is kept.
    std::unordered_map<Key, int, KeyHash> inFile;
    inFile.reserve(size_t(file.rows.size()));
    for (const QVariantList& row : file.rows)
        ++inFile[keyOf(row)];

    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    sql::Query insert(data, QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    QStringList sets, guard;
    for (const QString& c : amounts)
        sets << QStringLiteral("%1 = :%1").arg(c);
    for (const QString& k : codes)
        guard << QStringLiteral("IFNULL(%1, 0) = :k%1").arg(k);
    if (hasText)
        guard << QStringLiteral("IFNULL(%1, '') = :k%1").arg(key.text);
    sql::Query update(data, QStringLiteral("UPDATE %1 SET %2\nWHERE rowid = :rec AND KVK <> 0 AND %3")
                                .arg(table, sets.join(QStringLiteral(", ")), guard.join(QStringLiteral(" AND "))));
    const int firstAmount = int(columns.size() - amounts.size());

    // One transaction keeps the table's writer open across the statements instead of opening and
    // closing it for each row. The data layer has no undo: a failure part way leaves the rows
    // written so far in this file.
    const int total = int(file.rows.size());
    data.exec(QStringLiteral("BEGIN"));
    int counted = 0;
    try {
        for (const QVariantList& row : file.rows) {
            const Key k = keyOf(row);
            const auto found = live.find(k);
            if (found == live.end() || found->second.isEmpty()) {
                for (int c = 0; c < columns.size(); ++c)
                    insert.bind(columns[c], row[c]);
                insert.exec();
                if (inFile[k] > 1 && key.number(row[kvkAt]) != 0)
                    live[k] << insert.lastInsertRecord();
            } else {
                for (int c = firstAmount; c < columns.size(); ++c)
                    update.bind(columns[c], row[c]);
                for (int i = 0; i < codes.size(); ++i)
                    update.bind(QStringLiteral("k") + codes[i], k.codes[size_t(i)]);
                if (hasText)
                    update.bind(QStringLiteral("k") + key.text, k.text);
                for (qint64 rec : found->second) {
                    update.bind(QStringLiteral("rec"), rec);
                    update.exec();
                    if (update.rowsAffected() != 1)
                        throw std::runtime_error(QStringLiteral("%1: record %2 no longer holds its key")
                                                     .arg(tableFile)
                                                     .arg(rec)
                                                     .toStdString());
                }
            }
            ++counted;
            if (progress)
                progress(counted, total);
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

int mergeRows(const QString& dataDir, const QString& yearTable, const QString& backup, const CheckedRows& file,
              const MergeProgress& progress) {
    return mergeWhole(dataDir, yearTable, backup, yearColumns(), amountColumns(),
                      {keyColumns(), QString(), &keyPart}, file, progress);
}

}  // namespace est::files
