// Scoped switch of the calling thread to the "C" locale, so that the numerics format and
// parse numbers with '.' as decimal point whatever locale the host process has set.
#pragma once
#include <locale.h>
#include <clocale>

namespace ZOR::internal {

/// The "C" locale object, made once per process and never freed.
inline locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

/// While alive, the calling thread formats and parses in the "C" locale.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(nullptr)) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace ZOR::internal
