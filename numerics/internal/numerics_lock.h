// The one lock of the compact-model numerics: their process-wide state (log sink and mask, random
// generator) allows one fit, optimisation or design of experiments at a time in a process.
#pragma once

#include <mutex>

namespace ZOR::internal {

/// Held by every operation of the optimiser facade and by a design space's design of experiments;
/// recursive, because the facade's generateDoE runs the design space's under it.
std::recursive_mutex& numericsLock();

}  // namespace ZOR::internal
