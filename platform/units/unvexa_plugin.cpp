// libUnvexa.so: the units converter as a plugin, created through one exported C entry.
#include "platform/units/units_plugin.h"

#define UNVEXA_API __attribute__((visibility("default")))

extern "C" UNVEXA_API long CreateInstanceOfIZNQUnitsConverter(const wchar_t* resourceDir,
                                                              boost::shared_ptr<IZNQUnknown>& out) {
  try {
    out = znq_units::MakeUnitsConverter(resourceDir);
    return out ? znq_result::ok : znq_result::failed;
  } catch (...) {
    out.reset();
    return znq_result::failed;
  }
}

// The entry's type must stay the one callers look up.
static_assert(sizeof(&CreateInstanceOfIZNQUnitsConverter) == sizeof(CreateInstanceOfIZNQUnitsConverterFn));
