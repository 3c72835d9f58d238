#include "changes/clSutvfZm.h"

void EditSutvfZm(int, const QString&, const QString&, const QString&, const QString&, const QString&,
                 const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
                 const QString&) {}
