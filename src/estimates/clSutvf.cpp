#include "estimates/clSutvf.h"

void EditSutvf(const QString&, const QString&, const QString&, const QString&, const QString&,
               const QString&, const QString&, const QString&, const QString&) {}
