// Feeds arbitrary bytes to the model text adopter: it must accept or refuse them without crashing;
// an accepted text is adopted again (the result must adopt too) and carries "Cost Function".
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "study/rsm/model_text_adopter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  if (!AdoptModelText(in, out)) return 0;
  if (out.str().find("Cost Function") == std::string::npos) std::abort();
  std::istringstream adopted(out.str());
  std::ostringstream again;
  if (!AdoptModelText(adopted, again)) std::abort();
  return 0;
}
