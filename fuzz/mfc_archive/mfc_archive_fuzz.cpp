// Reads arbitrary bytes as an archive holding a list of objects of two serial classes: the
// reader must end in an archive error that leaves the list as it was and no object behind, or
// in a list that writes back to bytes which read and write again to the same bytes; never in a
// crash or a leak.
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/mfc/frame.h"

namespace {

using fuzz_support::Check;

// Every probe alive: the run frees each once, whichever lists refer to it.
std::set<mfc::CObject*>& Probes() {
  static std::set<mfc::CObject*> probes;
  return probes;
}

class Probe : public mfc::CObject {
  DECLARE_SERIAL(Probe)

 public:
  Probe() { Probes().insert(this); }
  ~Probe() override { Probes().erase(this); }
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
  // Children may be references to objects read elsewhere (the sensor itself among them), so the
  // sensor does not own them.
  mfc::CObList children;
  void Serialize(mfc::CArchive& ar) override {
    Probe::Serialize(ar);
    if (ar.IsStoring()) ar << gain;
    else ar >> gain;
    children.Serialize(ar);
  }
};
IMPLEMENT_SERIAL(Sensor, Probe, 1)

// Frees what a read made, each object once: the probes, and the other objects (lists read as
// elements, for one) that the top list's and the lists' items reach.
void FreeAll(mfc::CObList& top) {
  std::set<mfc::CObject*> all(Probes().begin(), Probes().end());
  std::vector<mfc::CObList*> lists{&top};
  for (mfc::CObject* p : Probes())
    if (auto* s = dynamic_cast<Sensor*>(p)) lists.push_back(&s->children);
  while (!lists.empty()) {
    mfc::CObList* list = lists.back();
    lists.pop_back();
    for (int i = 0; i < list->GetCount(); ++i) {
      mfc::CObject* o = list->GetAt(i);
      if (o && all.insert(o).second)
        if (auto* inner = dynamic_cast<mfc::CObList*>(o)) lists.push_back(inner);
    }
    list->RemoveAll();
  }
  for (mfc::CObject* o : all) delete o;
}

// Reads bytes into list; false when the archive refused them.
bool Load(const std::string& bytes, mfc::CObList& list) {
  std::vector<char> copy(bytes.begin(), bytes.end());
  FILE* f = copy.empty() ? tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
  if (!f) std::abort();
  mfc::CFile file;
  file.Attach(f, L"fuzz");
  mfc::CArchive ar(&file, mfc::CArchive::load);
  try {
    list.Serialize(ar);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Store(mfc::CObList& list) {
  char* buffer = nullptr;
  std::size_t size = 0;
  {
    mfc::CFile file;
    file.Attach(open_memstream(&buffer, &size), L"stored");
    mfc::CArchive ar(&file, mfc::CArchive::store);
    list.Serialize(ar);
  }
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mfc::CObList list;
  if (!Load(std::string(reinterpret_cast<const char*>(data), size), list)) {
    Check(list.IsEmpty() && Probes().empty());
    return 0;
  }
  // What was read writes back to bytes that read and write again unchanged.
  const std::string once = Store(list);
  FreeAll(list);
  mfc::CObList again;
  Check(Load(once, again));
  Check(Store(again) == once);
  FreeAll(again);
  Check(Probes().empty());
  return 0;
}
