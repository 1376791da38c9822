// Scoped switch of the calling thread to the "C" locale, so that numbers are formatted and
// parsed with '.' as decimal point whatever locale the process has set.
#pragma once

#include <locale.h>

#include "platform/base/export.h"

namespace platform {

/// The "C" locale object, made once per process (null if it cannot be made).
PLATFORM_BASE_API locale_t CLocale();

/// While alive, the calling thread formats and parses in the "C" locale; other threads are untouched.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace platform
