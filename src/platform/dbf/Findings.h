#pragma once
// The words in which the table layer names what it found of a table, for whoever else tells the
// same finding (a backup refused, an archive copy left out), so that every command says it alike.

#include <QString>

namespace dbf {

// "Таблицю … пошкоджено: заголовок каже 3 записи, у файлі 2 і ще 5 байтів поза цілими записами.":
// the records the header counts, those the file holds whole, and the bytes after them that no end
// byte closes off (none: the clause is left out).
QString recordsFoundText(const QString& path, qint64 stored, qint64 held, qint64 loose);

// The sentence that ends the refusal of a table whose header does not say where its records begin:
// the program leaves such a table alone, and how to get it back.
QString restoreAdvice();

}  // namespace dbf
