#pragma once
// Tables and files made from an empty template (a table emptied, an exchange file, a work table):
// made only from a template that reads whole, and taken for made only once the result reads back.
// A template that does not read is named as the file at fault, whatever the file it was to make
// (a hidden work file, a work table of a compaction): the user can put that one right.

#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"

#include <QString>

#include <functional>

namespace dbf {

// Whether the table file at `path` reads whole: its header and descriptors read (parseHeader),
// it holds every record the header counts, and every value of its live records reads
// (DbfFile::requireWhole). Throws DbfError naming the file otherwise.
void requireReadsWhole(const QString& path);

// Throws DbfError naming the template at `templatePath` when it does not read whole: nothing may
// be made from it. For a template that is there (no table, damaged, a value that does not read)
// the user's text says that the template could not be read and nothing was made or changed, then
// why; one that is missing or may not be opened is told in the reader's own words.
void requireSoundTemplate(const QString& templatePath);

// Makes `target` a copy of the template at `templatePath`: only when the template reads whole,
// written beside the target, read back and renamed into place. A failure leaves the target as it
// was (an earlier file of that name, or none) and names the template, or the target, never the
// hidden work file.
void copyTemplate(const QString& templatePath, const QString& target);

// Makes `target` from the template at `templatePath` and `fill`: a work file (named as `name`
// says, see files::writeWhole) is made the template's copy, `fill` writes into it, and the
// finished file must read whole before it is renamed over the target. A template that does not
// read whole writes nothing and is named (DbfError, as requireSoundTemplate); one that is missing
// fails the copy (files::copyFile's words); a result that does not read back is named as the
// target, which stays as it was.
void makeFromTemplate(const QString& templatePath, const QString& target,
                      const std::function<void(const QString& workPath)>& fill,
                      files::WorkName name = files::WorkName::Hidden);

// ---- a table replaced whole (cleared, a book installed) ----------------------------------------
// Why the table at `path` does not read: its header and descriptors, records it counts that the
// file does not hold whole, whole records past its count, which every other reader leaves out, or
// a value of a live record that does not read (requireReadsWhole); in the user's words, naming it.
// Empty when it reads. A file that
// cannot be opened at all (no permission, missing) is no fault of the table: that is thrown.
QString unreadableText(const QString& path);

// Copies the table at `path` to `backup` before it is replaced whole, when it reads. A backup is
// never replaced by a table that does not read: then the table is kept beside itself as found
// (keepDamagedCopy), the backup keeps what it holds, and the words to tell the user of it are
// returned (empty when the backup was made). For a caller that holds the table's lock.
QString backUpBeforeReplacement(const QString& path, const QString& backup);

// ---- a copy the user restores from (a backup, an archive copy) -----------------------------------
// The messages tell the user to restore a table from these copies, so none is ever replaced by a
// table that does not read.
//
// Makes `copy` a copy of the table at `path` only when the table reads (unreadableText): written
// beside `copy` and renamed into place (files::copyFile), so a copy that stops anywhere leaves the
// earlier one as it was. Empty when copied; else why the table does not read, in the user's words,
// naming it, and `copy` keeps what it held. A table that cannot be opened at all (missing, no
// permission) throws, as does a copy that cannot be written (the earlier one stays then too).
// For a caller that holds the table's lock.
QString copyWhenSound(const QString& path, const QString& copy);

// The same for a table that stays where it is (an archive copy): under the table's lock
// (TableLock::Whole, so nothing of the table is told here: the caller tells what it returns), so
// no record another copy of the program appends, and no save, is half in the copy.
QString copyTableUnderLock(const QString& path, const QString& copy);

}  // namespace dbf
