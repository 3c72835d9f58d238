#pragma once
// The bank form of a payment order, two copies a page: of the register's chosen order, or of every
// order of an exchange file.

#include <QString>

class MemTable;

// `order`: the register's print data set (one stored order).
void PrintPayOrder(MemTable& order);
void PrintPayOrdersFile(const QString& FileName, const QString& Folder);
