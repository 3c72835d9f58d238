#pragma once
// The register of the financial commitments of an exchange file. The file is read in place.

#include <QString>

void PrintCommitFinRegister(const QString& FileName, const QString& Folder);
