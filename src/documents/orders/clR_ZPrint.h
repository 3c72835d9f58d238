#pragma once
// The register of the legal commitments of an exchange file. The file is read in place.

#include "documents/orders/clR_FPrint.h"

#include <QString>

// Any error on the way shows regprint::kCommitLoadError in a message box; an empty file shows
// nothing. The file is read where it lies: no copy of it is made in the data folder, where its
// first eight characters could name one of our own tables.
void PrintCommitUrRegister(const QString& FileName, const QString& Folder);

class TfrmR_ZPrint : public regprint::TCommitRegisterForm {
public:
    // What the form reads of a file with the layout of URZB.dbf.
    static const QList<regprint::Column> printedColumns;

    TfrmR_ZPrint();

    // The term of the contract: DATEPOCH "-" DATETERM as dd.MM.yyyy; nothing when both are blank.
    static QString termText(const QDate& from, const QDate& to);
};
