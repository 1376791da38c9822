/*
 * Makes one core on the first start call and installs it as the process's platform instance, all
 * under one mutex so that callers on different threads get the same core. Later calls reuse that
 * core and install it again only when another instance is current.
 */
#include "standin/shims/platform_library.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "standin/standin_core.h"
#include "platform/runtime/executor.h"

namespace {

std::mutex g_mutex;
std::unique_ptr<standin::StandinCore> g_core;  // ended (its solvers stopped) when the library goes

}  // namespace

int InitZNQPlatform(std::shared_ptr<void>* out) {
  std::lock_guard lock(g_mutex);
  if (!g_core) {
    try {
      g_core =
          std::make_unique<standin::StandinCore>(standin::CoreOptions{}, platform::runtime::Executor::Main());
    } catch (...) {
      return 1;
    }
    // Folders a queue program may run projects from, beside the documents ("a:b").
    if (const char* roots = std::getenv("TARNWELL_STANDIN_ROOTS")) {
      std::string all = roots;
      // "a:b" gives the pieces at 0 to 1 and 2 to 3, then `at` becomes 4 and ends the loop; empty
      // pieces, as in "a::b", are skipped.
      for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find(':', at), all.size());
        if (end > at) g_core->AddAllowedRoot(all.substr(at, end - at));
        at = end + 1;
      }
    }
  }
  if (platform::core::ZNQInstance() != g_core.get()) platform::core::SetZNQInstance(g_core.get());
  if (out) *out = std::make_shared<int>(0);
  return 0;
}

void* TEQPlatformClientInterfacesImpl_ordinal(int ordinal) {
  return ordinal == 2 ? reinterpret_cast<void*>(&InitZNQPlatform) : nullptr;
}
