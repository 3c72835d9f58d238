// A payment order saved into a QV.dbf its header disagrees with: what the save found of the table
// comes before "Додано документ", in words true when they are read (the header put right, the file
// as found kept), and once in the action, whichever of the save's reads and writes came upon it.

#include "PayBaseFixture.h"

#include "data/CutShortNote.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/dbf/HeldLocks.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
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
    const char* toldOnReading;  // records missing: the check before the lock names it, in these words
    bool copyKept;        // bytes after the whole records that the write goes over
};

void setCount(QByteArray& b, quint32 count) {
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((count >> (8 * i)) & 0xFF);
}

}  // namespace

// How the save is started: as the tests' save does (the keys parked on the number's date), or as
// the user saves, by a click into the purpose and F4.
enum class SavedBy { Call, ClickAndF4 };

class PayFoundDamage : public PayTest {
protected:
    void savesTellWhatTheyFoundFirst(SavedBy savedBy);
};

TEST_F(PayFoundDamage, WhatTheSaveFoundComesBeforeItsSuccessOnce) { savesTellWhatTheyFoundFirst(SavedBy::Call); }

// Each table of its own folder, so that what one save found is not a finding told already in this
// run for the other.
TEST_F(PayFoundDamage, WhatAnF4FoundComesBeforeItsSuccessOnceAndNoBoxWhileALockIsHeld) {
    savesTellWhatTheyFoundFirst(SavedBy::ClickAndF4);
}

void PayFoundDamage::savesTellWhatTheyFoundFirst(SavedBy savedBy) {
    const Found cases[] = {
        {"cut inside its second record",
         [](QByteArray& b) {
             setCount(b, 2);
             b.chop(1);
             b.append(QByteArray(9, ' '));
         },
         "заголовок каже 2 записи, у файлі 1 і ще 9 байтів поза цілими записами.", "Файл обірвано", true},
        {"stray bytes after its last record",
         [](QByteArray& b) {
             b.chop(1);
             b.append("garbage");
         },
         "заголовок каже 1 запис, у файлі 1 і ще 7 байтів поза цілими записами.", nullptr, true},
        // Records missing before the end byte: named as a cut is, before the save takes its lock.
        {"a count too high", [](QByteArray& b) { setCount(b, 3); }, "заголовок каже 3 записи, у файлі 1.",
         "Після цих записів файл закінчується", false},
    };
    static bool toldUnderLock = false;
    toldUnderLock = false;
    dbf::setDamageTeller([](const QString& text) {
        toldUnderLock = toldUnderLock || dbf::tableLocksHeldHere();
        ia::ui().warning(text);
    });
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
        ui.clearShown();
        if (savedBy == SavedBy::ClickAndF4) {
            ASSERT_TRUE(showActive(w.get()));
            support::clickAsUser(w->Notes);
            pressKey(Qt::Key_F4);
        } else {
            w->BaseDate->setFocus();
            ia::guarded([&] { w->acSaveExecute(); });
        }
        const QStringList texts = ui.texts();
        ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
        const QString found = QStringLiteral("Таблицю %1 пошкоджено: ").arg(QDir::toNativeSeparators(qv)) +
                              QString::fromUtf8(c.first);
        EXPECT_TRUE(texts[0].startsWith(found)) << texts[0].toStdString();
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::WarningNote);
        if (c.toldOnReading) {
            EXPECT_TRUE(texts[0].contains(QString::fromUtf8(c.toldOnReading))) << texts[0].toStdString();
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
    EXPECT_FALSE(toldUnderLock);
}
