// One enumerator for the layer's IEnumXxx interfaces: a snapshot of items, a position, and a
// way to hand out a copy of an item (AddRef'd interfaces, copied names).
#pragma once

#include <atomic>
#include <vector>

#include "platform/com/com.h"

namespace platform::com::internal {

// Walks a fixed list of items for one enumeration interface. Traits decides what owning an item
// means: the constructor holds each one, Next gives out copies and the destructor drops them. The
// count starts at zero, so the creator must take the first reference.
template <class Itf, class Item, class Traits>
class Enumerator final : public Itf {
 public:
  explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {
    for (auto& i : items_) Traits::Hold(i);
    CountObject(+1);
  }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == Itf::kIid) {
      *ppv = static_cast<Itf*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override {
    // Kept in a local because no member may be read after delete.
    const long r = --ref_;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG n = 0;
    // With one item left, a request for two copies one, sets fetched to 1 and returns S_FALSE.
    for (; n < count && pos_ < items_.size(); ++n, ++pos_) out[n] = Traits::Copy(items_[pos_]);
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    pos_ += count;
    if (pos_ <= items_.size()) return S_OK;
    // At position 3 of 5, Skip(4) reaches 7 and is pulled back to 5.
    pos_ = items_.size();
    return S_FALSE;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(Itf** out) override {
    if (!out) return E_POINTER;
    // The constructor holds every item again, so each enumerator drops its own.
    auto* e = new Enumerator(items_);
    e->pos_ = pos_;
    e->AddRef();
    *out = e;
    return S_OK;
  }

 private:
  ~Enumerator() {
    for (auto& i : items_) Traits::Drop(i);
    CountObject(-1);
  }
  std::atomic<long> ref_{0};
  std::vector<Item> items_;
  std::size_t pos_ = 0;
};

}  // namespace platform::com::internal
