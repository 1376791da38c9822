// Thread-owned objects: calls from other threads become cross-thread sends to a hidden window
// of the owner thread, and fail cleanly once that thread has ended.
#include "platform/com/apartment.h"

#include <condition_variable>
#include <mutex>

#include "platform/com/com.h"
#include "platform/com/internal/object.h"
#include "platform/winapi/winapi.h"

namespace platform::com {

class Apartment {
 public:
  HWND hwnd = nullptr;
  std::mutex mu;
  std::condition_variable cv;
  bool alive = true;
  std::atomic<bool> alive_flag{true};
  int inflight = 0;

  // On the owner thread as it ends: refuse new calls, answer those on their way, then go.
  void Shutdown() {
    {
      std::lock_guard lock(mu);
      alive = false;
      alive_flag = false;
    }
    for (;;) {
      {
        std::unique_lock lock(mu);
        if (inflight == 0) break;
        cv.wait_for(lock, std::chrono::milliseconds(2));
      }
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles the sends that arrived
    }
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
  }
};

namespace {

constexpr const wchar_t* kClass = L"TarnwellComApartment";

struct Call {
  const std::function<HRESULT()>* fn;
  HRESULT result = RPC_E_DISCONNECTED;
  bool ran = false;
};

UINT CallMessage() {
  static const UINT m = RegisterWindowMessageW(L"TarnwellComCall");
  return m;
}

LRESULT CALLBACK ApartmentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == CallMessage() && wp) {
    auto* a = reinterpret_cast<Apartment*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    auto* c = reinterpret_cast<Call*>(wp);
    bool alive = false;
    if (a) {
      std::lock_guard lock(a->mu);
      alive = a->alive;
    }
    if (alive) {
      c->result = (*c->fn)();
      c->ran = true;
    }
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void EnsureClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ApartmentProc;
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
  });
}

struct Holder {
  ApartmentRef apartment;
  ~Holder() {
    if (apartment) apartment->Shutdown();
  }
};
thread_local Holder t_holder;
thread_local Apartment* t_current = nullptr;

}  // namespace

ApartmentRef CurrentApartment() {
  if (t_current) return t_holder.apartment;
  // The thread's message queue first, so that it is still there when this thread's apartment
  // shuts down (thread-local objects go in the reverse order of their making).
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  EnsureClass();
  CallMessage();
  auto a = std::make_shared<Apartment>();
  a->hwnd = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(a->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(a.get()));
  platform::winapi::ExcludeFromLiveCounts(a->hwnd);  // lives as long as the thread
  t_holder.apartment = a;
  t_current = a.get();
  return a;
}

bool IsCurrentApartment(const ApartmentRef& apartment) { return apartment && apartment.get() == t_current; }

bool ApartmentAlive(const ApartmentRef& apartment) {
  if (!apartment) return false;
  std::lock_guard lock(apartment->mu);
  return apartment->alive;
}

const std::atomic<bool>* ApartmentAliveFlag(const ApartmentRef& apartment) {
  return apartment ? &apartment->alive_flag : nullptr;
}

HRESULT CallInApartment(const ApartmentRef& owner, const std::function<HRESULT()>& fn) {
  // Callers pass their object's own member, and the call may delete that object (its last
  // release): hold the apartment here.
  const ApartmentRef apartment = owner;
  if (!apartment) return E_POINTER;
  if (apartment.get() == t_current) return fn();
  HWND target;
  {
    std::lock_guard lock(apartment->mu);
    if (!apartment->alive) return RPC_E_DISCONNECTED;
    ++apartment->inflight;
    target = apartment->hwnd;
  }
  Call call{&fn};
  SendMessageW(target, CallMessage(), reinterpret_cast<WPARAM>(&call), 0);
  {
    std::lock_guard lock(apartment->mu);
    --apartment->inflight;
  }
  apartment->cv.notify_all();
  return call.ran ? call.result : RPC_E_DISCONNECTED;
}

namespace {

class DispatchProxy final : public internal::Counted<IDispatch> {
 public:
  DispatchProxy(IDispatch* target, ApartmentRef owner) : target_(target), owner_(std::move(owner)) {
    target_->AddRef();
  }
  HRESULT GetTypeInfoCount(UINT* n) override {
    return CallInApartment(owner_, [&] { return target_->GetTypeInfoCount(n); });
  }
  HRESULT GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
    return CallInApartment(owner_, [&] { return target_->GetTypeInfo(i, lcid, info); });
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return CallInApartment(owner_, [&] { return target_->GetIDsOfNames(riid, names, count, lcid, ids); });
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override {
    return CallInApartment(
        owner_, [&] { return target_->Invoke(id, riid, lcid, flags, params, result, excep, arg_err); });
  }

 private:
  ~DispatchProxy() {
    IDispatch* t = target_;
    // The target goes on its owner; when the owner has ended there is nobody else to do it.
    if (CallInApartment(owner_, [t] {
          t->Release();
          return S_OK;
        }) == RPC_E_DISCONNECTED)
      t->Release();
  }
  IDispatch* target_;
  ApartmentRef owner_;
};

}  // namespace

HRESULT CreateProxyObject(IDispatch* target, const ApartmentRef& owner, IDispatch** proxy) {
  if (!target || !proxy) return E_POINTER;
  *proxy = new DispatchProxy(target, owner ? owner : CurrentApartment());
  (*proxy)->AddRef();
  return S_OK;
}

}  // namespace platform::com
