#pragma once
// The print forms of the consolidated registers of changes over the work tables of ZmReports.h:
// the general register of annual changes, its special-fund breakdown and the register of monthly
// plan changes. Each opener reads its work table with the names of the spending units (Fpo.dbf)
// and treasury bodies (a copy of NDI's Uzl.Dbf in the data folder), closes the message window and
// previews the register; it tells the user of an empty register or of a failure itself.
//
// The general form copies Uzl.Dbf and leaves it for the special-fund form, which removes it after
// its preview; the monthly form copies and removes it.

namespace chg {

void PrintR_koshtZm();
void PrintR_koshtZmZsf();
void PrintR_PlanZm();

}  // namespace chg
