#pragma once
// What the grid books of accounts, recipients, purposes and budgets add to the grid-editor
// protocol: their own delete question, and cell values chosen by a "…" button.

#include "refbooks/GridBook.h"

class TGridBookEx : public TGridBook {
    Q_OBJECT
public:
    using TGridBook::TGridBook;

    // Delete with the book's own question: the state 3 set in the table, the record deleted there,
    // and only then the cache row marked deleted.
    void DeleteAsking(const QString& question);

    // Puts a value chosen by a cell's "…" button into the current row: a stored row takes it only
    // when its cell check and its one-column UPDATE went through (so the cache keeps what the
    // table holds); a new row takes it at once and is checked when it is stored.
    void pickIntoCell(const QString& field, const QVariant& value);
};

// True when a cache holds a row whose `field` is the whole number `code`.
bool cacheHasCode(const MemTable& cache, const QString& field, qint64 code);

// The account checks every book words alike: longer than five characters, and a key digit that
// fits the bank's MFO (BookCheckError otherwise).
void checkAccount(const QString& mfo, const QString& account);
// The cell check of an MFO: given, and a bank of the bank book (BookCheckError otherwise).
void checkMfoCell(const QString& text, const QVariant& value);
