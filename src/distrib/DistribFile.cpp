#include "distrib/DistribFile.h"

namespace distr {
void acSaveVddExecute(DistribContext&) {}
}  // namespace distr
