#include "app/Maintenance.h"

#include "app/EntryPoints.h"
#include "app/clClear.h"
#include "app/clMainForm.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/TableReplacement.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "schema/Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

QString pathIn(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// The message window of one operation: its first line opens the window, the others are added.
class MessageLines {
public:
    void put(const QString& line) {
        if (m_open) {
            AddMessageLine(line);
            return;
        }
        ShowMessageWindow(line);
        m_open = true;
    }
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

QString quotedColumn(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The columns of the fill, in the work table's stored order, each taken from the table's column of
// the same name. A work table made from an older template can miss a column of the table; filling
// it would drop that column's data without a word, so it is refused. A column only the template
// has stays blank.
QString fillColumns(const dbf::DbfFile& source, const dbf::DbfFile& target, const QString& table,
                    const QString& templPath) {
    for (const dbf::Field& f : source.fields()) {
        if (target.fieldIndex(f.name) < 0)
            throw dbf::DbfError(dbf::Fault::Layout, templPath,
                                QStringLiteral("the template has no field %1 of %2").arg(f.name, table),
                                QStringLiteral("У шаблоні %1 немає поля %2 таблиці %3, тож її не стиснуто.")
                                    .arg(templPath, f.name, table));
    }
    QStringList columns;
    for (const dbf::Field& f : target.fields()) {
        if (source.fieldIndex(f.name) >= 0)
            columns << quotedColumn(f.name);
    }
    return columns.join(QStringLiteral(", "));
}

// The live records of `source` appended to `target` as they stand. Only for two files of one
// layout: every column then goes to the column of its name unchanged, and the records need no
// decoding and encoding, which would make the fill of a big table many times slower than its copy.
void copyLiveRecords(const dbf::DbfFile& source, dbf::DbfFile& target) {
    const qint64 length = source.recordLength();
    const qint64 block = std::max<qint64>(1, (qint64(1) << 20) / length);
    QByteArray read(block * length, Qt::Uninitialized);
    QByteArray live(block * length, Qt::Uninitialized);
    for (qint64 first = 0; first < source.recordCount(); first += block) {
        const qint64 n = source.readRaw(first, block, read.data());
        qint64 kept = 0;
        for (qint64 i = 0; i < n; ++i) {
            const char* record = read.constData() + i * length;
            if (dbf::DbfFile::isDeletedRecord(record))
                continue;
            std::memcpy(live.data() + kept * length, record, size_t(length));
            ++kept;
        }
        if (kept > 0)
            target.appendRaw(live.constData(), kept);
        if (n < block)
            break;
    }
    target.finish();
}

struct Compaction {
    QString line;
    QString table, templ, work;
};

QString yearTable(const QString& stem, const QString& gg) { return stem + gg + QStringLiteral(".dbf"); }

// The copies of one archive command: each table is copied only when it reads whole, under its
// lock (dbf::copyTableUnderLock); one that does not, or that cannot be copied, is left out with
// the reason and its earlier archive copy stays as it was, while the others are still copied.
class ArchiveCopies {
public:
    void copy(const QString& table, const QString& copy, const QString& shown) {
        QString why;
        try {
            why = dbf::copyTableUnderLock(table, copy);
        } catch (const std::exception& e) {
            why = text::userMessageOf(e);
        }
        if (why.isEmpty())
            m_saved << shown;
        else
            m_leftOut << why;
    }
    bool allSaved() const { return m_leftOut.isEmpty(); }
    const QStringList& saved() const { return m_saved; }
    // The tables left out, each with why; to follow the first line of the box.
    QString leftOutText() const {
        return QStringLiteral("\r\nНе збережено:\r\n") + m_leftOut.join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\nЇхні копії, збережені в архіві раніше, залишено без змін.");
    }

private:
    QStringList m_saved, m_leftOut;
};

// What the compactions of one command had to say of the backups they did not replace (a table
// that did not read): told after the command's success message, in its box, or, when there is
// none, in a box of its own at the end.
class KeptBackups {
public:
    void add(const QString& text) {
        if (!text.isEmpty())
            m_texts << text;
    }
    void tellAfter(const QString& success) {
        ia::ui().message(QStringList(QStringList{success} + m_texts).join(QStringLiteral("\r\n")));
        m_texts.clear();
    }
    void tellRest() {
        if (!m_texts.isEmpty())
            ia::ui().message(m_texts.join(QStringLiteral("\r\n")));
        m_texts.clear();
    }

private:
    QStringList m_texts;
};

const QString kIndividual = QStringLiteral("інд.");

}  // namespace

bool runGroup(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        ia::ui().message(text::userMessageOf(e));
    } catch (...) {
        ia::ui().message(QStringLiteral("Unknown error"));
    }
    return false;
}

QString bakName(const QString& table) {
    const qsizetype dot = table.lastIndexOf(u'.');
    return (dot < 0 ? table : table.left(dot)) + QStringLiteral(".Bak");
}

QString yearDigits(const QDate& date) { return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')).mid(2, 2); }

QString dayFolderName(const QDate& date) {
    // Qt counts from Monday = 1 to Sunday = 7; the folders count from Sunday = 1.
    return QString::number(date.dayOfWeek() % 7 + 1);
}

QString compactTable(sql::Connection& connection, const QString& table, const QString& templ, const QString& work,
                     const QString& where) {
    const QString folder = connection.folder();
    const QString workPath = pathIn(folder, work);
    const QString sourcePath = files::resolve(pathIn(folder, table));
    // No record may be added to the table from the first read of its records through the rename,
    // or it would go to the file being replaced; another compaction of it waits here too, so the
    // work table is this one's alone from its copy on. A table whose header disagrees with its file
    // is told of once, by the backup that refuses it (dbf::backUpBeforeReplacement), in the words the
    // archive and the clearing use: the lock keeps its word on it.
    const dbf::TableLock lock(sourcePath, dbf::TableLock::Whole);
    // What a killed compaction of the table left beside it. Every copy of the backup's name goes: the
    // backup is written only by the compaction and the clearing of this table, both under this lock
    // (a process number would not tell, since another computer may work on the folder). A copy of
    // the work table's name goes only when its process is gone here: that name is shared by the
    // compactions of several tables, which take other locks.
    const QString tableFolder = QFileInfo(sourcePath).path();
    dbf::removeStaleCopies(tableFolder, bakName(table));
    dbf::removeStaleCopies(tableFolder, work, true);
    // What a killed import left beside the table (its work copy) is as stale under this lock.
    dbf::TableReplacement::removeLeftovers(sourcePath);
    // The table is judged before it is held against its template, and the template against the
    // table's layout: each fault is named as the file that has it, and no column is lost.
    schema::requireKeepsColumns(sourcePath, pathIn(folder, templ));
    // A template that does not read is named as itself, not as the work table made from it.
    dbf::copyTemplate(pathIn(folder, templ), workPath);
    // A compaction that stops leaves no work table in the folder: it would be listed among the
    // tables and taken for one.
    struct WorkTable {
        QString path;
        bool placed = false;
        ~WorkTable() {
            if (!placed)
                files::deleteFile(path);
        }
    } made{workPath};

    // Deleted records are never read, so the work table gets the live rows only, in their order.
    const QString targetPath = files::resolve(workPath);
    QString columns;
    bool sameLayout = false;
    {
        const dbf::DbfFile source(sourcePath, dbf::DbfFile::ReadOnly);
        const dbf::DbfFile target(targetPath, dbf::DbfFile::ReadOnly);
        columns = fillColumns(source, target, table, files::resolve(pathIn(folder, templ)));
        sameLayout = source.signature() == target.signature();
    }
    if (where.isEmpty() && sameLayout) {
        const dbf::DbfFile source(sourcePath, dbf::DbfFile::ReadOnly);
        dbf::DbfFile target(targetPath, dbf::DbfFile::ReadWrite);
        copyLiveRecords(source, target);
    } else {
        QString text = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                           .arg(sql::Connection::tableName(work), columns, sql::Connection::tableName(table));
        if (!where.isEmpty())
            text += QStringLiteral(" WHERE ") + where;
        sql::Query(connection, text).exec();
    }

    // The backup is the way back: a table that does not read never takes its place, but is kept
    // beside itself as found.
    const QString kept = dbf::backUpBeforeReplacement(sourcePath, pathIn(folder, bakName(table)));
    // One rename: whoever looks finds the old table or the new one, never a part of either.
    files::replaceFile(files::resolve(workPath), pathIn(folder, table));
    made.placed = true;
    return kept;
}

void CompressDocuments(sql::Connection& data) {
    const Compaction jobs[] = {
        {QStringLiteral("Виконується стиснення бази розпоряджень!"), QStringLiteral("Order.dbf"),
         QStringLiteral("Zorder.Dbf"), QStringLiteral("OrderTmp.Dbf")},
        {QStringLiteral("Виконується стиснення бази розподілів!"), QStringLiteral("Vdd.dbf"), QStringLiteral("Zvdd.Dbf"),
         QStringLiteral("VddTmp.Dbf")},
        {QStringLiteral("Виконується стиснення бази юридичних зобов\"язань!"), QStringLiteral("URZB.dbf"),
         QStringLiteral("Zurzb1.Dbf"), QStringLiteral("UrzbTmp.Dbf")},
        {QStringLiteral("Виконується стиснення бази фінанс. зобов\"язань!"), QStringLiteral("FINZB.dbf"),
         QStringLiteral("Zfinzb.Dbf"), QStringLiteral("FinzbTmp.Dbf")},
        {QStringLiteral("Виконується стиснення бази платіжних документів!"), QStringLiteral("QV.dbf"),
         QStringLiteral("Zplat.Dbf"), QStringLiteral("QvTmp.Dbf")},
    };
    MessageLines lines;
    KeptBackups kept;
    bool allDone = true;
    const int count = int(std::size(jobs));
    for (int i = 0; i < count; ++i) {
        const Compaction& job = jobs[i];
        allDone &= runGroup([&] {
            lines.put(job.line);
            kept.add(compactTable(data, job.table, job.templ, job.work));
            if (i + 1 < count)
                return;
            // A failure of an earlier group has been shown; it must not be followed by a success.
            HideMessageWindow();
            if (allDone)
                kept.tellAfter(QStringLiteral("Базу документів стиснуто успішно !"));
        });
    }
    kept.tellRest();
}

void CompressBooks(sql::Connection& ndi, sql::Connection& data) {
    struct Book {
        sql::Connection* connection;
        Compaction job;
        QString where;
    };
    const Book books[] = {
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника рахунків(видат.)!"), QStringLiteral("Accounts.dbf"),
          QStringLiteral("ZAccount.dbf"), QStringLiteral("AccouTmp.Dbf")},
         {}},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника рахунків (розп.)!"), QStringLiteral("AccDistr.dbf"),
          QStringLiteral("ZAccount.dbf"), QStringLiteral("AccDiTmp.Dbf")},
         {}},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника рахунків(розп.)!"), QStringLiteral("AccDisKr.dbf"),
          QStringLiteral("ZAccDist.dbf"), QStringLiteral("AccouTmp.Dbf")},
         {}},
        // A row of the network whose state is blank is a live row: only state 3 is dropped.
        {&data,
         {QStringLiteral("Виконується стиснення довідника мережі(файл Fpo.dbf)!"), QStringLiteral("Fpo.dbf"),
          QStringLiteral("Zfpo.dbf"), QStringLiteral("FpoTmp.Dbf")},
         QStringLiteral("IFNULL(\"IPS\", 0) <> 3")},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника отримувачів!"), QStringLiteral("Otrim.dbf"),
          QStringLiteral("ZOtrim.dbf"), QStringLiteral("OtrimTmp.Dbf")},
         {}},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника фондів!"), QStringLiteral("Rsk.dbf"),
          QStringLiteral("ZRsk.dbf"), QStringLiteral("RskTmp.Dbf")},
         {}},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника бюджетів!"), QStringLiteral("Budget.dbf"),
          QStringLiteral("ZBudget.dbf"), QStringLiteral("BudgTmp.Dbf")},
         {}},
        {&ndi,
         {QStringLiteral("Виконується стиснення довідника призн. платежу!"), QStringLiteral("Bnp.dbf"),
          QStringLiteral("ZBnp.dbf"), QStringLiteral("BnpTmp.Dbf")},
         {}},
    };
    MessageLines lines;
    KeptBackups kept;
    bool anyRan = false;
    bool allDone = true;
    for (int i = 0; i < int(std::size(books)); ++i) {
        const Book& book = books[i];
        if (!files::exists(pathIn(book.connection->folder(), book.job.templ)))
            continue;
        anyRan = true;
        QString line = book.job.line;
        if (i == 1 && !lines.isOpen())
            line = QStringLiteral("Виконується стиснення довідника рахунків(розп.)!");
        allDone &= runGroup([&] {
            lines.put(line);
            kept.add(compactTable(*book.connection, book.job.table, book.job.templ, book.job.work, book.where));
        });
    }
    if (!anyRan)
        return;
    HideMessageWindow();
    if (allDone)
        kept.tellAfter(QStringLiteral("Базу довідників стиснуто успішно !"));
    kept.tellRest();
}

void CompressYearTables(sql::Connection& data) {
    const QString gg = yearDigits(today());
    struct Group {
        QString line;
        QStringList stems;
        QString templ, work;
        bool runs;
    };
    const Group groups[] = {
        {QStringLiteral("Виконується стиснення бази річного кошторису та помісячного плану!"),
         {QStringLiteral("Zvdb_"), QStringLiteral("Zkdb_"), QStringLiteral("Zpdb_")},
         QStringLiteral("Zzdb.Dbf"),
         QStringLiteral("ZdbTmp.Dbf"),
         true},
        {QStringLiteral("Виконується стиснення бази змін зведеного кошторису та помісячного плану за довідками Мінфіну!"),
         {QStringLiteral("Zminv_"), QStringLiteral("Zmink_"), QStringLiteral("Zminp_")},
         QStringLiteral("Zmin.Dbf"),
         QStringLiteral("ZminTmp.Dbf"),
         true},
        {QStringLiteral("Виконується стиснення бази змін зведеного кошторису та помісячного плану за довідками ГРК!"),
         {QStringLiteral("Zmglv_"), QStringLiteral("Zmglk_"), QStringLiteral("Zmglp_")},
         QStringLiteral("Zmin.Dbf"),
         QStringLiteral("ZminTmp.Dbf"),
         true},
        // The other receipts belong to the individual estimate only.
        {QStringLiteral("Виконується стиснення бази інших надходжень ( інші доходи, фінансування )!"),
         {QStringLiteral("Zvdbf_")},
         QStringLiteral("Zzdbf.Dbf"),
         QStringLiteral("ZdbfTmp.Dbf"),
         settings().Vrosp == kIndividual},
    };
    MessageLines lines;
    KeptBackups kept;
    bool allDone = true;
    for (const Group& group : groups) {
        allDone &= runGroup([&] {
            lines.put(group.line);
            if (!group.runs)
                return;
            for (const QString& stem : group.stems) {
                const QString table = yearTable(stem, gg);
                if (files::exists(pathIn(data.folder(), table)))
                    kept.add(compactTable(data, table, group.templ, group.work));
            }
        });
    }
    HideMessageWindow();
    if (allDone)
        kept.tellAfter(QStringLiteral("Базу кошторисів та помісячних планів стиснуто успішно !"));
    kept.tellRest();
}

void ArchiveDocuments(const QString& dataFolder) {
    const QString archive = files::resolve(pathIn(dataFolder, QStringLiteral("ARCHIVE")));
    CheckDirectory(archive, true);
    runGroup([&] {
        ArchiveCopies copies;
        for (const QString& name : {QStringLiteral("URZB.dbf"), QStringLiteral("FINZB.dbf"), QStringLiteral("QV.dbf"),
                                    QStringLiteral("VDD.dbf"), QStringLiteral("VDDARH.dbf"), QStringLiteral("ORDER.dbf")})
            // The paths as this system writes them.
            copies.copy(pathIn(dataFolder, name), pathIn(archive, name), QStringLiteral("ARCHIVE/") + name);
        if (copies.allSaved()) {
            ia::ui().message(QStringLiteral("Базу документів збережено в архів!\r\n") +
                             copies.saved().join(QStringLiteral(",\r\n")));
            return;
        }
        QString text = copies.saved().isEmpty()
                           ? QStringLiteral("Базу документів в архів не збережено!")
                           : QStringLiteral("Базу документів збережено в архів частково!\r\nЗбережено:\r\n") +
                                 copies.saved().join(QStringLiteral(",\r\n"));
        ia::ui().message(text + copies.leftOutText());
    });
}

void ArchiveYearTables(const QString& dataFolder) {
    runGroup([&] {
        const QDate day = today();
        const QString gg = yearDigits(day);
        const QString folder = QFileInfo(pathIn(dataFolder, dayFolderName(day))).absoluteFilePath();
        CheckDirectory(folder, true);
        ArchiveCopies copies;
        for (const char* stem : {"Zvdb_", "Zkdb_", "Zpdb_", "Zminv_", "Zmink_", "Zminp_", "Zmglv_", "Zmglk_", "Zmglp_"}) {
            const QString table = yearTable(QString::fromLatin1(stem), gg);
            const QString source = pathIn(dataFolder, table);
            if (files::exists(source))
                copies.copy(source, pathIn(folder, table), table);
        }
        const QString shown = QDir::toNativeSeparators(folder);
        if (copies.allSaved()) {
            ia::ui().message(QStringLiteral("Базу кошторисів та поміс.планів збережено в архів до каталогу %1 ").arg(shown));
            return;
        }
        QString text =
            copies.saved().isEmpty()
                ? QStringLiteral("Базу кошторисів та поміс.планів в архів до каталогу %1 не збережено!").arg(shown)
                : QStringLiteral("До каталогу %1 збережено в архів: %2.")
                      .arg(shown, copies.saved().join(QStringLiteral(", ")));
        ia::ui().message(text + copies.leftOutText());
    });
}

void ShowClear(const QString& dataFolder, QWidget* parent) {
    TfrmClear window(dataFolder, parent);
    ia::ui().runModal(&window);
}

namespace {

Tdm& dataModule() {
    if (!dm)
        throw std::runtime_error("the data module is not created");
    return *dm;
}

}  // namespace

void installMaintenance(MainEntryPoints& points) {
    points.CompressDocuments = [] { CompressDocuments(dataModule().data()); };
    points.CompressBooks = [] { CompressBooks(dataModule().ndi(), dataModule().data()); };
    points.ArchiveDocuments = [] { ArchiveDocuments(dataModule().data().folder()); };
    points.ShowClear = [] { ShowClear(dataModule().data().folder(), frmMainForm); };
    points.CompressYearTables = [] { CompressYearTables(dataModule().data()); };
    points.ArchiveYearTables = [] { ArchiveYearTables(dataModule().data().folder()); };
}
