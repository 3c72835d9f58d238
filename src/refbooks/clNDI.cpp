#include "refbooks/clNDI.h"

#include "data/CodeDisplay.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Codec.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ToolBars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <optional>

const QString TfrmNDI::kFilter =
    QStringLiteral("Файли DBase (.dbf)|BNK.dbf;KLSTT.dbf;Pklvid.dbf;TPklvkmb.dbf;Bnp.dbf;Uzl.dbf|Файли Binary (.dat)|*.dat");
const QString TfrmNDI::kLoadError = QStringLiteral("Неможливо загрузити файл\r помилкова структура або відсутні дрйвера");

TfrmNDI::TfrmNDI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNDI"));
    setWindowTitle(QStringLiteral("Поновлення довідників"));
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral(" Довідники"), this);
    layout->addWidget(Panel1);

    auto* toolBar = ToolBars::make(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButton2 = new QToolButton(toolBar);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setText(QStringLiteral("Файли DBF"));
    ToolButton2->setToolTip(QStringLiteral("Відкрити файл довідника"));
    auto* menu = new QMenu(ToolButton2);
    menu->addAction(QStringLiteral("Файли DBF"), this, [this] { bookGuarded([this] { Action1Execute(); }); });
    ToolButton2->setMenu(menu);
    ToolButton2->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolButton2, &QToolButton::clicked, this, [this] { bookGuarded([this] { Action1Execute(); }); });
    ToolButton3 = new QToolButton(toolBar);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton3->setText(QStringLiteral("Запис"));
    ToolButton3->setToolTip(QStringLiteral("Запис файла до бази довідників"));
    connect(ToolButton3, &QToolButton::clicked, this, [this] { bookGuarded([this] { Action4Execute(); }); });
    ToolButton8 = new QToolButton(toolBar);
    ToolButton8->setObjectName(QStringLiteral("ToolButton8"));
    ToolButton8->setText(QStringLiteral("Вихід"));
    connect(ToolButton8, &QToolButton::clicked, this, [this] { Action3Execute(); });
    toolBar->addWidget(ToolButton2);
    toolBar->addWidget(ToolButton3);
    toolBar->addWidget(ToolButton8);
    layout->addWidget(toolBar);

    dxDBGrid1 = new DataGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setTable(&dxMemNDI);
    layout->addWidget(dxDBGrid1, 1);
    resize(720, 480);
}

TfrmNDI::~TfrmNDI() { dxDBGrid1->setTable(nullptr); }

QVector<TfrmNDI::MappedColumn> TfrmNDI::mapColumns(const QStringList& fieldNames) {
    struct Rule {
        const char* field;
        const char* slot;
        const char* caption;
        int width;
    };
    static const Rule rules[] = {
        {"MFO", "dxDBGridMaskColumn1", "МФО", 0},       {"KEKV", "dxDBGridMaskColumn1", "КЕКВ", 0},
        {"KPK", "dxDBGridMaskColumn1", "Код пр.", 0},   {"NOMG", "dxDBGridMaskColumn1", "Номер гр.", 0},
        {"NAZ", "dxDBGridMaskColumn2", "Назва", 245},   {"NAMEK", "dxDBGridMaskColumn2", "Коротка назва", 245},
        {"KFK", "dxDBGridMaskColumn2", "Код функ.", 60}, {"NOM", "dxDBGridMaskColumn2", "Номер", 60},
        {"NCKS", "dxDBGridColumn2", "NCKS", 0},         {"NA", "dxDBGridColumn2", "Повна назва", 0},
        {"NAMEP", "dxDBGridColumn2", "Повна назва", 0}, {"NAP", "dxDBGridColumn2", "Назва", 0},
        {"PRIM", "dxDBGridColumn3", "Примітка", 0},
    };
    static const char* slots[] = {"dxDBGridMaskColumn1", "dxDBGridMaskColumn2", "dxDBGridColumn2", "dxDBGridColumn3"};
    QVector<MappedColumn> bySlot(4);
    // In the file's order: where two fields map to one column, the later one stays.
    for (const QString& name : fieldNames)
        for (const Rule& r : rules)
            if (name.compare(QLatin1String(r.field), Qt::CaseInsensitive) == 0) {
                const int slot = int(std::find_if(std::begin(slots), std::end(slots),
                                                  [&](const char* s) { return qstrcmp(s, r.slot) == 0; }) -
                                     std::begin(slots));
                bySlot[slot] = {QString::fromLatin1(r.slot), name, QString::fromUtf8(r.caption), r.width};
            }
    QVector<MappedColumn> out{{QStringLiteral("dxDBGridColumn1"), QStringLiteral("RecId"), QStringLiteral("Номер з/п"), 0}};
    // The codes of a book show whatever the columns above leave out (the treasury bodies' UZL and
    // VZL, a typical programme's KTPK and KFK, which its name replaced), so that the rows can be
    // checked by their codes before the book goes in: beside the code column, in the file's order.
    static const Rule codes[] = {
        {"KTPK", "", "Код тип. пр.", 0}, {"KPK", "", "Код пр.", 0}, {"KFK", "", "Код функ.", 0},
        {"KEKV", "", "КЕКВ", 0},         {"MFO", "", "МФО", 0},     {"UZL", "", "УЗЛ", 0},
        {"VZL", "", "ВЗЛ", 0},           {"KVK", "", "КВК", 0},     {"KPOL", "", "КПОЛ", 0},
    };
    for (const QString& name : fieldNames) {
        if (!bySlot[0].field.isEmpty() && bySlot[0].field.compare(name, Qt::CaseInsensitive) == 0) {
            out << bySlot[0];
            continue;
        }
        const bool shown = std::any_of(bySlot.begin(), bySlot.end(), [&](const MappedColumn& c) {
            return c.field.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (shown)
            continue;
        for (const Rule& r : codes)
            if (name.compare(QLatin1String(r.field), Qt::CaseInsensitive) == 0)
                out << MappedColumn{QStringLiteral("codeColumn"), name, QString::fromUtf8(r.caption), 0};
    }
    for (int slot = 1; slot < bySlot.size(); ++slot)
        if (!bySlot[slot].field.isEmpty())
            out << bySlot[slot];
    return out;
}

void TfrmNDI::Action1Execute() {
    const QString path = ia::ui().openFileName(QString(), QStringLiteral("a:"), kFilter);
    if (path.isEmpty())
        return;  // cancelled: the book shown stays
    loadFile(path);
}

bool TfrmNDI::loadFile(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    const qsizetype cut = p.lastIndexOf(u'/');
    m_name = p.mid(cut + 1).left(255);
    m_folder = p.left(cut + 1);
    m_loaded = false;
    ia::ui().showMessageWindow(QStringLiteral("Підготовка до роботи ..."));
    dxMemNDI.setFields({});
    m_mapped.clear();
    dxDBGrid1->setColumns({});
    try {
        if (!m_name.isEmpty()) {
            const QString table = sql::Connection::fileTableName(m_name);
            ia::ui().addMessageLine(QStringLiteral("Встановлення зв\"язку з базою даних ") + m_folder +
                                    QStringLiteral(" ..."));
            // A file from outside: a book is read only whole, every value readable.
            sql::Connection qrNDI(m_folder.isEmpty() ? QStringLiteral(".") : m_folder, sql::Connection::Chosen);
            sql::Query q(qrNDI, QStringLiteral("SELECT *\nFROM\n\n") + table);
            q.exec();
            // RecId first, then the file's columns as the query gives them.
            QVector<MemField> fields{{QStringLiteral("RecId"), MemField::Integer}};
            QStringList names;
            for (int c = 0; c < q.columnCount(); ++c) {
                const sql::Column& col = q.column(c);
                // Every column keeps the width the file gives it, so no cell takes more.
                MemField f{col.name, MemField::Text, col.width};
                if (col.type == u"INTEGER" || (col.type == u"REAL" && col.decimals == 0))
                    f = {col.name, MemField::Integer, col.width};
                else if (col.type == u"REAL")
                    f = {col.name, MemField::Money, col.width, col.decimals};
                else if (col.type == u"DATE")
                    f = {col.name, MemField::Date};
                fields << f;
                names << col.name;
            }
            ia::ui().addMessageLine(QStringLiteral("Завантаження довідника ") + m_name + QStringLiteral(" ..."));
            MemTable loaded;
            loaded.setFields(fields);
            for (int r = 0; r < q.rowCount(); ++r) {
                QVariantList values{r + 1};
                values << q.rows()[r];
                loaded.appendRow(values);
            }
            dxMemNDI.setFields(fields);
            for (int r = 0; r < loaded.rowCount(); ++r) {
                QVariantList values;
                for (int c = 0; c < fields.size(); ++c)
                    values << loaded.value(r, c);
                dxMemNDI.appendRow(values);
            }
            dxMemNDI.first();
            m_mapped = mapColumns(names);
            QVector<GridColumn> columns;
            for (const MappedColumn& m : m_mapped) {
                GridColumn c;
                c.field = m.field;
                c.caption = m.caption;
                c.width = m.width > 0 ? m.width : 100;
                const MemField& f = dxMemNDI.fields()[dxMemNDI.field(m.field)];
                c.kind = f.type == MemField::Integer ? GridColumn::Integer
                         : f.type == MemField::Money ? GridColumn::Money
                         : f.type == MemField::Date  ? GridColumn::Date
                                                     : GridColumn::Text;
                if (c.kind == GridColumn::Integer)
                    c.codeWidth = codeWidthOf(m.field);
                columns << c;
            }
            dxDBGrid1->setColumns(columns);
            fitWindowToGrid(this, dxDBGrid1);  // a book of many columns opens wide enough for them
            m_loaded = true;
        }
    } catch (const std::exception& e) {
        dxMemNDI.setFields({});
        m_mapped.clear();
        ia::ui().hideMessageWindow();  // never left standing over the window
        // The window's own words, then the file and what is wrong with it.
        const QString why = sql::failureReason(e);
        ia::ui().message(why.isEmpty() ? kLoadError : kLoadError + QStringLiteral("\r\n") + why);
        return false;
    }
    ia::ui().hideMessageWindow();
    return m_loaded;
}

void TfrmNDI::Action4Execute() {
    if (m_name.isEmpty() || !m_loaded)
        return;
    const QString source = m_folder + m_name;
    // A file that would not go in is refused before the user is asked to put it in.
    const QVector<dbf::Field> wanted = checkBook(source, dm->ndiDir());
    if (!ia::ui().warningYesNo(QStringLiteral("Ви бажаєте внести файл \r") + source +
                               QStringLiteral(" до бази довідників?")))
        return;
    const QString kept = installCheckedBook(source, dm->ndiDir(), wanted);
    // The new edition is in force at once: the checks and pickers read the caches, not the file.
    dm->reloadBook(m_name);
    ia::ui().message(QStringLiteral("Файл ") + source + QStringLiteral(" записано в базу довідників!") +
                     (kept.isEmpty() ? QString() : QStringLiteral("\r\n") + kept));
}

namespace {

[[noreturn]] void refuse(const QString& source, const QString& what, const QString& why) {
    throw dbf::DbfError(dbf::Fault::Layout, source, what,
                        QStringLiteral("Файл %1 не внесено до бази довідників: %2.").arg(QDir::toNativeSeparators(source), why));
}

bool hasLiveRecord(const dbf::DbfFile& file) {
    for (qint64 i = 0; i < file.recordCount(); ++i)
        if (!file.isDeleted(i))
            return true;
    return false;
}

bool dosText(const dbf::DbfFile& file) {
    return dbf::codePageOf(file.header().language, dbf::CodePage::Windows) == dbf::CodePage::Dos;
}

// A book the medium brings in DOS text (byte 29) would be read as the Windows text every book of
// NDI is: each letter another one. `bytes` (a whole table file) get their text in the books' own
// code page and a header that says so; a letter Windows text lacks refuses the book rather than
// become another. Deleted records are read by nobody: a letter they lack becomes '?'.
QByteArray inBooksCodePage(const QString& source, QByteArray bytes) {
    const dbf::Header h = dbf::parseHeader(bytes, bytes.size(), source);
    const qint64 whole = std::min<qint64>(h.storedCount, (bytes.size() - h.headerLength) / h.recordLength);
    for (qint64 r = 0; r < whole; ++r) {
        char* record = bytes.data() + h.headerLength + r * h.recordLength;
        const bool deleted = dbf::DbfFile::isDeletedRecord(record);
        for (const dbf::Field& field : h.fields) {
            if (field.type != 'C')
                continue;
            for (int i = 0; i < field.length; ++i) {
                char& b = record[field.offset + i];
                const QChar ch = text::cp866Char(quint8(b));
                const int to = text::cp1251Byte(ch);
                if (to < 0 && !deleted)
                    refuse(source,
                           QStringLiteral("record %1, field %2: U+%3 has no Windows byte")
                               .arg(r + 1)
                               .arg(field.name)
                               .arg(ch.unicode(), 4, 16, QLatin1Char('0')),
                           QStringLiteral("у його тексті в кодуванні DOS є символ «%1» (запис %2, поле %3), якого "
                                          "немає в кодуванні Windows, у якому програма читає довідники")
                               .arg(ch)
                               .arg(r + 1)
                               .arg(field.name));
                b = char(to < 0 ? '?' : to);
            }
        }
    }
    bytes[29] = char(schema::kLanguage);
    return bytes;
}

QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw dbf::DbfError(dbf::Fault::CannotRead, path, QStringLiteral("cannot open"),
                            QStringLiteral("Неможливо прочитати файл %1.").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

// The book's new file beside `target`: the source's bytes, their text put in the books' code page
// when byte 29 says DOS. Returns its path.
QString writeNewBook(const QString& source, const QString& target) {
    if (!dosText(dbf::DbfFile(source, dbf::DbfFile::ReadOnly))) {
        const QString temp = files::tempPathBeside(target);
        try {
            files::copyFile(source, temp);
        } catch (const std::exception& e) {
            files::deleteFile(temp);
            // The user knows the book, not the hidden work file beside it.
            throw files::workFileError(e, temp, target);
        }
        return temp;
    }
    const QString temp = files::writeBeside(target, inBooksCodePage(source, readWhole(source)));
    if (temp.isEmpty()) {
        const int e = errno;
        throw dbf::DbfError(dbf::Fault::CannotWrite, target, QStringLiteral("cannot write the converted book"),
                            files::cannotCreateText(target, e));
    }
    return temp;
}

}  // namespace

QVector<dbf::Field> TfrmNDI::checkBook(const QString& source, const QString& ndiDir) {
    const QString name = QFileInfo(source).fileName();
    const QString target = files::resolve(QDir(ndiDir).filePath(name));
    // The book it replaces sets the measure; a book not yet installed is measured by the layout the
    // program knows for it. A file of a name that is no book goes in as it is.
    // An installed book that does not read is measured by the program's own description too, so
    // that a sound edition can take its place.
    QVector<dbf::Field> wanted;
    const schema::TableDef* def = schema::findTable(name);
    const QVector<dbf::Field> described = def && def->where == schema::Location::Ndi ? def->fields : QVector<dbf::Field>();
    if (files::exists(target) && dbf::unreadableText(target).isEmpty())
        wanted = dbf::DbfFile(target, dbf::DbfFile::ReadOnly).fields();
    else
        wanted = described;
    const dbf::DbfFile file(source, dbf::DbfFile::ReadOnly);
    file.requireWhole();
    // A book of other columns would be unreadable to the windows that use it.
    if (const QString differ = wanted.isEmpty() ? QString() : dbf::DbfFile::columnsDiffer(file.fields(), wanted);
        !differ.isEmpty())
        refuse(source, QStringLiteral("not the book's columns: %1").arg(differ),
               QStringLiteral("його поля (назви, типи, довжини) не ті, що в довіднику %1").arg(name));
    // A file without rows would leave the windows a book to choose nothing from.
    if (!hasLiveRecord(file))
        refuse(source, QStringLiteral("no live records"),
               QStringLiteral("у ньому немає жодного запису, і довідник %1 став би порожнім").arg(name));
    if (dosText(file))
        inBooksCodePage(source, readWhole(source));
    return wanted;
}

QString TfrmNDI::installBook(const QString& source, const QString& ndiDir) {
    return installCheckedBook(source, ndiDir, checkBook(source, ndiDir));
}

QString TfrmNDI::installCheckedBook(const QString& source, const QString& ndiDir, const QVector<dbf::Field>& wanted) {
    const QString target = files::resolve(QDir(ndiDir).filePath(QFileInfo(source).fileName()));
    const bool installed = files::exists(target);
    QDir().mkpath(ndiDir);
    // Another copy of the program may be adding a row to that book: the lock keeps the append
    // either before the replacement or in the new file, never in the file being replaced. The new
    // book is written beside the old one, checked again as written, and renamed into place, so a
    // failure at any point leaves the old book; the old one stays beside it as the way back.
    // The book is replaced whole: nothing of the old file is told of, whatever its state.
    std::optional<dbf::TableLock> lock;
    if (installed)
        lock.emplace(target, dbf::TableLock::Whole);
    const QString temp = writeNewBook(source, target);
    QString kept;
    try {
        const dbf::DbfFile copy(temp, dbf::DbfFile::ReadOnly);
        copy.requireWhole();
        if (!hasLiveRecord(copy) ||
            (!wanted.isEmpty() && !dbf::DbfFile::columnsDiffer(copy.fields(), wanted).isEmpty()))
            refuse(source, QStringLiteral("the file changed while it was installed"),
                   QStringLiteral("файл змінився під час запису"));
        // The old book is the way back, unless it does not read: then its backup keeps what it
        // holds and the old file is kept beside the book as found.
        if (installed)
            kept = dbf::backUpBeforeReplacement(
                target, QDir(QFileInfo(target).absolutePath()).filePath(QFileInfo(target).completeBaseName() +
                                                                         QStringLiteral(".bak")));
        files::replaceFile(temp, target);
    } catch (const std::exception& e) {
        files::deleteFile(temp);
        throw files::workFileError(e, temp, target);
    }
    return kept;
}

void TfrmNDI::Action3Execute() {
    dxDBGrid1->cancelEdit();
    if (dxMemNDI.state() != MemTable::State::Browse)
        dxMemNDI.cancel();
    reject();
}

void ShowNDI() {
    TfrmNDI frmNDI;
    ia::ui().runModal(&frmNDI);
}
