// What the adapter classes share: the global critical section, the host-call check, the
// process-wide state set by CreateModeler, and the template base CTopolObject with its registry
// of one adapter per host object.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <unordered_map>

#include "platform/cadhost/host_api.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/com/comptr.h"
#include "platform/znq/znq_unknown.h"
#include "topology/critical_section.h"

namespace brepsa {

/// The library's one re-entrant critical section.
CZNQCriticalSection& GetGlobalCriticalSection();
/// Holds the global section for its lifetime.
class SectionLock {
 public:
  SectionLock() { GetGlobalCriticalSection().Lock(lock_); }

 private:
  boost::shared_ptr<CZNQCriticalSectionLock> lock_;
};

/// The host-call check: true for a result >= 0 other than S_FALSE; a negative result logs
/// "JQ error: <text> return <hr>." at level 1.
bool CheckHostCall(HRESULT hr, const char* text);

/// Process-wide state written by CreateModeler.
struct ModuleState {
  cadhost::IKdMill* application = nullptr;  // no reference held
  long userTag = -1;
  long lookupTag = -1;
  bool kernelLoadAttempted = false;
  void* kernelHandle = nullptr;
};
ModuleState& State();

/// Base of every adapter class: the counted host pointer, the weak self reference and the
/// registry entry keyed by the host pointer.
template <class Impl, class Itf, class Host>
class CTopolObject : public Itf, public CZNQAPIBaseClass<Impl>, public boost::enable_shared_from_this<Impl> {
 public:
  /// The adapter for a host object: the same one while it lives, a fresh one otherwise; empty
  /// for a null host.
  static boost::shared_ptr<Impl> GetOrCreate(Host* host) {
    if (!host) return {};
    SectionLock lock;
    auto& registry = Registry();
    auto it = registry.find(host);
    // The entry is read through this base: an adapter on its way out is no longer an Impl.
    if (it != registry.end())
      if (boost::shared_ptr<Impl> alive = it->second->weak_from_this().lock()) return alive;
    // Not known, or its adapter is on its way out (its destructor waits for the section and
    // leaves an entry that maps to a newer adapter alone): a fresh adapter.
    boost::shared_ptr<Impl> made(new Impl());
    made->host_ = host;  // one AddRef
    made->OnHostAttached();
    registry[host] = made.get();
    return made;
  }

  ~CTopolObject() override {
    SectionLock lock;
    if (Host* host = host_.GetInterfacePtr()) {
      auto& registry = Registry();
      auto it = registry.find(host);
      if (it != registry.end() && it->second == this) registry.erase(it);
      host_.Release();
    }
  }

  /// The wrapped host object (valid while the adapter lives).
  Host* Object() const { return host_.GetInterfacePtr(); }
  /// Adapters in the registry of this class (for tests).
  static std::size_t RegistrySize() {
    SectionLock lock;
    return Registry().size();
  }

 protected:
  CTopolObject() = default;
  static std::unordered_map<Host*, CTopolObject*>& Registry() {
    static std::unordered_map<Host*, CTopolObject*> registry;
    return registry;
  }
  /// A shared pointer to this adapter; empty when it is being destroyed.
  boost::shared_ptr<Impl> Self() { return this->weak_from_this().lock(); }
  /// The host pointer as the topology object interfaces hand it out.
  long HostObject(boost::any& out) {
    out = Object();
    return 0;
  }
  long HostDispatch(boost::any& out) {
    out = static_cast<IDispatch*>(Object());
    return 0;
  }
  template <class... Interfaces>
  long Answer(boost::any& request) {
    try {
      return this->template AnswerQuery<Interfaces...>(request);
    } catch (...) {
      return 2;
    }
  }

  _com_ptr_t<Host> host_;
};

/// The host object inside an adapter of this library (null for another kind of object).
cadhost::IBody2* HostBodyOf(const boost::shared_ptr<IZNQTopolBody>& body);
cadhost::IFace2* HostFaceOf(const boost::shared_ptr<IZNQTopolFace>& face);

}  // namespace brepsa
