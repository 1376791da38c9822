// Objects owned by a thread. An owned object records the thread that made it; a call from
// another thread is carried to the owner as a cross-thread send and runs there, in the owner's
// next wait (GetMessage, PeekMessage, Pump, MsgWaitForMultipleObjects, its own sends), while
// the caller keeps handling what is sent to it. A call whose owner thread has ended fails with
// RPC_E_DISCONNECTED instead of waiting.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/com/dispatch.h"

namespace platform::com {

/// One thread's landing place for calls from other threads (opaque).
class Apartment;
using ApartmentRef = std::shared_ptr<Apartment>;

/// The calling thread's apartment, made on first use (with a hidden message-only window of the
/// thread, which receives the calls). Make it on the owner thread before other threads call.
PLATFORM_COM_API ApartmentRef CurrentApartment();
/// True when called on the apartment's thread.
PLATFORM_COM_API bool IsCurrentApartment(const ApartmentRef& apartment);
/// False once the apartment's thread has ended.
PLATFORM_COM_API bool ApartmentAlive(const ApartmentRef& apartment);
/// The apartment's liveness as a flag to read without a lock (it lives as long as the apartment).
PLATFORM_COM_API const std::atomic<bool>* ApartmentAliveFlag(const ApartmentRef& apartment);

/// Runs fn on the apartment's thread and returns its result: at once when called there,
/// otherwise as a cross-thread send. RPC_E_DISCONNECTED (fn not run) when the thread has ended
/// or ends before handling the call.
PLATFORM_COM_API HRESULT CallInApartment(const ApartmentRef& apartment, const std::function<HRESULT()>& fn);

/// An IDispatch that carries every call to target's owner thread (the calling thread's
/// apartment when owner is null). The proxy keeps target alive; releasing the last reference
/// on another thread releases target on its owner.
PLATFORM_COM_API HRESULT CreateProxyObject(IDispatch* target, const ApartmentRef& owner, IDispatch** proxy);

/// Base of hand-written proxies of fixed interfaces: holds the target and its owner, and runs
/// calls there (see CallInApartment).
template <class Itf>
class ProxyOf {
 public:
  ProxyOf(Itf* target, ApartmentRef owner) : target_(target), owner_(std::move(owner)) {
    if (target_) target_->AddRef();
  }
  ~ProxyOf() {
    Itf* t = target_;
    if (t) CallInApartment(owner_, [t] { return static_cast<HRESULT>(t->Release() * 0); });
  }
  ProxyOf(const ProxyOf&) = delete;
  ProxyOf& operator=(const ProxyOf&) = delete;
  /// Runs call(target) on the owner thread.
  template <class F>
  HRESULT Call(F&& call) {
    Itf* t = target_;
    return CallInApartment(owner_, [&] { return call(t); });
  }

 private:
  Itf* target_;
  ApartmentRef owner_;
};

}  // namespace platform::com
