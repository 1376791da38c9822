// The record the conversion makes of a face of a fluid body.
#pragma once

#include <array>
#include <string>

namespace cad_abstraction::cad_to_ode {

struct face {
  std::wstring name;
  std::string uuid;
  int key = -1;  ///< the face's first identifier; -1 when it has none
  std::array<double, 3> centre{0, 0, 0};
  double area = 0;
};

}  // namespace cad_abstraction::cad_to_ode
