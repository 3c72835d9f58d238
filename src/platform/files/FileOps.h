#pragma once
// File helpers every part of the program uses. Table files are named in the program's texts in
// more than one spelling ("fplat.dbf", "Fplat.Dbf"), so every helper here looks a name up in its
// folder without regard to letter case: copying over "Fplat.Dbf" replaces an existing fplat.dbf
// instead of putting a second file beside it.

#include "platform/text/UserError.h"

#include <QString>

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

// A fresh name beside `target` for writing a replacement.
QString tempPathBeside(const QString& target);

}  // namespace files
