#include "estimates/KoshtReportData.h"

namespace est {

int annualRowKind(int kind) {
    switch (kind) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 21;
    default: return 0;
    }
}

int planRowKind(int kind, const QString& fund) {
    const bool general = fund == QLatin1String("ZF");
    switch (kind) {
    case 1: return general ? 11 : 12;
    case 2: return general ? 22 : 23;
    case 3: return general ? 24 : 25;
    default: return 0;
    }
}

int spendingUnitCount(int) { return 0; }
void acFormKoshtV2(int) {}
void acFormKoshtI(int) {}
void acFormPlan(int, const QString&) {}
void acFormPlanI(int, const QString&) {}

}  // namespace est
