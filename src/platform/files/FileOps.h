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
    explicit FileError(const QString& message, const QString& userText = QString());
    const QString& message() const { return m_message; }
    QString userMessage() const override { return m_userText.isEmpty() ? m_message : m_userText; }

private:
    QString m_message;
    QString m_userText;
};

// The name of the entry of `folder` equal to `name` without regard to case (an exact match wins),
// or an empty string when there is none.
QString findInFolder(const QString& folder, const QString& name);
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
// Whole reads and writes at an offset of an open descriptor, retried when interrupted; false on
// an error or when the file ends first.
bool readAt(int fd, char* data, qint64 size, qint64 offset);
bool writeAt(int fd, const char* data, qint64 size, qint64 offset);

// A fresh name beside `target` for writing a replacement: hidden, ".<name>.<process>-<n>.tmp", so
// that no file dialog lists it and no "*.dbf" pattern of a picker matches it.
QString tempPathBeside(const QString& target);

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
    WorkFileError(const QString& technical, const QString& user);
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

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
// on as a WorkFileError.
void writeWhole(const QString& target, const std::function<void(const QString& workPath)>& write,
                WorkName name = WorkName::Hidden);

}  // namespace files
