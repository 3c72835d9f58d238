#pragma once
// File helpers every part of the program uses. Table files are named in the program's texts in
// more than one spelling ("fplat.dbf", "Fplat.Dbf"), so every helper here looks a name up in its
// folder without regard to letter case: copying over "Fplat.Dbf" replaces an existing fplat.dbf
// instead of putting a second file beside it.

#include "platform/text/UserError.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace files {

// what() and message() keep the technical text for logs and tests; a box shows userMessage().
class FileError : public std::runtime_error, public text::UserError {
public:
    // `cannotWrite`: the fault is that the bytes could not all be written (see UserError).
    explicit FileError(const QString& message, const QString& userText = QString(), bool cannotWrite = false);
    const QString& message() const { return m_message; }
    QString userMessage() const override { return m_userText.isEmpty() ? m_message : m_userText; }
    bool isWriteFailure() const override { return m_cannotWrite; }

private:
    QString m_message;
    QString m_userText;
    bool m_cannotWrite = false;
};

// ---- why a file could not be written ------------------------------------------------------
// The reason of a failed system call in the user's words ("на диску немає вільного місця").
QString reasonOf(int error);
// Whether `error` says that the disk, or the user's share of it, is full.
bool isNoSpace(int error);
// A sentence of a failure (`start` names what was not done) finished with the reason: a full disk
// is called full, with what to do about it, since the user may try again once there is room.
QString failureText(const QString& start, int error);
// The user's text of a file that could not be written: it names the file and says why.
QString cannotWriteText(const QString& path, int error);
// The same for a file that could not be made (a copy, a new table, a work file).
QString cannotCreateText(const QString& path, int error);

// The name of the entry of `folder` equal to `name` without regard to case (an exact match wins),
// or an empty string when there is none.
QString findInFolder(const QString& folder, const QString& name);
// The table file of `folder` that a table name means, as statements and saves find it: the name as
// given, else with ".dbf" added, in any letter case. Empty when there is none, or when the name is
// not a plain file name.
QString findTableFile(const QString& folder, const QString& name);
// The path as it stands on disk: each component that does not exist as spelled is looked up in its
// folder without regard to case. Components that cannot be found are kept as given.
QString resolve(const QString& path);
bool exists(const QString& path);  // a file (not a folder), found as resolve() finds it

// Copies a file, replacing the target (found without regard to case) and keeping the source's
// modification time; missing folders of the target are created. The copy is written beside the
// target and renamed into place. Errors: "Cannot open file %s" (the source), "Cannot create
// file %s" (the target).
void copyFile(const QString& from, const QString& to);
// Moves a file (rename, or copy and delete across file systems); the same errors as copyFile.
void moveFile(const QString& from, const QString& to);
// Deletes a file found without regard to case; false when there was none or it could not go.
bool deleteFile(const QString& path);
// Puts `temp` in place of `target` by one rename onto the spelling already on disk (found without
// regard to case), so a reader sees either the old or the new file, never a half-written one or none.
void replaceFile(const QString& temp, const QString& target);
// Whole reads and writes at an offset of an open descriptor, retried when interrupted and after
// short transfers; false on an error or when the file ends first, with errno saying why (a write
// that the system takes none of is a full disk: ENOSPC). Every write of the program's own files
// goes through writeAt or writeAll, so that the test seam below reaches them all.
bool readAt(int fd, char* data, qint64 size, qint64 offset);
bool writeAt(int fd, const char* data, qint64 size, qint64 offset);
// The same at the descriptor's position.
bool writeAll(int fd, const char* data, qint64 size);
// Closes a descriptor a file was written through; false with errno set when the system reports a
// write it could not finish only now (network shares, quotas).
bool closeWritten(int fd);

// For tests of a full disk or a failing medium, where a real one cannot be had: the hook is asked
// before every write of writeAt and writeAll, with the file (as the system names it), the size and
// the offset (-1 at the descriptor's position), and answers how many of the bytes reach the file
// before the write fails with `error`; a negative `written` lets the write through. Null (the
// default) for none.
struct WriteFault {
    qint64 written = -1;
    int error = 0;
};
using WriteFaultHook = std::function<WriteFault(const QString& file, qint64 size, qint64 offset)>;
void setWriteFaultForTesting(WriteFaultHook hook);

// A fresh name beside `target` for writing a replacement: hidden, ".<name>.<process>-<n>.tmp", so
// that no file dialog lists it and no "*.dbf" pattern of a picker matches it.
QString tempPathBeside(const QString& target);
// Whether `path` is named as tempPathBeside names its files (the work copy of a file beside it).
bool isTempPathBeside(const QString& path);
// Writes `bytes` into a new file beside `target` (named as tempPathBeside names it) and syncs it
// to disk, for replaceFile to put in place. Returns its path; on failure nothing is left behind,
// the result is empty and errno says why.
QString writeBeside(const QString& target, const QByteArray& bytes);

// The path as the system reaches it: absolute, "." and ".." folded, each existing component in its
// spelling on disk (as resolve() finds it) and symbolic links followed. Components below the
// deepest existing folder are kept as given. Two spellings of one place give one text.
QString canonicalPath(const QString& path);
// Whether `path` names an entry directly inside `folder`, however either is spelled (letter case
// as resolve() finds names, symbolic links, "." and ".."): the folders are compared as the system
// sees them. False when `folder` does not exist.
bool liesIn(const QString& path, const QString& folder);

// A failure while a file was made whole (see writeWhole). Its texts name the file it was to
// become where the failure named the hidden work file: the user knows that name, not the other.
class WorkFileError : public std::runtime_error, public text::UserError {
public:
    WorkFileError(const QString& technical, const QString& user, bool cannotWrite = false);
    QString userMessage() const override { return m_user; }
    bool isWriteFailure() const override { return m_cannotWrite; }

private:
    QString m_user;
    bool m_cannotWrite = false;
};
// The failure `e` of writing the work file `work` told of `target`: its texts name the target where
// they named the work file (its path, or its bare name when it is a hidden file beside the target).
WorkFileError workFileError(const std::exception& e, const QString& work, const QString& target);

// How writeWhole names the work file.
enum class WorkName {
    // A fresh tempPathBeside() of the target, for writers that take any file name (SQL through
    // sql::Connection::fileTableName on the target's folder).
    Hidden,
    // The target's own name inside a fresh hidden folder beside the target, for writers that name a
    // table by its stem and add ".dbf" themselves.
    TargetsOwn,
};

// Makes `target` whole or not at all. `write` makes the file at the work path it is given (named
// as `name` says; the target's folder must exist), and the finished file is renamed over the
// target (found without regard to case). When `write` or the rename fails, the work file is
// removed, the target stays as it was (an earlier file of that name, or none), and the failure goes
// on as a WorkFileError (a write failure when it was one).
void writeWhole(const QString& target, const std::function<void(const QString& workPath)>& write,
                WorkName name = WorkName::Hidden);

}  // namespace files
