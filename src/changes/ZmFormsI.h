#pragma once
// The print forms of the individual registers of changes (ZminrTmp.Dbf, ZminmTmp.Dbf) and of the
// certificates of changes (ZmnriTmp.Dbf, and the plan certificate's lines in ZminmTmp.Dbf). Each
// opener reads its work table with the names it shows, closes the message window and previews the
// document; it tells the user of an empty selection or of a failure itself.
//
// PrintR_ikoshtZm copies NDI's Uzl.Dbf into the data folder and leaves it for PrintR_ikoshtZmZsf,
// which removes it after its preview; PrintR_iPlanZm copies and removes it. The certificates'
// basis line follows settings().FormMode: 1 the Ministry's certificate, 11 the main spending
// unit's.

#include <QtGlobal>

namespace chg {

void PrintR_ikoshtZm();
void PrintR_ikoshtZmZsf();
void PrintR_iPlanZm();

// `kpk` and `kfk` name the programme in the message of an empty certificate.
void PrintR_ikoshtZm2(qint64 kpk, qint64 kfk);
void PrintR_iplanZm2(qint64 kpk, qint64 kfk);

}  // namespace chg
