// The viewer of exchange files: the three pages reading a chosen file in place, the delete of
// exactly the chosen record, bad files, the data folder left alone, the prints, the print button,
// the help windows, and a file written the way the export writes it.

#include "documents/DocFixture.h"

#include "app/EntryPoints.h"
#include "exchange/Register.h"
#include "exchange/clImR_Docum.h"
#include "exchange/clImR_DocumHlp.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/DataGrid.h"
#include "schema/Schema.h"
#include "support/MenuClick.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using imr::Page;

const Page kPages[] = {Page::Legal, Page::Financial, Page::Orders};
const char* const kPageNames[] = {"legal", "financial", "orders"};
const char* const kLayouts[] = {"Zurzb1.Dbf", "Zfinzb.Dbf", "Zplat.Dbf"};
const char* const kFileNames[] = {"Fu0012315062009.dbf", "Ff0012315062009.dbf", "Fp0012305032009.dbf"};
const QString kAcc = QStringLiteral("35412000123456");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder with a digest of its bytes: what "nothing changed there" compares.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path),
                   QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256).toHex());
    }
    return out;
}

// Sets or clears the immutable attribute, which stops writes by root as well; false when the
// file system or the process cannot.
bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class ViewerTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        medium = dir.filePath("medium/" + kAcc);
        QDir().mkpath(medium);
    }
    void TearDown() override {
        for (const QString& path : immutable)
            setImmutable(path, false);
        DocTest::TearDown();
    }

    static QVariantMap order(const QString& nd, const QDate& da, const char* s, const QVariantMap& extra = {}) {
        QVariantMap r{{"OP", 0},      {"ND", nd},        {"DA", da},   {"NLSA", kAcc}, {"S", QString(s)},
                      {"KEKV", 2210}, {"S1", QString(s)}, {"KVK", 11}, {"KPOL", 123},  {"SK", 1},
                      {"POLUT", "ТОВ Одержувач"}, {"NAZ", "За товар"}, {"MFO", 820172}, {"NLSK", "26001234567890"}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }
    static QVariantMap commitment(int nree, int np, const QDate& dater, const char* s, const QVariantMap& extra = {}) {
        QVariantMap r{{"OP", 0},  {"NP", np},    {"DATER", dater}, {"RRAX", kAcc},        {"NREE", nree},
                      {"S", QString(s)}, {"KEKV", 2210}, {"KVK", 11}, {"KPOL", 123}, {"SK", 1},
                      {"NDOC", "Д-1"}, {"DATEDOC", dater}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }
    // A file of a page's exchange layout with these rows, in `folder`.
    QString writeFile(const QString& folder, const QString& name, const char* layout, const QList<QVariantMap>& rows) {
        const QString path = QDir(folder).filePath(name);
        schema::createTable(*schema::findTable(layout), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (const QVariantMap& r : rows)
            file.append(rowOf(layout, r));
        return path;
    }
    QString writePageFile(Page page, const QList<QVariantMap>& rows, const QString& name = QString()) {
        return writeFile(medium, name.isEmpty() ? QString(kFileNames[int(page)]) : name, kLayouts[int(page)], rows);
    }
    // Two rows of each page's kind: the page's usual content.
    static QList<QVariantMap> twoRows(Page page) {
        if (page == Page::Orders)
            return {order("         1", QDate(2009, 3, 5), "10.00"), order("         2", QDate(2009, 3, 5), "20.50")};
        return {commitment(1, 1, QDate(2009, 6, 15), "10.00"), commitment(2, 2, QDate(2009, 6, 15), "20.50")};
    }

    void open(TfrmImR_Docum& w, Page page, const QString& path) {
        w.setActivePage(page);
        w.PageControl1Change();
        ui.giveFileName(path);
        w.Action1Execute();
    }
    // What the file holds on disk, record by record: "*" for a deleted one, then OP and the key.
    static QStringList records(const QString& path, Page page) {
        const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
        QStringList out;
        for (qint64 i = 0; i < file.recordCount(); ++i) {
            const QVariantList v = file.readValues(i);
            QString line = file.isDeleted(i) ? "*" : " ";
            line += v[file.fieldIndex("OP")].toString();
            for (const QString& k : imr::deleteKey(page))
                line += "|" + v[file.fieldIndex(k)].toString().trimmed();
            out << line;
        }
        return out;
    }
    static QStringList states(Page page) {
        const MemTable& t = TfrmImR_Docum::pageSet(page);
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << QString::number(t.value(r, "OP").toLongLong());
        return out;
    }
    // Makes a file unwritable even for root; false (the test is skipped) where that cannot be done.
    bool protect(const QString& path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::geteuid() == 0 && setImmutable(path, true))
            immutable << path;
        QFile probe(path);
        return !probe.open(QIODevice::ReadWrite);
    }

    // The boxes of a delete that went through: its question alone.
    QList<Shown> askedOnly(Page page) const {
        return {{ia::BoxKind::Warning, QStringLiteral("Warning"), imr::deleteQuestion(page)}};
    }
    static QStringList amounts(Page page) {
        const MemTable& t = TfrmImR_Docum::pageSet(page);
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, "S").value<Currency>().toString();
        return out;
    }

    QString medium;
    QStringList immutable;
};

// --- the pure parts --------------------------------------------------------------------------------

TEST(ViewerTexts, DialogsQuestionsAndMessages) {
    EXPECT_EQ(imr::kDialogTitle, "Документи в файлі DBF на ГМД");
    EXPECT_EQ(imr::dialogFilter(Page::Legal), "Файл бази даних (*.dbf)|fu*.dbf;f???u.dbf");
    EXPECT_EQ(imr::dialogFilter(Page::Financial), "Файл бази даних (*.dbf)|ff*.dbf;f???f.dbf");
    EXPECT_EQ(imr::dialogFilter(Page::Orders), "Файл бази даних (*.dbf)|Fp*.dbf;fplat.dbf");
    EXPECT_EQ(imr::deleteQuestion(Page::Legal), "Ви бажаєте вилучити запис\r\n з бази юридичних зобов\"язань?");
    EXPECT_EQ(imr::deleteQuestion(Page::Financial), "Ви бажаєте вилучити запис\r\n з бази фінансових зобов\"язань?");
    EXPECT_EQ(imr::deleteQuestion(Page::Orders), "Ви бажаєте вилучити запис\r\n з бази платіжних документів?");
    EXPECT_EQ(imr::kLoadError, "Неможливо загрузити файл\r\n помилкова структура або відсутній драйвер");
    EXPECT_EQ(imr::kEmptyFile, "По вказаних параметрах відсутня інформація!");
}

TEST(ViewerTexts, EachDialogOffersItsOwnFilesOnly) {
    // The dialogs match their patterns without regard to case.
    const auto offered = [](Page page, const QString& name) {
        const QString patterns = imr::dialogFilter(page).section('|', 1);
        for (const QString& p : patterns.split(';')) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch())
                return true;
        }
        return false;
    };
    struct Case {
        const char* name;
        bool legal, financial, orders;
    };
    const Case cases[] = {
        {"Fu0012315062009.dbf", true, false, false}, {"f000u.dbf", true, false, false},
        {"F000U.DBF", true, false, false},           {"Ff0012315062009.dbf", false, true, false},
        {"f000f.dbf", false, true, false},           {"Fp0012305032009.dbf", false, false, true},
        {"fplat.dbf", false, false, true},           {"FPLAT.DBF", false, false, true},
        {"QV.dbf", false, false, false},             {"URZB.dbf", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offered(Page::Legal, c.name), c.legal);
        EXPECT_EQ(offered(Page::Financial, c.name), c.financial);
        EXPECT_EQ(offered(Page::Orders, c.name), c.orders);
    }
}

TEST(ViewerTexts, TheChosenPathSplitsIntoNameAndFolder) {
    const std::pair<QString, imr::ChosenFile> cases[] = {
        {"/media/user/STICK/35412000123456/Fp0012305032009.dbf",
         {"Fp0012305032009.dbf", "/media/user/STICK/35412000123456"}},
        {"/Fp0012305032009.dbf", {"Fp0012305032009.dbf", "/"}},
        {"/media/user/STICK//f000u.dbf", {"f000u.dbf", "/media/user/STICK"}},
        {"/tmp/Платіжки \"березень\".dbf", {"Платіжки \"березень\".dbf", "/tmp"}},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(imr::splitChosenPath(path), expected);
    }
}

// --- opening ---------------------------------------------------------------------------------------

TEST_F(ViewerTest, EachPageReadsItsFileInPlace) {
    const QMap<QString, QByteArray> dataBefore = snapshot(folder);
    TfrmImR_Docum w;
    w.FormShow();
    EXPECT_EQ(w.activePage(), Page::Legal);
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        ui.clearShown();
        const QString path = writePageFile(page, twoRows(page));
        const QByteArray before = bytesOf(path);
        open(w, page, path);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
        const auto& ask = ui.fileAsks().back();
        EXPECT_EQ(ask.kind, "open");
        EXPECT_EQ(ask.caption, imr::kDialogTitle);
        EXPECT_EQ(ask.filter, imr::dialogFilter(page));
        EXPECT_EQ(w.pageFile(page), (imr::ChosenFile{kFileNames[int(page)], medium}));

        const MemTable& set = TfrmImR_Docum::pageSet(page);
        ASSERT_EQ(set.rowCount(), 2);
        EXPECT_EQ(set.currentRow(), 0);
        EXPECT_EQ(set.value(0, imr::kRecordColumn).toLongLong(), 1);
        EXPECT_EQ(set.value(1, imr::kRecordColumn).toLongLong(), 2);
        EXPECT_EQ(states(page), QStringList({"0", "0"}));

        DataGrid* g = w.grid(page);
        const int s = g->columnOf("S");
        ASSERT_GE(s, 0);
        EXPECT_EQ(g->footerText(s), g->formatValue(s, QVariant::fromValue(Currency::parse("30.50"))));
        EXPECT_EQ(g->columns().front().kind, GridColumn::StateImage);
        EXPECT_EQ(g->columns().size(), imr::pageColumns(page).size());  // the file holds every column shown
        EXPECT_EQ(bytesOf(path), before);
    }
    EXPECT_EQ(snapshot(folder), dataBefore);
    // The pages keep their own files.
    EXPECT_EQ(TfrmImR_Docum::pageSet(Page::Legal).rowCount(), 2);
    EXPECT_EQ(w.pageFile(Page::Legal).name, kFileNames[0]);
}

TEST_F(ViewerTest, TheGridsShowTheirColumnsUnderTwoCaptions) {
    TfrmImR_Docum w;
    w.FormShow();
    const char* const documentBand[] = {"Юридичне зобов\"язання", "Фінансове зобов\"язання", "Платіжне доручення"};
    const char* const firstCode[] = {"KEKV", "KEKV", "KVK"};
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        open(w, page, writePageFile(page, twoRows(page)));
        const QVector<GridColumn>& cols = w.grid(page)->columns();
        const QVector<GridBand> bands = imr::pageBands(page, cols);
        ASSERT_EQ(bands.size(), 2);
        EXPECT_EQ(bands[0].caption, documentBand[int(page)]);
        EXPECT_EQ(bands[0].firstColumn, 0);
        EXPECT_EQ(bands[1].caption, "За рахунок бюджетних призначень");
        EXPECT_EQ(cols[bands[1].firstColumn].field, firstCode[int(page)]);
        EXPECT_EQ(bands[0].columnCount + bands[1].columnCount, cols.size());
        // The account column is the first after the state.
        EXPECT_EQ(cols[1].caption, "Рахунок");
    }
    const QVector<GridColumn> orders = imr::pageColumns(Page::Orders);
    const auto caption = [&](const char* field) {
        for (const GridColumn& c : orders)
            if (c.field == field)
                return c.caption;
        return QString();
    };
    EXPECT_EQ(caption("NDOC"), "№ фінзоб.");
    EXPECT_EQ(caption("DATEDOC"), "Дата фінзоб.");
    EXPECT_EQ(caption("DATEDOCU"), "Дата зобов.");
    EXPECT_EQ(caption("NDOCU"), "№ зобов.");
}

TEST_F(ViewerTest, AnEmptyFileSaysSoAndACancelChangesNothing) {
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        ui.clearShown();
        const QString path = writePageFile(page, {}, QStringLiteral("f000%1.dbf").arg("ufp"[int(page)]));
        open(w, page, path);
        EXPECT_EQ(ui.shown(), QList<Shown>({{ia::BoxKind::Message, ia::applicationTitle(), imr::kEmptyFile}}));
        EXPECT_TRUE(TfrmImR_Docum::pageSet(page).isEmpty());
        EXPECT_EQ(w.pageFile(page).folder, medium);

        // A file shown, then the dialog cancelled: the page stays as it was.
        open(w, page, writePageFile(page, twoRows(page)));
        ui.clearShown();
        open(w, page, QString());
        EXPECT_TRUE(ui.shown().isEmpty());
        EXPECT_EQ(TfrmImR_Docum::pageSet(page).rowCount(), 2);
        EXPECT_EQ(w.pageFile(page).name, kFileNames[int(page)]);
    }
}

TEST_F(ViewerTest, ABadFileShowsTheLoadMessageAndChangesNothing) {
    const QString bad = dir.filePath("bad");
    QDir().mkpath(bad);
    struct Maker {
        const char* label;
        std::function<QString(Page)> make;  // the file's path
        // For a value that does not read: how the message names it after the load message.
        const char* named = nullptr;
    };
    const auto threeRows = [&](Page page, const QString& name) {
        QList<QVariantMap> rows = twoRows(page);
        rows << rows.front();
        return writeFile(bad, name, kLayouts[int(page)], rows);
    };
    std::vector<Maker> makers = {
        {"cut short in its records",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f001%1.dbf").arg("ufp"[int(page)]));
             QFile f(path);
             f.resize(f.size() - 100);
             return path;
         }},
        {"cut short in its header",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f002%1.dbf").arg("ufp"[int(page)]));
             QFile f(path);
             f.resize(40);
             return path;
         }},
        {"not a table",
         [&](Page page) {
             const QString path = QDir(bad).filePath(QStringLiteral("f003%1.dbf").arg("ufp"[int(page)]));
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write("Це не таблиця, а лист до банку.\r\n");
             return path;
         }},
        {"an empty file",
         [&](Page page) {
             const QString path = QDir(bad).filePath(QStringLiteral("f004%1.dbf").arg("ufp"[int(page)]));
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             return path;
         }},
        {"missing", [&](Page page) { return QDir(bad).filePath(QStringLiteral("f005%1.dbf").arg("ufp"[int(page)])); }},
        {"a header counting fewer records than it holds",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f006%1.dbf").arg("ufp"[int(page)]));
             fixture::setStoredCount(path, 2);
             return path;
         }},
        {"a header counting more records than it holds",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f007%1.dbf").arg("ufp"[int(page)]));
             fixture::setStoredCount(path, 4);
             return path;
         }},
        {"an amount that is no number",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f008%1.dbf").arg("ufp"[int(page)]));
             fixture::patchRecordField(path, 1, QStringLiteral("S"), "12a.45");
             return path;
         },
         "значення «12a.45» поля S у записі 2 неможливо прочитати"},
        // Shown, it would be rounded: -7.13 on its line, and the footer's total another sum than
        // the printed lines'.
        {"an amount of three decimals",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f010%1.dbf").arg("ufp"[int(page)]));
             fixture::patchRecordField(path, 1, QStringLiteral("S"), "           -7.125");
             return path;
         },
         "значення «-7.125» поля S у записі 2 має більше десяткових знаків, ніж поле (2)"},
        {"a date that is no date",
         [&](Page page) {
             const QString path = threeRows(page, QStringLiteral("f009%1.dbf").arg("ufp"[int(page)]));
             const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
             const auto date = std::find_if(file.fields().cbegin(), file.fields().cend(),
                                            [](const dbf::Field& f) { return f.type == 'D'; });
             EXPECT_NE(date, file.fields().cend());
             fixture::patchRecordField(path, 0, date->name, "2026AB01");
             return path;
         },
         "значення «2026AB01» поля D"},
    };
    // A file of each other page's layout.
    for (Page other : kPages) {
        makers.push_back({kPageNames[int(other)], [&, other](Page page) -> QString {
                              if (other == page)
                                  return QString();
                              return writeFile(bad, QStringLiteral("o%1%2.dbf").arg(int(other)).arg("ufp"[int(page)]),
                                               kLayouts[int(other)], twoRows(other));
                          }});
    }

    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        const QString good = writePageFile(page, twoRows(page));
        open(w, page, good);
        for (const Maker& m : makers) {
            const QString path = m.make(page);
            if (path.isEmpty())
                continue;
            SCOPED_TRACE(std::string(kPageNames[int(page)]) + ": " + m.label);
            const QMap<QString, QByteArray> dataBefore = snapshot(folder);
            const QMap<QString, QByteArray> badBefore = snapshot(bad);
            ui.clearShown();
            open(w, page, path);
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
            if (!m.named) {
                EXPECT_EQ(ui.shown()[0].text, imr::kLoadError);
            } else {
                // The load message, then the value at fault with its record and field.
                EXPECT_TRUE(ui.shown()[0].text.startsWith(imr::kLoadError + "\r\nФайл ")) << ui.shown()[0].text.toStdString();
                EXPECT_TRUE(ui.shown()[0].text.contains(QString::fromUtf8(m.named))) << ui.shown()[0].text.toStdString();
            }
            // The file shown before stays, with the name and folder its delete and prints use.
            EXPECT_EQ(TfrmImR_Docum::pageSet(page).rowCount(), 2);
            EXPECT_EQ(w.pageFile(page), (imr::ChosenFile{kFileNames[int(page)], medium}));
            EXPECT_EQ(snapshot(bad), badBefore);
            EXPECT_EQ(snapshot(folder), dataBefore);
        }
    }
}

// Files named like tables of the data folder, and a file of the data folder itself, are read where
// they lie: no file appears in the data folder, none there changes or goes.
TEST_F(ViewerTest, ALegalFileIsReadInPlaceAndTheDataFolderStaysByteForByte) {
    // Tables of the data folder named by the first eight characters of the chosen names.
    writeFile(folder, "Fu001231.dbf", "Zurzb1.Dbf", {commitment(9, 9, QDate(2001, 1, 1), "999.00")});
    writeFile(folder, "f000u.db.dbf", "Zurzb1.Dbf", {commitment(8, 8, QDate(2001, 1, 1), "888.00")});
    const QString chosen =
        writeFile(medium, "Fu0012315062009.dbf", "Zurzb1.Dbf",
                  {commitment(1, 1, QDate(2009, 6, 15), "10.00"), commitment(2, 2, QDate(2009, 6, 15), "20.00")});
    const QString working = writeFile(medium, "f000u.dbf", "Zurzb1.Dbf", {commitment(3, 3, QDate(2009, 6, 15), "30.00")});
    const QMap<QString, QByteArray> dataBefore = snapshot(folder);

    TfrmImR_Docum w;
    w.FormShow();
    open(w, Page::Legal, working);
    EXPECT_EQ(column(dm->dxMemR_ZU, "NREE"), QStringList{"3"});
    open(w, Page::Legal, chosen);
    EXPECT_EQ(column(dm->dxMemR_ZU, "NREE"), QStringList({"1", "2"}));
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(snapshot(folder), dataBefore);

    // The delete changes the chosen file in its own folder, and nothing of the data folder.
    dm->dxMemR_ZU.setCurrentRow(1);
    ui.answer(true);
    w.acDeleteExecute();
    EXPECT_EQ(ui.shown(), askedOnly(Page::Legal)) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(records(chosen, Page::Legal), QStringList({" 0|1|1|" + kAcc + "|2009-06-15", "*3|2|2|" + kAcc + "|2009-06-15"}));
    EXPECT_EQ(snapshot(folder), dataBefore);

    // A file of the data folder whose name has eight characters before ".dbf" is read as it is.
    open(w, Page::Legal, folder + "/Fu001231.dbf");
    EXPECT_EQ(column(dm->dxMemR_ZU, "NREE"), QStringList{"9"});
    EXPECT_EQ(snapshot(folder), dataBefore);
}

// --- the delete ------------------------------------------------------------------------------------

TEST_F(ViewerTest, OfTwoOrdersWithOneNumberOnlyTheChosenIsDeleted) {
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        const QString path = writePageFile(Page::Orders, {order("        12", QDate(2009, 3, 5), "10.00"),
                                                          order("        12", QDate(2009, 3, 5), "20.00"),
                                                          order("        13", QDate(2009, 3, 5), "30.00")});
        TfrmImR_Docum w;
        w.FormShow();
        open(w, Page::Orders, path);
        ui.clearShown();
        dm->dxMemR_ZP.setCurrentRow(chosen);
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(ui.shown(), askedOnly(Page::Orders)) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.unscripted(), QStringList());
        QStringList expected = {" 0|12", " 0|12", " 0|13"};
        expected[chosen] = "*3|12";
        EXPECT_EQ(records(path, Page::Orders), expected);
        QStringList shownStates = {"0", "0", "0"};
        shownStates[chosen] = "3";
        EXPECT_EQ(states(Page::Orders), shownStates);

        // Opened again, the file shows the other order of that number.
        open(w, Page::Orders, path);
        EXPECT_EQ(amounts(Page::Orders), QStringList({chosen == 0 ? "20.00" : "10.00", "30.00"}));
    }
}

TEST_F(ViewerTest, OfTwoCommitmentsDifferingInTheirRegisterNumberOnlyTheChosenIsDeleted) {
    for (Page page : {Page::Legal, Page::Financial}) {
        SCOPED_TRACE(kPageNames[int(page)]);
        const QString path = writePageFile(page, {commitment(1, 5, QDate(2009, 6, 15), "10.00"),
                                                  commitment(2, 5, QDate(2009, 6, 15), "20.00")});
        TfrmImR_Docum w;
        w.FormShow();
        open(w, page, path);
        ui.clearShown();
        TfrmImR_Docum::pageSet(page).setCurrentRow(1);
        ui.answer(true);
        w.acDeleteExecute();
        ASSERT_EQ(ui.shown(), askedOnly(page)) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(records(path, page),
                  QStringList({" 0|1|5|" + kAcc + "|2009-06-15", "*3|2|5|" + kAcc + "|2009-06-15"}));
        EXPECT_EQ(states(page), QStringList({"0", "3"}));
    }
}

TEST_F(ViewerTest, TheQuestionComesFirstAndADeletedRowIsNotDeletedAgain) {
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        const QString path = writePageFile(page, twoRows(page));
        open(w, page, path);
        const QByteArray before = bytesOf(path);
        ui.clearShown();

        ui.answer(false);  // No: nothing happens
        w.acDeleteExecute();
        EXPECT_EQ(ui.shown(), askedOnly(page));
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(states(page), QStringList({"0", "0"}));

        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(states(page), QStringList({"3", "0"}));
        const QByteArray deleted = bytesOf(path);
        EXPECT_NE(deleted, before);

        // The row shows 3: the command asks nothing and writes nothing (no answer is scripted,
        // so a question would fail the test).
        ui.clearShown();
        w.acDeleteExecute();
        EXPECT_TRUE(ui.shown().isEmpty());
        EXPECT_EQ(bytesOf(path), deleted);
        EXPECT_TRUE(ui.scriptDone());
    }
    // An empty page has nothing to delete.
    TfrmImR_Docum fresh;
    fresh.FormShow();
    for (Page page : kPages) {
        fresh.setActivePage(page);
        fresh.acDeleteExecute();
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(ViewerTest, OnlyARowReadWithStateZeroOrBlankIsDeleted) {
    struct Case {
        const char* label;
        QVariant op;
        bool deleted;
    };
    const Case cases[] = {{"0", 0, true}, {"blank", QVariant(), true}, {"3", 3, false}, {"4", 4, false}, {"1", 1, false}};
    TfrmImR_Docum w;
    w.FormShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = writePageFile(Page::Orders, {order("         1", QDate(2009, 3, 5), "10.00", {{"OP", c.op}})});
        open(w, Page::Orders, path);
        const QByteArray before = bytesOf(path);
        ui.clearShown();
        if (c.deleted)
            ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(ui.shown(), c.deleted ? askedOnly(Page::Orders) : QList<Shown>());
        EXPECT_EQ(records(path, Page::Orders), QStringList{c.deleted ? "*3|1" : " " + c.op.toString() + "|1"});
        if (!c.deleted) {
            EXPECT_EQ(bytesOf(path), before);
        }
    }
}

TEST_F(ViewerTest, ADeleteOnAReadOnlyFileShowsTheErrorAndKeepsTheRowAsItWas) {
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        const QString path = writePageFile(page, twoRows(page));
        open(w, page, path);
        if (!protect(path))
            GTEST_SKIP() << "this file system lets the test's user write a read-only file";
        const QByteArray before = bytesOf(path);
        ui.clearShown();
        ui.answer(true);
        w.acDeleteExecute();
        ASSERT_EQ(ui.shown().size(), 2) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.shown()[1].kind, ia::BoxKind::AppError);
        EXPECT_TRUE(ui.shown()[1].text.contains(kFileNames[int(page)])) << ui.shown()[1].text.toStdString();
        EXPECT_EQ(states(page), QStringList({"0", "0"}));
        EXPECT_EQ(bytesOf(path), before);
    }
}

TEST_F(ViewerTest, ARecordChangedSinceTheReadIsNotDeleted) {
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        const QString path = writePageFile(page, twoRows(page));
        open(w, page, path);
        // Another program writes a new first record over the file meanwhile.
        {
            dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
            QVariantMap other = page == Page::Orders ? order("        77", QDate(2009, 3, 5), "1.00")
                                                     : commitment(77, 77, QDate(2009, 6, 15), "1.00");
            file.writeRecord(0, rowOf(kLayouts[int(page)], other));
        }
        const QByteArray before = bytesOf(path);
        ui.clearShown();
        ui.answer(true);
        w.acDeleteExecute();
        ASSERT_EQ(ui.shown().size(), 2) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.shown()[1].kind, ia::BoxKind::AppError);
        EXPECT_TRUE(ui.shown()[1].text.contains(path)) << ui.shown()[1].text.toStdString();
        EXPECT_EQ(states(page), QStringList({"0", "0"}));
        EXPECT_EQ(bytesOf(path), before);
    }
}

// --- prints, buttons, help -------------------------------------------------------------------------

TEST_F(ViewerTest, ThePrintButtonFollowsThePageAndOpensItsMenuOnTheOrderPage) {
    TfrmImR_Docum w;
    w.FormShow();
    EXPECT_EQ(w.tbPrint->text(), "Друк ");
    EXPECT_EQ(w.tbPrint->toolTip(), "Друк ");
    EXPECT_EQ(w.tbPrint->menu(), nullptr);
    const QList<QAction*> bar = w.ToolBar1->actions();
    ASSERT_EQ(bar.size(), 5);
    EXPECT_EQ(bar[0], w.Action1);
    EXPECT_EQ(bar[1], w.acDelete);
    EXPECT_EQ(w.ToolBar1->widgetForAction(bar[2]), w.tbPrint);
    EXPECT_EQ(bar[3], w.Action8);
    EXPECT_EQ(bar[4], w.acExit);
    EXPECT_EQ(w.Action1->toolTip(), "Відкрити (файли DBF)");
    EXPECT_EQ(w.acExit->toolTip(), "Вихід");

    const auto texts = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << a->text() + " " + a->shortcut().toString();
        return out;
    };
    EXPECT_EQ(texts(w.pmCommit),
              QStringList({"Відкрити Ctrl+O", "Вилучити Ctrl+Del", "Друк реєстра зобов\"язань "}));
    EXPECT_EQ(texts(w.pmOrders), QStringList({"Відкрити Ctrl+O", "Вилучити Ctrl+Del", "Друк платіжних документів Ctrl+P",
                                              "Друк реєстра ПД "}));

    open(w, Page::Orders, writePageFile(Page::Orders, twoRows(Page::Orders)));
    EXPECT_EQ(w.tbPrint->menu(), w.pmPrint);
    EXPECT_EQ(w.pmPrint->actions(), QList<QAction*>({w.acPrintPd, w.acPrintRee}));
    ui.clearShown();
    // A click on the button itself offers its menu and prints nothing by itself.
    EXPECT_EQ(support::menuOpenedByClick(w.tbPrint), w.pmPrint);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());

    w.setActivePage(Page::Financial);
    EXPECT_EQ(w.tbPrint->menu(), nullptr);
}

TEST_F(ViewerTest, PrintsOnAnEmptyPageDoNothingAndTheBankFormReadsTheFileInPlace) {
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : kPages) {
        w.setActivePage(page);
        w.acPrintReeUFExecute();
        w.acPrintPdExecute();
        w.acPrintReeExecute();
    }
    // An opened file without rows prints nothing either.
    open(w, Page::Orders, writePageFile(Page::Orders, {}, "fplat.dbf"));
    ui.clearShown();
    w.acPrintPdExecute();
    w.acPrintReeExecute();
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());

    const QString path = writePageFile(Page::Orders, twoRows(Page::Orders));
    open(w, Page::Orders, path);
    const QByteArray before = bytesOf(path);
    dm->dxMemR_ZP.setCurrentRow(1);
    w.acPrintPdExecute();
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews().front().document.pageCount(), 2);  // every order of the file
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 0);
    EXPECT_EQ(bytesOf(path), before);
}

// A file from outside with an order of a negative amount: the viewer shows it, and its bank form
// print says which order has no words, prints nothing and writes nothing.
TEST_F(ViewerTest, TheBankFormOfAFileWithANegativeOrderNamesItAndPrintsNothing) {
    TfrmImR_Docum w;
    w.FormShow();
    const QMap<QString, QByteArray> dataBefore = snapshot(folder);
    const QString path = writePageFile(Page::Orders, {order("         1", QDate(2009, 3, 5), "10.00"),
                                                      order("        27", QDate(2009, 3, 6), "-20.50")});
    open(w, Page::Orders, path);
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 2);
    const QByteArray before = bytesOf(path);
    ui.clearShown();
    w.acPrintPd->trigger();
    EXPECT_TRUE(ui.previews().isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().front().text,
              ia::appErrorText("Платіжне доручення № 27 від 06.03.2009 у файлі " + QFileInfo(path).fileName() +
                               " має від'ємну суму -20,50: її не можна написати словами на бланку банку, "
                               "друк не виконано"));
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(snapshot(folder), dataBefore);
}

TEST_F(ViewerTest, TheRegisterPrintsReadTheShownFileInPlace) {
    TfrmImR_Docum w;
    w.FormShow();
    const QMap<QString, QByteArray> dataBefore = snapshot(folder);
    for (Page page : kPages) {
        SCOPED_TRACE(kPageNames[int(page)]);
        const QString path = writePageFile(page, twoRows(page));
        open(w, page, path);
        const QByteArray before = bytesOf(path);
        ui.clearShown();
        const int previews = int(ui.previews().size());
        // As the user runs them: the commitment pages' print button, the order page's menu item.
        if (page == Page::Orders)
            w.acPrintRee->trigger();
        else
            w.tbPrint->click();
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.previews().size(), previews + 1);
        EXPECT_EQ(bytesOf(path), before);
    }
    EXPECT_EQ(snapshot(folder), dataBefore);
}

TEST_F(ViewerTest, HelpFollowsThePage) {
    QStringList opened;
    for (const char* name : {"frmImR_ZUHlp", "frmImR_ZFHlp", "frmImR_ZPHlp"}) {
        ui.onModal(name, [&opened](QDialog* d) {
            auto* text = d->findChild<QTextEdit*>("RichEdit1");
            EXPECT_EQ(d->windowTitle(), "Допомога");
            EXPECT_TRUE(text && text->isReadOnly() && !text->toPlainText().isEmpty());
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
    }
    TfrmImR_Docum w;
    w.FormShow();
    for (Page page : {Page::Orders, Page::Legal, Page::Financial}) {
        w.setActivePage(page);
        w.ToolButton6Click();
    }
    EXPECT_EQ(opened, QStringList({"frmImR_ZPHlp", "frmImR_ZUHlp", "frmImR_ZFHlp"}));
    EXPECT_TRUE(TfrmImR_ZPHlp::helpText().contains("Друк реєстра ПД"));
}

TEST_F(ViewerTest, TheMainWindowsButtonOpensTheViewerOnTheFirstPageAndItsEndClearsTheSets) {
    registerExchange();
    ASSERT_TRUE(entryPoints().ShowImR_Docum);
    Tdm::load(dm->dxMemR_ZU, *data, "SELECT * FROM URZB");
    dm->dxMemR_ZU.appendRow(rowOf("URZB.dbf", commitment(1, 1, QDate(2009, 6, 15), "1.00")));  // left by another window
    bool ran = false;
    ui.onModal("frmImR_Docum", [&](QDialog* d) {
        auto* w = static_cast<TfrmImR_Docum*>(d);
        EXPECT_EQ(w->windowTitle(), "Документи на магнітному носієві");
        EXPECT_EQ(w->activePage(), Page::Legal);
        EXPECT_TRUE(dm->dxMemR_ZU.isEmpty());  // a page shows only what was opened on it
        ui.giveFileName(writePageFile(Page::Legal, twoRows(Page::Legal)));
        w->Action1Execute();
        EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 2);
        ran = true;
        return int(QDialog::Rejected);
    });
    entryPoints().ShowImR_Docum();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dm->dxMemR_ZU.isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
}

TEST_F(ViewerTest, TheExitButtonClosesTheShownWindowAndEmptiesThePages) {
    TfrmImR_Docum w;
    w.FormShow();
    w.show();
    for (Page page : kPages)
        open(w, page, writePageFile(page, twoRows(page)));
    ASSERT_TRUE(w.isVisible());
    w.acExit->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
    for (Page page : kPages)
        EXPECT_TRUE(TfrmImR_Docum::pageSet(page).isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
}

// --- a file written the way the export writes it -----------------------------------------------------

TEST_F(ViewerTest, AFileWrittenLikeTheExportIsShown) {
    struct Case {
        Page page;
        const char* working;  // the working file of the data folder
        const char* columns;
        QVariantMap values;
        const char* shownField;
        QString shown;
    };
    const QDate day(2009, 6, 15);
    const auto cash = [](const char* s) { return QVariant::fromValue(Currency::parse(QString(s))); };
    const Case cases[] = {
        {Page::Legal, "f000u.dbf", "OP, NP, DATER, EDRPOUR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, SO, DATEDOC, NDOC, NOTE, SK, NAMER, NREE, POLUT",
         {{"OP", 0}, {"NP", 4}, {"DATER", day}, {"EDRPOUR", "12345678"}, {"RRAX", kAcc}, {"KVK", 11}, {"KPK", 1010},
          {"KPOL", 123}, {"S", cash("1234.56")}, {"KFK", 0}, {"KEKV", 2210}, {"SO", cash("0")},
          {"DATEDOC", day}, {"NDOC", "Д-4"}, {"NOTE", "Poslugy"}, {"SK", 1}, {"NAMER", "Rozporiadnyk"}, {"NREE", 7},
          {"POLUT", "TOV Odergyvach"}},
         "NOTE", "Poslugy"},
        {Page::Financial, "f000f.dbf", "OP, NP, DATER, RRAX, KVK, KPOL, S, KEKV, NAZB, MFOK, NLSK, DATEDOC, NDOC, DATEDOCF, NDOCF, NOTE, EDRPOUK, POLUT, SK, DATERZ, NPRZ, NREE",
         {{"OP", 0}, {"NP", 5}, {"DATER", day}, {"RRAX", kAcc}, {"KVK", 11}, {"KPOL", 123}, {"S", cash("1234.56")},
          {"KEKV", 2210}, {"NAZB", "Bank"}, {"MFOK", 820172}, {"NLSK", "26001234567890"}, {"DATEDOC", day},
          {"NDOC", "Д-5"}, {"DATEDOCF", day}, {"NDOCF", "Р-5"}, {"NOTE", QDate(2009, 7, 1)}, {"EDRPOUK", "87654321"},
          {"POLUT", "TOV"}, {"SK", 1}, {"DATERZ", QDate()}, {"NPRZ", 3}, {"NREE", 8}},
         "NDOCF", "Р-5"},
        {Page::Orders, "fplat.dbf", "OP, ND, DA, MFOP, NLSA, KOKPOR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, S1, NAZB, MFO, NLSK, KOKPO, POLUT, NAZ, VZK, SK, NAMER, DATERZ, NDOC, DATEDOC, KV",
         {{"OP", 0}, {"ND", "         9"}, {"DA", QDate(2009, 3, 5)}, {"MFOP", 820172}, {"NLSA", kAcc}, {"KOKPOR", "12345678"},
          {"RRAX", "000000000123"}, {"KVK", 11}, {"KPK", 1010}, {"KPOL", 123}, {"S", cash("1234.56")},
          {"KFK", 0}, {"KEKV", 2210}, {"S1", cash("1234.56")}, {"NAZB", "Bank"}, {"MFO", 820172},
          {"NLSK", "26001234567890"}, {"KOKPO", "87654321"}, {"POLUT", "TOV"}, {"NAZ", "Za tovar"}, {"VZK", 6},
          {"SK", 1}, {"NAMER", "Rozporiadnyk"}, {"DATERZ", QDate(2009, 3, 5)}, {"NDOC", ""}, {"DATEDOC", QDate()}, {"KV", 0}},
         "NAZ", "Za tovar"},
    };
    TfrmImR_Docum w;
    w.FormShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(kPageNames[int(c.page)]);
        // The template over the working file, one INSERT a row, then the copy to the medium.
        files::copyFile(folder + "/" + kLayouts[int(c.page)], folder + "/" + c.working);
        const QStringList names = QString(c.columns).split(", ");
        QStringList params;
        for (const QString& n : names)
            params << ":" + n;
        sql::Query ins(*data, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(sql::Connection::tableName(c.working), names.join(", "), params.join(", ")));
        for (int i = 0; i < 2; ++i) {
            for (const QString& n : names)
                ins.bind(n, c.values.value(n));
            ins.exec();
        }
        const QString target = medium + "/" + kFileNames[int(c.page)];
        files::copyFile(folder + "/" + c.working, target);

        ui.clearShown();
        open(w, c.page, target);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
        DataGrid* g = w.grid(c.page);
        ASSERT_EQ(g->shownRowCount(), 2);
        EXPECT_EQ(g->cellText(0, g->columnOf(c.shownField)), c.shown);
        EXPECT_EQ(g->cellText(1, 1), kAcc);  // the account: RRAX of a commitment, NLSA of an order
        const int s = g->columnOf("S");
        EXPECT_EQ(g->footerText(s), g->formatValue(s, QVariant::fromValue(Currency::parse("2469.12"))));

        // And its delete works on it as on any file.
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(ui.shown(), askedOnly(c.page)) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(states(c.page), QStringList({"3", "0"}));
    }
}

}  // namespace
