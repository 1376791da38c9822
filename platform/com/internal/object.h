// The reference count, the one-interface QueryInterface and the live-object count that most of
// the layer's own objects share: derive from Counted<Itf> and implement Itf's methods only.
#pragma once

#include <atomic>

#include "platform/com/com.h"

namespace platform::com::internal {

template <class Itf>
class Counted : public Itf {
 public:
  Counted() { CountObject(+1); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == Itf::kIid) {
      *ppv = static_cast<Itf*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override {
    const long r = --ref_;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }

 protected:
  virtual ~Counted() { CountObject(-1); }

 private:
  std::atomic<long> ref_{0};
};

}  // namespace platform::com::internal
