// Calls on objects owned by a thread: from a worker they run on the owner, in its waits; once
// the owner has ended they fail with RPC_E_DISCONNECTED instead of waiting. Run under
// ThreadSanitizer too (the "tsan" label).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com/apartment.h"
#include "platform/com/atl.h"
#include "platform/com/comptr.h"
#include "platform/com/git.h"
#include "platform/com/tests/test_support.h"
#include "platform/winapi/winapi.h"

namespace comtest {
namespace {

using namespace platform::com;

constexpr DISPID kWhere = 1;

// An apartment-threaded object whose method answers the thread it runs on.
class Owned : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<Owned> {
 public:
  BEGIN_COM_MAP(Owned)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
  static const DispatchTable& DispatchMembers() {
    static const DispatchTable table{
        {kWhere, L"Where", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           static_cast<Owned*>(s)->calls++;  // only ever touched on the owner thread
           if (r) {
             r->vt = VT_UI4;
             r->ulVal = GetCurrentThreadId();
           }
           return S_OK;
         }},
    };
    return table;
  }
  int calls = 0;
};

IDispatch* NewOwned() {
  CComObject<Owned>* o = nullptr;
  CComObject<Owned>::CreateInstance(&o);
  o->AddRef();
  return static_cast<IDispatch*>(o);
}

// The owner's wait: the 25.141 shape, a message wait that handles what other threads send.
void WaitPumping(const std::atomic<bool>& done) {
  while (!done.load()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
}

// A fixed interface and its hand-written proxy: each method runs on the owner.
struct IProbe : IUnknown {
  static constexpr IID kIid{0x7A0C1E55, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 9}};
  virtual HRESULT Thread(DWORD* tid) = 0;
};

class Probe : public CComObjectRootEx<CComSingleThreadModel>, public IProbe {
 public:
  BEGIN_COM_MAP(Probe)
  COM_INTERFACE_ENTRY(IProbe)
  END_COM_MAP()
  HRESULT Thread(DWORD* tid) override {
    *tid = GetCurrentThreadId();
    return S_OK;
  }
};

class ProbeProxy final : public IProbe, public platform::com::ProxyOf<IProbe> {
 public:
  using ProxyOf::ProxyOf;
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid != IID_IUnknown && iid != IProbe::kIid) return E_NOINTERFACE;
    *ppv = static_cast<IProbe*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++ref_; }
  ULONG Release() override {
    const ULONG r = --ref_;
    if (!r) delete this;
    return r;
  }
  HRESULT Thread(DWORD* tid) override {
    return Call([&](IProbe* t) { return t->Thread(tid); });
  }

 private:
  std::atomic<ULONG> ref_{1};
};

class Threads : public ComTest {};

TEST_F(Threads, FixedInterfaceProxyRunsOnTheOwner) {
  CComObject<Probe>* probe = nullptr;
  CComObject<Probe>::CreateInstance(&probe);
  probe->AddRef();
  auto* proxy = new ProbeProxy(probe, platform::com::CurrentApartment());
  probe->Release();  // the proxy holds it
  std::atomic<bool> done{false};
  DWORD seen = 0;
  HRESULT hr = E_FAIL;
  std::thread worker([&] {
    hr = proxy->Thread(&seen);
    done = true;
  });
  WaitPumping(done);
  worker.join();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(seen, GetCurrentThreadId());
  proxy->Release();
}

TEST_F(Threads, GlobalTableRefusesFixedInterfacesOfOwnedObjectsToOtherThreads) {
  CComObject<Probe>* probe = nullptr;
  CComObject<Probe>::CreateInstance(&probe);
  probe->AddRef();
  IGlobalInterfaceTable* git = nullptr;
  CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                   reinterpret_cast<void**>(&git));
  DWORD cookie = 0;
  ASSERT_EQ(git->RegisterInterfaceInGlobal(static_cast<IProbe*>(probe), IProbe::kIid, &cookie), S_OK);
  probe->Release();
  HRESULT there = E_FAIL, identity = E_FAIL;
  std::thread worker([&] {
    IProbe* p = nullptr;
    there = git->GetInterfaceFromGlobal(cookie, IProbe::kIid, reinterpret_cast<void**>(&p));
    IUnknown* u = nullptr;
    identity = git->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&u));
    if (u) u->Release();  // reference counting is safe from any thread
  });
  worker.join();
  EXPECT_EQ(there, RPC_E_WRONG_THREAD);
  EXPECT_EQ(identity, S_OK);
  IProbe* here = nullptr;
  EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IProbe::kIid, reinterpret_cast<void**>(&here)), S_OK);
  here->Release();
  git->RevokeInterfaceFromGlobal(cookie);
  git->Release();
}

TEST_F(Threads, CallFromAWorkerRunsOnTheOwner) {
  const DWORD main_tid = GetCurrentThreadId();
  IDispatch* obj = NewOwned();
  IGlobalInterfaceTable* git = nullptr;
  CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                   reinterpret_cast<void**>(&git));
  DWORD cookie = 0;
  ASSERT_EQ(git->RegisterInterfaceInGlobal(obj, IID_IDispatch, &cookie), S_OK);

  std::atomic<bool> done{false};
  DWORD worker_tid = 0, direct = 0, proxied = 0;
  HRESULT direct_hr = E_FAIL, proxied_hr = E_FAIL;
  std::thread worker([&] {
    worker_tid = GetCurrentThreadId();
    VARIANT r;
    VariantInit(&r);
    // Straight through the object's own pointer: its dispatch carries the call over.
    direct_hr = platform::com::InvokeByDispid(obj, kWhere, DISPATCH_METHOD, nullptr, 0, &r);
    direct = r.ulVal;
    // Through the global table: a proxy to the owner.
    IDispatch* proxy = nullptr;
    if (SUCCEEDED(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, reinterpret_cast<void**>(&proxy)))) {
      VariantInit(&r);
      proxied_hr = platform::com::InvokeByName(proxy, L"where", DISPATCH_METHOD, nullptr, 0, &r);
      proxied = r.ulVal;
      proxy->Release();
    }
    done = true;
  });
  WaitPumping(done);
  worker.join();
  EXPECT_NE(worker_tid, main_tid);
  EXPECT_EQ(direct_hr, S_OK);
  EXPECT_EQ(proxied_hr, S_OK);
  EXPECT_EQ(direct, main_tid);
  EXPECT_EQ(proxied, main_tid);
  EXPECT_EQ(static_cast<CComObject<Owned>*>(obj)->calls, 2);
  git->RevokeInterfaceFromGlobal(cookie);
  git->Release();
  obj->Release();
}

// The owner sends to a worker's window, and the worker's handler calls back into the owner's
// object: the owner handles the call inside its own send, so neither waits for the other.
IDispatch* g_callback_target = nullptr;
LRESULT CALLBACK CallBackProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 7) {
    _variant_t r;
    const HRESULT hr = InvokeByDispid(g_callback_target, kWhere, DISPATCH_METHOD, nullptr, 0, &r);
    return SUCCEEDED(hr) ? static_cast<LRESULT>(r.ulVal) : -1;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(Threads, CallBackIntoTheOwnerDuringItsOwnSend) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CallBackProc;
    wc.lpszClassName = L"ComTestCallBack";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  g_callback_target = NewOwned();
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    HWND w =
        CreateWindowExW(0, L"ComTestCallBack", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    window = w;
    WaitPumping(stop);
    DestroyWindow(w);
  });
  while (!window.load()) std::this_thread::yield();
  const LRESULT where = SendMessageW(window.load(), WM_APP + 7, 0, 0);
  EXPECT_EQ(static_cast<DWORD>(where), GetCurrentThreadId());
  stop = true;
  worker.join();
  g_callback_target->Release();
  g_callback_target = nullptr;
}

TEST_F(Threads, OwnerThatEndedFailsClearly) {
  IDispatch* obj = nullptr;
  DWORD cookie = 0;
  IGlobalInterfaceTable* git = nullptr;
  CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                   reinterpret_cast<void**>(&git));
  std::thread owner([&] {
    obj = NewOwned();
    git->RegisterInterfaceInGlobal(obj, IID_IDispatch, &cookie);
  });
  owner.join();  // the owner thread is gone; its apartment refuses calls
  VARIANT r;
  VariantInit(&r);
  EXPECT_EQ(platform::com::InvokeByDispid(obj, kWhere, DISPATCH_METHOD, nullptr, 0, &r), RPC_E_DISCONNECTED);
  EXPECT_EQ(static_cast<CComObject<Owned>*>(obj)->calls, 0) << "never run on the caller";
  IDispatch* proxy = nullptr;
  EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, reinterpret_cast<void**>(&proxy)),
            RPC_E_DISCONNECTED);
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
  git->Release();
  obj->Release();
}

TEST_F(Threads, ProxyOfAnObjectOwnedByAWorker) {
  // The owner is a worker with a message loop; the main thread calls through a proxy.
  std::atomic<bool> ready{false}, stop{false};
  IDispatch* obj = nullptr;
  platform::com::ApartmentRef owner_apartment;
  DWORD owner_tid = 0;
  std::thread owner([&] {
    owner_tid = GetCurrentThreadId();
    obj = NewOwned();
    owner_apartment = platform::com::CurrentApartment();
    ready = true;
    WaitPumping(stop);
    obj->Release();  // the owner lets its object go before it ends
  });
  while (!ready.load()) std::this_thread::yield();
  IDispatch* proxy = nullptr;
  obj->AddRef();
  ASSERT_EQ(platform::com::CreateProxyObject(obj, owner_apartment, &proxy), S_OK);
  obj->Release();
  _variant_t r;
  ASSERT_EQ(platform::com::InvokeByDispid(proxy, kWhere, DISPATCH_METHOD, nullptr, 0, &r), S_OK);
  EXPECT_EQ(r.ulVal, owner_tid);
  proxy->Release();
  stop = true;
  owner.join();
  EXPECT_FALSE(platform::com::ApartmentAlive(owner_apartment));
  EXPECT_EQ(platform::com::CallInApartment(owner_apartment, [] { return S_OK; }), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace comtest
