/*
 * Creates the locale on the first CLocale() call and lends that same handle to every caller, who
 * must not free it.
 */
#include "platform/base/c_locale.h"

namespace platform {

namespace {
class CLocaleHolder {
 public:
  CLocaleHolder() : loc_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {}
  ~CLocaleHolder() {
    // A failed newlocale leaves null, which freelocale must not receive.
    if (loc_) freelocale(loc_);
  }
  CLocaleHolder(const CLocaleHolder&) = delete;
  CLocaleHolder& operator=(const CLocaleHolder&) = delete;
  locale_t get() const { return loc_; }

 private:
  locale_t loc_;
};
}  // namespace

locale_t CLocale() {
  static const CLocaleHolder holder;
  return holder.get();
}

}  // namespace platform
