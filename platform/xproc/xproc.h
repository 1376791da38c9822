// Objects across the processes of one user: a running object table that every process of the
// user sees, and calls into an object of another process through a proxy that answers IDispatch.
// The transport is a Unix-domain socket per serving process in a private runtime folder (0700,
// owned by the user); both ends check the peer's user id (SO_PEERCRED) and drop strangers.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/rot.h"

#define PLATFORM_XPROC_API __attribute__((visibility("default")))

namespace platform::xproc {

/// The private folder of the user's endpoints and table entries: TARNWELL_XPROC_DIR when set,
/// else $XDG_RUNTIME_DIR/tarnwell-xproc, else /tmp/tarnwell-xproc-UID. It is made 0700 when
/// missing; an existing one must be a real folder owned by this user and closed to others.
/// Empty, with why filled, when that cannot be had.
PLATFORM_XPROC_API std::string RuntimeFolder(std::string* why = nullptr);

/// Runs one incoming call on the thread that owns the objects and returns when it has run.
/// The default runs it on the connection's thread, one call at a time in the process.
using CallRunner = std::function<void(const std::function<void()>&)>;
PLATFORM_XPROC_API void SetCallRunner(CallRunner runner);

/// Makes the process's running object table the user's shared one (GetRunningObjectTable,
/// RegisterActiveObject and GetActiveObject then see the entries of every process of the
/// user). Entries this process registers are served by its endpoint, started here.
/// False with why when the runtime folder or the endpoint cannot be had.
PLATFORM_XPROC_API bool UseSharedRunningObjectTable(std::string* why = nullptr);

/// Connections from other processes open on this process's endpoint now.
PLATFORM_XPROC_API int ServingConnections();

/// Ends this process's endpoint and removes its table entries (also done at exit).
PLATFORM_XPROC_API void StopServing();

/// The object of a class served by another process: the class's active object in the shared
/// table; when there is none and the classes root names the class's LocalServer32 program
/// (value "ServerExecutable", else the default value without quotes), that program is started
/// with "-Embedding" and waited for up to `wait`. REGDB_E_CLASSNOTREG when the class is known
/// nowhere, CO_E_SERVER_EXEC_FAILURE when its program did not register it in time.
PLATFORM_XPROC_API HRESULT GetLocalServerObject(REFCLSID clsid, REFIID riid, void** ppv,
                                                std::chrono::milliseconds wait = std::chrono::seconds(10));

/// Whether obj is a proxy of an object in another process.
PLATFORM_XPROC_API bool IsProxy(IUnknown* obj);

/// The pid of the process that serves a proxy (0 for a local object).
PLATFORM_XPROC_API long ProxyServerPid(IUnknown* obj);

/// An IDispatch whose members are functions: what a server hands out when it answers a few
/// DISPIDs. Other interfaces can be answered by other objects (QueryInterface gives them).
class PLATFORM_XPROC_API FunctionDispatch final : public IDispatch {
 public:
  /// params as Invoke received them (arguments with GetDispatchArg); result may be null.
  using Member = std::function<HRESULT(DISPPARAMS* params, VARIANT* result)>;
  /// A new object with one reference, owned by the caller.
  static FunctionDispatch* Create();
  void On(DISPID id, Member member);
  /// The same, with the member's name for callers that go by name (matched without case).
  void On(DISPID id, const wchar_t* name, Member member);
  /// QueryInterface for iid gives object (AddRef'd at each ask); null: E_NOINTERFACE.
  void Answer(REFIID iid, IUnknown* object);
  /// QueryInterface for iid gives this object (a dispatch interface it stands for).
  void Implements(REFIID iid);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override;

 private:
  FunctionDispatch();
  ~FunctionDispatch();
  struct State;
  State* state_;
};

}  // namespace platform::xproc
