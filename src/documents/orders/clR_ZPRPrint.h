#pragma once
// The register of the payment orders of an exchange file with its totals by KEKV. The file is read in place.

#include <QString>

void PrintPayOrderRegister(const QString& FileName, const QString& Folder);
