#pragma once
// A file or a print made from a table cut short says so. The load of a register only warns of a
// table cut short (the user keeps the way to its whole records; the first write puts the header
// right and keeps a copy of the file as found), so whatever is made of it afterwards names the
// table and tells that it lacks the records the header counts. Makers of files keep a
// sql::CutShortWatch of their own and end their message with it (CutShortWatch::told); prints go
// through here.

class MemTable;

namespace report {
class Document;
}

namespace cutnote {

// Every action of the user (ia::guarded) keeps a sql::CutShortWatch while it runs, so that a print
// knows the tables the action read cut short, also through a work table it filled from them, and
// tells each table found damaged once (dbf::FindingsOfAction). Set at start.
void watchEveryAction();

// What is being made takes the rows of `rows`, loaded before: the tables they were read from cut
// short go to every watch alive (MemTable::cutShortReads).
void takeRows(const MemTable& rows);

// The preview of a print: first, when the action read tables cut short, a warning naming them and
// saying that the print lacks the records their headers count (once in an action, unless a later
// print of it read another such table). Outside an action (no watchEveryAction) nothing is told.
void preview(const report::Document& doc, int zoomPercent);

// The same warning alone, for a print shown elsewhere (a workbook opened by the desktop).
void tellPrint();

}  // namespace cutnote
