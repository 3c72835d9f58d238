#pragma once
// Tables made from their templates, held against the layouts of the registry: a template is good
// for a table only when it reads whole and holds every column the table's layout has, each of its
// type, width and decimals, so that nothing made from it (a table emptied or compacted, an
// exchange file, a work table) is without a column the program fills or reads. The table layer
// knows no layouts; every maker of a known table asks here.

#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"

#include <QString>

#include <functional>

namespace schema {

// Throws dbf::DbfError naming the template at `templatePath` when nothing may be made from it for
// `table` (a file name the registry knows, "QV.dbf"; the template's own name when empty): it does
// not read whole (dbf::requireSoundTemplate: a template that is missing is told so), or it lacks a
// column of the table's layout, or holds one of another type, width or decimals. The user's text
// names the template, the table and each column with what differs. A table the registry does not
// know (nor its template) is taken as its template reads.
void requireTemplateFor(const QString& templatePath, const QString& table = QString());

// Before the table at `tablePath` is written anew from the template at `templatePath` (compacted,
// emptied): every column the table has must be one the template holds, or the new table would be
// without it. The template is held against the table's layout first (requireTemplateFor), so a
// column the template lacks and the layout has names the template; a column the layout does not
// know either names the table. The table's header is judged as it is opened (a table that does
// not read is named as itself); with `unreadableTable` Allowed a table that does not read is left
// to the caller (a clearing replaces it whole and keeps it as found).
enum class UnreadableTable { Refused, Allowed };
void requireKeepsColumns(const QString& tablePath, const QString& templatePath,
                         UnreadableTable unreadableTable = UnreadableTable::Refused);

// dbf::copyTemplate and dbf::makeFromTemplate from a template that passes requireTemplateFor.
void copyTemplateFor(const QString& templatePath, const QString& target, const QString& table = QString());
void makeFromTemplateFor(const QString& templatePath, const QString& target,
                         const std::function<void(const QString& workPath)>& fill, const QString& table = QString(),
                         files::WorkName name = files::WorkName::Hidden);

}  // namespace schema
