// Grid event handlers and interface calls of the options dialogs catch what they raise: a COM
// error of the grid, a standard exception or an empty callback is reported through the message
// sink (and the product log) instead of leaving through the control's event call.
#pragma once

#include <exception>
#include <string>

#include "platform/com/comptr.h"

namespace stabivo {

/// Shows "<where>: <reason>" with the product caption and writes it to the product log.
void ReportUiError(const wchar_t* where, const std::wstring& reason);

/// Runs fn; what it throws is reported and `fallback` returned.
template <class Fn, class R = decltype(std::declval<Fn>()())>
R Guarded(const wchar_t* where, Fn&& fn, R fallback = R()) {
  try {
    return fn();
  } catch (const _com_error& e) {
    ReportUiError(where, e.ErrorMessage());
  } catch (const std::exception& e) {
    std::wstring w;
    for (const char* p = e.what(); *p; ++p) w += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    ReportUiError(where, w);
  }
  return fallback;
}

template <class Fn>
void GuardedVoid(const wchar_t* where, Fn&& fn) {
  Guarded(where, [&] {
    fn();
    return 0;
  });
}

}  // namespace stabivo
