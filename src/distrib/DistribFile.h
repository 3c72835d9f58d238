#pragma once
// The exchange file of the marked distribution rows, written record by record in the DOS code page.

namespace distr {
class DistribContext;
void acSaveVddExecute(DistribContext& reg);
}  // namespace distr
