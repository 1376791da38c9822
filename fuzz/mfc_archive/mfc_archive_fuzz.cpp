// Reads arbitrary bytes as an archive holding a list of objects of two serial classes: the
// reader must end in an archive error or a list it can free, never in a crash or a leak.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/mfc/frame.h"

namespace {

class Probe : public mfc::CObject {
  DECLARE_SERIAL(Probe)

 public:
  std::int32_t x = 0;
  mfc::CString label;
  void Serialize(mfc::CArchive& ar) override {
    if (ar.IsStoring()) ar << x << label;
    else ar >> x >> label;
  }
};
IMPLEMENT_SERIAL(Probe, mfc::CObject, 1)

class Sensor : public Probe {
  DECLARE_SERIAL(Sensor)

 public:
  double gain = 0;
  mfc::CObList children;
  ~Sensor() override { children.DeleteAll(); }
  void Serialize(mfc::CArchive& ar) override {
    Probe::Serialize(ar);
    if (ar.IsStoring()) ar << gain;
    else ar >> gain;
    children.Serialize(ar);
  }
};
IMPLEMENT_SERIAL(Sensor, Probe, 1)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  std::FILE* f = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
  if (!f) return 0;
  mfc::CFile file;
  file.Attach(f, L"fuzz");
  mfc::CArchive ar(&file, mfc::CArchive::load);
  mfc::CObList list;
  try {
    list.Serialize(ar);
  } catch (const std::exception&) {
  }
  list.DeleteAll();
  return 0;
}
