#pragma once
// The register of the legal commitments of an exchange file. The file is read in place.

#include <QString>

void PrintCommitUrRegister(const QString& FileName, const QString& Folder);
