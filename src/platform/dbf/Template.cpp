#include "platform/dbf/Template.h"

#include "platform/dbf/Findings.h"
#include "platform/text/Words.h"

#include <QDir>
#include <QFile>

namespace dbf {

void requireReadsWhole(const QString& path) {
    const DbfFile file(path, DbfFile::ReadOnly);
    file.requireWhole();
}

void requireSoundTemplate(const QString& templatePath) {
    try {
        requireReadsWhole(files::resolve(templatePath));
    } catch (const DbfError& e) {
        // A template that is not there, or that may not be read, is told in those words.
        if (e.fault() == Fault::Missing || e.fault() == Fault::CannotRead)
            throw;
        throw DbfError(e.fault() == Fault::Other ? Fault::Damaged : e.fault(), templatePath,
                       QStringLiteral("template unreadable: ") + e.what_(),
                       QStringLiteral("Не вдалося прочитати шаблон %1, тож із нього нічого не створено і нічого не "
                                      "змінено.\r\n%2")
                           .arg(QDir::toNativeSeparators(templatePath), e.userMessage()));
    }
}

void makeFromTemplate(const QString& templatePath, const QString& target,
                      const std::function<void(const QString& workPath)>& fill, files::WorkName name) {
    // Checked before the work file is made: a template that does not read leaves nothing behind.
    // One that is not there is left to the copy, which every maker words in its own way.
    if (files::exists(templatePath))
        requireSoundTemplate(templatePath);
    files::writeWhole(target, [&](const QString& work) {
        files::copyFile(templatePath, work);
        if (fill)
            fill(work);
        requireReadsWhole(work);
    }, name);
}

QString unreadableText(const QString& path) {
    try {
        const DbfFile file(path, DbfFile::ReadOnly);
        // In the words a read of the table tells it in, so that every command that meets it says the
        // same. The reader's own look at the file takes the table's lock, which the caller may hold
        // already: the bytes after the whole records are counted here.
        if (file.recordCount() < file.header().storedCount) {
            QFile raw(path);
            qint64 loose = 0;
            if (raw.open(QIODevice::ReadOnly)) {
                loose = raw.size() - file.headerLength() - file.recordCount() * file.recordLength();
                char last = 0;
                if (loose > 0 && raw.seek(raw.size() - 1) && raw.getChar(&last) && last == '\x1A')
                    --loose;
            }
            return recordsFoundText(path, file.header().storedCount, file.recordCount(), loose);
        }
        // Records past the count are read by this program, but by no other reader: a copy of the
        // file would read short everywhere else.
        if (file.recordCount() > file.header().storedCount)
            return QStringLiteral("Таблицю %1 пошкоджено: її заголовок каже %2, а у файлі їх %3, тож інші програми "
                                  "прочитали б із неї лише %4.")
                .arg(QDir::toNativeSeparators(path),
                     text::counted(file.header().storedCount, QStringLiteral("запис"), QStringLiteral("записи"),
                                   QStringLiteral("записів")),
                     QString::number(file.recordCount()), QString::number(file.header().storedCount));
        // A value of a live record that does not read: a copy of the table would not read either.
        file.requireWhole();
        return QString();
    } catch (const DbfError& e) {
        if (e.fault() == Fault::CannotRead || e.fault() == Fault::Missing)
            throw;
        return e.userMessage();
    }
}

namespace {

// What the reader says of a table that does not read ends by telling the user that the program
// leaves such a table alone and how to get it back: of a table about to be replaced whole that
// would no longer be true by the time it is read. What is wrong with the file stays.
QString withoutAdviceToRestore(QString why) { return why.remove(restoreAdvice()).trimmed(); }

}  // namespace

QString backUpBeforeReplacement(const QString& path, const QString& backup) {
    const QString why = copyWhenSound(path, backup);
    if (why.isEmpty())
        return QString();
    const QString copy = keepDamagedCopy(path);
    return withoutAdviceToRestore(why) +
           QStringLiteral("\r\nКопію %1 не замінено; файл у тому вигляді, в якому його знайдено, збережено як %2.")
               .arg(QDir::toNativeSeparators(files::resolve(backup)), QDir::toNativeSeparators(copy));
}

void copyTemplate(const QString& templatePath, const QString& target) { makeFromTemplate(templatePath, target, {}); }

// ---- a copy the user restores from ---------------------------------------------------------------

QString copyWhenSound(const QString& path, const QString& copy) {
    if (const QString why = unreadableText(path); !why.isEmpty())
        return why;
    // Written beside the copy and renamed into place (files::copyFile).
    files::copyFile(path, copy);
    return QString();
}

QString copyTableUnderLock(const QString& path, const QString& copy) {
    const TableLock lock(files::resolve(path), TableLock::Whole);
    return copyWhenSound(lock.path(), copy);
}

}  // namespace dbf
