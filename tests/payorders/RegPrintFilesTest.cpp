// The three register prints and the files they are given: a file is read where it lies and never
// written, a table of the data folder named by the file's first eight characters stays as it was,
// and a broken file, a file that is no table and a file of another layout give a clear error and
// change nothing.

#include "RegPrintFixture.h"

#include "documents/orders/clR_FPrint.h"
#include "documents/orders/clR_ZPRPrint.h"
#include "documents/orders/clR_ZPrint.h"

#include "platform/report/Painter.h"

#include <QProcess>
#include <QRegularExpression>

#include <functional>

namespace {

enum class Kind { Orders, Legal, Financial };

const char* label(Kind k) { return k == Kind::Orders ? "orders" : k == Kind::Legal ? "legal" : "financial"; }
QString layoutOf(Kind k) { return k == Kind::Orders ? "QV.dbf" : k == Kind::Legal ? "URZB.dbf" : "FINZB.dbf"; }

class RegPrintFiles : public RegPrintTest {
protected:
    QVariantMap row(Kind k, int n, const QVariantMap& more = {}) {
        switch (k) {
        case Kind::Orders: return order(docs::padDocNo(n), "35412000123456", "1", 2210, "1", more);
        case Kind::Legal: return legal(n, more);
        case Kind::Financial: return financial(n, more);
        }
        return {};
    }
    // Prints as the viewer does: the order register's error reaches the standard error box.
    void print(Kind k, const QString& name) {
        switch (k) {
        case Kind::Orders: ia::guarded([&] { PrintPayOrderRegister(name, medium); }); break;
        case Kind::Legal: PrintCommitUrRegister(name, medium); break;
        case Kind::Financial: PrintCommitFinRegister(name, medium); break;
        }
    }
    // The client's name as the document shows it.
    static QString namer(Kind k, const report::Document& doc) { return textOf(doc, "title", "NAMER"); }
};

const Kind kKinds[] = {Kind::Orders, Kind::Legal, Kind::Financial};

TEST_F(RegPrintFiles, AFileIsReadInPlaceAndTheDataFolderStaysAsItWas) {
    // Names of fifteen characters before ".dbf", and the working-file names: the first eight
    // characters of each name a table in the data folder.
    const std::pair<Kind, QString> cases[] = {{Kind::Orders, "Fp0012305032010.dbf"},
                                              {Kind::Legal, "Fu0012315062009.dbf"},
                                              {Kind::Financial, "Ff0012315062009.dbf"},
                                              {Kind::Legal, "f000u.dbf"},
                                              {Kind::Financial, "f000f.dbf"},
                                              {Kind::Orders, "fplat.dbf"}};
    for (const auto& [k, name] : cases) {
        SCOPED_TRACE(std::string(label(k)) + " " + name.toStdString());
        writeFile(layoutOf(k), name, {row(k, 1, {{"NAMER", "З носія"}}), row(k, 2)});
        // A table of the data folder whose name the file's first eight characters give.
        const QString shortName = name.left(8) + ".dbf";
        writeFile(layoutOf(k), shortName, {row(k, 7, {{"NAMER", "З папки даних"}})}, folder);
        const QMap<QString, QByteArray> data = snapshot(folder);
        const QMap<QString, QByteArray> media = snapshot(medium);

        ia::ScriptedInteraction own;
        print(k, name);
        EXPECT_TRUE(own.shown().isEmpty()) << own.texts().join('\n').toStdString();
        ASSERT_EQ(own.previews().size(), 1);
        EXPECT_EQ(namer(k, own.previews().front().document), "З носія");
        EXPECT_EQ(snapshot(folder), data);  // nothing written, added or removed
        EXPECT_EQ(snapshot(medium), media);
        QFile::remove(folder + "/" + shortName);
    }
}

TEST_F(RegPrintFiles, AFolderGivenWithItsSeparatorAndAFileOfAnyNameAreRead) {
    for (const Kind k : kKinds) {
        SCOPED_TRACE(label(k));
        const QString name = QStringLiteral("Реєстр \"червень\".dat");
        writeFile(layoutOf(k), name, {row(k, 1, {{"NAMER", "Файл з лапками"}})});
        ia::ScriptedInteraction own;
        switch (k) {
        case Kind::Orders: ia::guarded([&] { PrintPayOrderRegister(name, medium + "/"); }); break;
        case Kind::Legal: PrintCommitUrRegister(name, medium + "/"); break;
        case Kind::Financial: PrintCommitFinRegister(name, medium + "/"); break;
        }
        EXPECT_TRUE(own.shown().isEmpty()) << own.texts().join('\n').toStdString();
        ASSERT_EQ(own.previews().size(), 1);
        EXPECT_EQ(namer(k, own.previews().front().document), "Файл з лапками");
    }
}

TEST_F(RegPrintFiles, BadFilesGiveAClearErrorAndChangeNothing) {
    const auto three = [&](Kind k, const QString& name) {
        return writeFile(layoutOf(k), name, {row(k, 1), row(k, 2), row(k, 3)});
    };
    struct BadCase {
        const char* name;
        std::function<QString(Kind)> make;  // returns the file's name
        QString ordersText;                 // a part of the order register's message
    };
    const BadCase cases[] = {
        {"truncated in its records",
         [&](Kind k) {
             QFile f(three(k, "Cut.dbf"));
             f.resize(f.size() - 100);
             return QStringLiteral("Cut.dbf");
         },
         "пошкоджено"},
        {"truncated in its header",
         [&](Kind k) {
             QFile f(three(k, "Head.dbf"));
             f.resize(40);
             return QStringLiteral("Head.dbf");
         },
         "Head.dbf"},
        {"not a dBase table",
         [&](Kind) {
             QFile f(medium + "/Notes.dbf");
             f.open(QIODevice::WriteOnly);
             f.write("Це не таблиця, а звичайний текст.\r\n");
             return QStringLiteral("Notes.dbf");
         },
         "Notes.dbf"},
        {"a file of another register's layout",
         [&](Kind k) {
             const Kind other = k == Kind::Legal ? Kind::Financial : Kind::Legal;
             writeFile(layoutOf(other), "Other.dbf", {row(other, 1)});
             return QStringLiteral("Other.dbf");
         },
         "не є файлом платіжних доручень"},
        {"a file of payment orders (of financial commitments for the orders)",
         [&](Kind k) {
             const Kind other = k == Kind::Orders ? Kind::Financial : Kind::Orders;
             writeFile(layoutOf(other), "Orders.dbf", {row(other, 1)});
             return QStringLiteral("Orders.dbf");
         },
         "Orders.dbf"},
        {"a missing file", [&](Kind) { return QStringLiteral("Absent.dbf"); }, "Absent.dbf"},
        {"a header counting fewer records than it holds",
         [&](Kind k) {
             fixture::setStoredCount(three(k, "Fewer.dbf"), 2);
             return QStringLiteral("Fewer.dbf");
         },
         "пошкоджено"},
        {"a header counting more records than it holds",
         [&](Kind k) {
             fixture::setStoredCount(three(k, "More.dbf"), 4);
             return QStringLiteral("More.dbf");
         },
         "пошкоджено"},
        {"an amount that is no number",
         [&](Kind k) {
             fixture::patchRecordField(three(k, "Amount.dbf"), 1, "S", "12a.45");
             return QStringLiteral("Amount.dbf");
         },
         "«12a.45»"},
        // Printed, -7.13 on its line and a total that is not the sum of the printed lines.
        {"an amount of three decimals",
         [&](Kind k) {
             fixture::patchRecordField(three(k, "Decimals.dbf"), 1, "S", "           -7.125");
             return QStringLiteral("Decimals.dbf");
         },
         "«-7.125» поля S у записі 2 має більше десяткових знаків"},
        {"a date that is no date",
         [&](Kind k) {
             const QString path = three(k, "Date.dbf");
             QString date;
             const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
             for (const dbf::Field& f : file.fields())
                 if (f.type == 'D' && date.isEmpty())
                     date = f.name;
             fixture::patchRecordField(path, 0, date, "2026AB01");
             return QStringLiteral("Date.dbf");
         },
         "«2026AB01»"},
    };
    for (const Kind k : kKinds) {
        for (const BadCase& c : cases) {
            SCOPED_TRACE(std::string(label(k)) + ": " + c.name);
            const QString name = c.make(k);
            const QMap<QString, QByteArray> data = snapshot(folder);
            const QMap<QString, QByteArray> media = snapshot(medium);
            ia::ScriptedInteraction own;
            print(k, name);
            EXPECT_TRUE(own.previews().isEmpty());
            ASSERT_EQ(own.shown().size(), 1) << own.texts().join('\n').toStdString();
            const QString shown = own.shown().front().text;
            if (k == Kind::Orders) {
                // The caller's guard shows the file's fault in Ukrainian, never a statement.
                EXPECT_EQ(own.shown().front().kind, ia::BoxKind::AppError);
                EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
                EXPECT_TRUE(shown.contains(c.ordersText)) << shown.toStdString();
                EXPECT_FALSE(shown.contains("SELECT", Qt::CaseInsensitive)) << shown.toStdString();
                EXPECT_FALSE(shown.contains(QRegularExpression("[A-Za-z]{4,} [A-Za-z]{4,}"))) << shown.toStdString();
            } else {
                EXPECT_EQ(own.shown().front().kind, ia::BoxKind::Message);
                EXPECT_EQ(shown, "Неможливо загрузити файл\r\n помилкова структура або відсутній драйвер");
            }
            EXPECT_EQ(snapshot(folder), data);
            EXPECT_EQ(snapshot(medium), media);
        }
    }
}

}  // namespace

namespace {

TEST_F(RegPrintFiles, TheThreeRegistersPaintToPdf) {
    settings().VidB = QStringLiteral("ПКВМБ");
    settings().BUDG = QStringLiteral("1234567890-7-ПКВМБ-Село Нове-Старе");
    settings().PBuh = QStringLiteral("Головний бухгалтер");
    settings().Buh = QStringLiteral("О.О. Петренко");
    const std::pair<Kind, QStringList> cases[] = {
        {Kind::Orders, {"Реєстр платіжних доручень", "По КЕКВ:", "Введено:", "3 док", "Стор.1", "Стор.2", "М.П."}},
        {Kind::Legal, {"Додаток 1", "від 15 червня 2009 року", "Село Нове-Старе", "XXXXXXXXXX", "(підпис)", "Стор.1"}},
        {Kind::Financial, {"Додаток 2", "від 15 червня 2009 року", "10.07.2009,", "16.06.2009", "О.О. Петренко", "Стор.1"}},
    };
    for (const auto& [k, expected] : cases) {
        SCOPED_TRACE(label(k));
        writeFile(layoutOf(k), "Reg.dbf", {row(k, 1), row(k, 2), row(k, 3)});
        ia::ScriptedInteraction own;
        print(k, "Reg.dbf");
        ASSERT_EQ(own.previews().size(), 1) << own.texts().join('\n').toStdString();
        const QString pdf = dir.filePath(QStringLiteral("reg-%1.pdf").arg(label(k)));
        QString error;
        ASSERT_TRUE(report::writePdf(own.previews().front().document, pdf, &error)) << error.toStdString();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& e : expected)
            EXPECT_TRUE(out.contains(e)) << e.toStdString() << "\n" << out.toStdString();
        if (!qEnvironmentVariableIsEmpty("MIR_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("MIR_KEEP_PDF") + QStringLiteral("/reg-%1.pdf").arg(label(k)));
    }
}

}  // namespace

namespace {

TEST_F(RegPrintFiles, EveryRowStatePrintsInTheFilesOrder) {
    // No register filters: rows of every state print in the order of the file; a record the
    // file marks deleted is no row at all.
    for (const Kind k : kKinds) {
        SCOPED_TRACE(label(k));
        const QString path = writeFile(layoutOf(k), "States.dbf",
                                       {row(k, 4, {{"OP", 3}}), row(k, 1, {{"OP", 1}}), row(k, 9, {{"OP", 0}}),
                                        row(k, 2, {{"OP", 2}}), row(k, 5, {{"OP", QVariant()}})});
        {
            dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
            file.setDeleted(2, true);
        }
        ia::ScriptedInteraction own;
        print(k, "States.dbf");
        ASSERT_EQ(own.previews().size(), 1) << own.texts().join('\n').toStdString();
        const report::Document& doc = own.previews().front().document;
        EXPECT_EQ(texts(doc, "detail", "no"), (QStringList{"1", "2", "3", "4"}));
        if (k == Kind::Orders) {
            EXPECT_EQ(texts(doc, "detail", "ND"), (QStringList{"4", "1", "2", "5"}));
        }
    }
}

}  // namespace
