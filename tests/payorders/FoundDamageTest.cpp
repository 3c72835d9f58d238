// A payment order saved into a QV.dbf its header disagrees with: what the save found of the table
// comes before "Додано документ", in words true when they are read (the header put right, the file
// as found kept), and once in the action, whichever of the save's reads and writes came upon it.

#include "PayBaseFixture.h"

#include "data/CutShortNote.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>

namespace {

// The ways QV.dbf of one order is found: cut inside its record (the header counts it, no end
// byte), with bytes of no record after its last record, with a count too high before the end byte.
struct Found {
    const char* label;
    std::function<void(QByteArray&)> change;
    const char* first;    // what the first box says of the counts
    bool toldOnReading;   // a cut short, or a count too high closed by the end byte: the check before the lock names it
    bool copyKept;        // bytes after the whole records that the write goes over
};

void setCount(QByteArray& b, quint32 count) {
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((count >> (8 * i)) & 0xFF);
}

}  // namespace

class PayFoundDamage : public PayTest {};

TEST_F(PayFoundDamage, WhatTheSaveFoundComesBeforeItsSuccessOnce) {
    const Found cases[] = {
        {"cut inside its second record",
         [](QByteArray& b) {
             setCount(b, 2);
             b.chop(1);
             b.append(QByteArray(9, ' '));
         },
         "заголовок каже 2 записи, у файлі 1 і ще 9 байтів поза цілими записами.", true, true},
        {"stray bytes after its last record",
         [](QByteArray& b) {
             b.chop(1);
             b.append("garbage");
         },
         "заголовок каже 1 запис, у файлі 1 і ще 7 байтів поза цілими записами.", false, true},
        {"a count too high", [](QByteArray& b) { setCount(b, 3); }, "заголовок каже 3 записи, у файлі 1.", true,
         false},
    };
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    cutnote::watchEveryAction();
    const QString qv = files::findTableFile(data->folder(), QStringLiteral("QV"));
    ASSERT_FALSE(qv.isEmpty());
    const int number = 30;
    auto w = window(Kind::Expenditure);
    fillValid(*w);
    w->cxBaseNum->setValue(number);
    ASSERT_EQ(save(*w), QStringList{QStringLiteral("Додано документ за №%1 від 15.03.24.").arg(number)});
    const QByteArray one = tablefile::bytesOf(qv);
    for (const Found& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bytes = one;
        c.change(bytes);
        {
            QFile f(qv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        fillValid(*w);
        w->cxBaseNum->setValue(number + 1);
        w->BaseDate->setFocus();
        ui.clearShown();
        ia::guarded([&] { w->acSaveExecute(); });
        const QStringList texts = ui.texts();
        ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
        const QString found = QStringLiteral("Таблицю %1 пошкоджено: ").arg(QDir::toNativeSeparators(qv)) +
                              QString::fromUtf8(c.first);
        EXPECT_TRUE(texts[0].startsWith(found)) << texts[0].toStdString();
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::WarningNote);
        if (c.toldOnReading) {
            // The file ends where its records do, or is cut off inside one.
            EXPECT_TRUE(texts[0].contains(c.copyKept ? QStringLiteral("Файл обірвано")
                                                     : QStringLiteral("Після цих записів файл закінчується")))
                << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains(QStringLiteral("буде"))) << texts[0].toStdString();
        } else {
            // Told after the write: what it did is done.
            EXPECT_TRUE(texts[0].contains(QStringLiteral("а її заголовок виправлено."))) << texts[0].toStdString();
            EXPECT_FALSE(texts[0].contains(QStringLiteral("буде"))) << texts[0].toStdString();
            EXPECT_EQ(texts[0].contains(QStringLiteral(".damaged")), c.copyKept) << texts[0].toStdString();
        }
        EXPECT_EQ(texts[1], QStringLiteral("Додано документ за №%1 від 15.03.24.").arg(number + 1));
        EXPECT_EQ(QFile::exists(qv + QStringLiteral(".damaged")), c.copyKept);
        QFile::remove(qv + QStringLiteral(".damaged"));
    }
    ia::setActionScope(nullptr);
    dbf::setDamageTeller(nullptr);
}
