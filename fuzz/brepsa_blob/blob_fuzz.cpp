// Feeds any bytes to the body blob reader (the modeller's RestoreBody): the header is checked
// against the bytes that follow before the host reads them. A blob shorter than its header says
// is refused with 11; whatever restores is a body of the host.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/cadhost/cadhost.h"
#include "topology/brepsa.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cadhost::IKdMill* app = cadhost::CreateApplication();
  static boost::shared_ptr<IZNQTopolModeler> modeler = [] {
    boost::shared_ptr<IZNQTopolModeler> m;
    Brepsa::CreateModeler(boost::any(app), m);
    return m;
  }();
  znq_shared_array<char> blob(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  boost::shared_ptr<IZNQTopolBody> body;
  const long code = modeler->RestoreBody(blob, body);
  std::uint32_t n = 0;
  if (size >= 8) std::memcpy(&n, data + 4, 4);
  if (size < 8 || size - 8 < n) Check(code == 11 && !body);
  if (code == 0) {
    Check(static_cast<bool>(body));
    double box[6];
    body->GetBox(box);
  }
  return 0;
}
