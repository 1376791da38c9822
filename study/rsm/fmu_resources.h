// The FMU runtime files compiled into the study module: the FMI function implementation, the
// kriging, polynomial and probe headers, the model-function prototypes and the FMI 1.0 headers.
#pragma once

#include <cstdint>

namespace fmu {

/// The bytes of a resource; data is null and size 0 when the id is unknown.
struct ResourceView {
  const unsigned char* data = nullptr;
  std::uint32_t size = 0;
};

/// Resource ids: 100 fmuTemplate.c, 101 fmuTemplate.h, 102 kriging.h, 103 polynomial.h,
/// 104 probe.h, 105 the model-function header (saved as identifier + ".h"),
/// 106 fmiModelFunctions.h, 107 fmiModelTypes.h.
ResourceView FindTemplateResource(int id);

}  // namespace fmu
