// The query answer of the stand-in's objects: the shared self pointer seen as I.
#pragma once

#include "platform/znq/znq_unknown.h"

namespace standin_rom {
template <class I, class T>
long Answer(T& self, boost::any& request) {
  auto** slot = boost::any_cast<boost::shared_ptr<I>*>(&request);
  if (!slot || !*slot) return znq_result::not_supported;
  **slot = boost::shared_ptr<I>(self.shared_from_this(), static_cast<I*>(&self));
  return znq_result::ok;
}
}  // namespace standin_rom
