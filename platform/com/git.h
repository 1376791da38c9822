// The global interface table: hands an interface from one thread to another. An interface of
// an object owned by a thread comes back, on another thread, as a proxy that runs its dispatch
// calls on the owner.
#pragma once

#include "platform/com/types.h"

struct IGlobalInterfaceTable : IUnknown {
  static constexpr IID kIid{0x00000146, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /// Keeps a reference to object (asked for riid) under a new cookie.
  virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) = 0;
  /// E_INVALIDARG for an unknown cookie.
  virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
  /// The interface for the calling thread: the object itself on the registering thread; on
  /// another thread, for IDispatch, a proxy to the registering thread (CreateProxyObject), and
  /// for other interfaces of an object owned by a thread RPC_E_WRONG_THREAD (their calls would
  /// run on the caller); free-threaded objects hand out any interface.
  virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) = 0;

 protected:
  ~IGlobalInterfaceTable() = default;
};
inline constexpr const IID& IID_IGlobalInterfaceTable = IGlobalInterfaceTable::kIid;
/// CoCreateInstance of this class gives the process's table.
inline constexpr CLSID CLSID_StdGlobalInterfaceTable{
    0x00000323, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
