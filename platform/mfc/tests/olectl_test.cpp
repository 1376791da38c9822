// ActiveX controls of the layer: a control module registers its control with the exact keys
// and unregisters them, the test container makes the control by ProgID, calls it by DISPID and
// by name, receives its events by DISPID, round-trips its persisted properties, and a dialog
// template hosting it applies the template's properties and routes its events to ON_EVENT.
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/stream.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/olectl.h"
#include "platform/mfc/tests/test_control.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"
#include "platform_mfc_tests_res.h"

namespace {

using namespace mfc;
namespace pc = platform::com;

// Fixture for the tests below. Each test gets its own registry root, the loaded control module
// with its two registration entry points, and a visible host window as the parent for control
// sites. The test body calls reg_ itself, so registration is part of what it checks; TearDown
// unregisters in any case. A test must release the interface pointers it took before it ends, or
// the live-object check in TearDown fails.
class ActiveX : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    previous_root_ = pc::GetClassesRoot();
    // The root holds the process id and the test name, for example ...\4711\SomeTest\Classes, so
    // test processes running side by side do not see each other's keys and the user's real classes
    // stay untouched. It has to be set before reg_ runs, because registration writes below the
    // current root.
    pc::SetClassesRoot({HKEY_CURRENT_USER, L"Software\\TarnwellMfcTests\\" + std::to_wstring(::getpid()) + L"\\" +
                                               Name() + L"\\Classes"});
    // Taken before a control exists. TearDown and the lifetime tests compare against this number
    // and not against zero, so objects that were already alive do not count as leaks.
    live_ = pc::LiveObjects();
    module_ = LoadLibraryW(L"mfc_test_control.dll");
    ASSERT_TRUE(module_) << "libmfc_test_control.so beside the test";
    reg_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllRegisterServer"));
    unreg_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllUnregisterServer"));
    // A failed ASSERT here leaves SetUp early and skips the test body, but TearDown still runs, so
    // the fields it uses need usable initial values.
    ASSERT_TRUE(reg_ && unreg_);
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  // The order matters. The host window goes first, with what is still parented to it;
  // unregistering happens while the test's root is still in force; the objects are counted before
  // COM is shut down; only then does the previous root come back.
  void TearDown() override {
    host_.DestroyWindow();
    // Null when SetUp stopped before it found the entry point.
    if (unreg_) unreg_();
    EXPECT_EQ(pc::LiveObjects(), live_) << "controls left alive";
    pc::SetClassesRoot(previous_root_);
    CoUninitialize();
    Desktop::TearDown();
  }
  // Widens the test name character by character, which is right for ASCII names, and test names
  // are C++ identifiers.
  static std::wstring Name() {
    const std::string n = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::wstring(n.begin(), n.end());
  }
  // The braced text form of the class id, as used in key names. It takes 38 characters and a
  // terminator, so 64 is enough.
  static std::wstring Clsid() {
    wchar_t buf[64];
    StringFromGUID2(test_control::kClsid, buf, 64);
    return buf;
  }
  pc::ClassesRoot previous_root_;
  // Count of live COM objects before the test made its own.
  long live_ = 0;
  HMODULE module_ = nullptr;
  HRESULT (*reg_)() = nullptr;
  HRESULT (*unreg_)() = nullptr;
  CWnd host_;
};

TEST_F(ActiveX, TheControlModuleRegistersTheExactKeysAndUnregistersThem) {
  ASSERT_EQ(reg_(), S_OK);
  // The class's own key; the sub-keys in the table hang below it.
  const std::wstring key = L"CLSID\\" + Clsid();
  struct Case {
    std::wstring sub_key, value, expected;
  };
  // Each row is a key, a value name and the expected data; an empty value name means the key's
  // default value. MiscStatus itself is 0, while its sub-key 1, for the content aspect, holds the
  // flags as one decimal number: 256 + 131072 + 128 + 16 + 1 = 131473.
  const Case cases[] = {
      {key, L"", L"Tarnwell test gauge"},
      {key + L"\\ProgID", L"", test_control::kProgId},
      {key + L"\\VersionIndependentProgID", L"", L"Tarnwell.TestGauge"},
      {key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {key + L"\\MiscStatus", L"", L"0"},
      {key + L"\\MiscStatus\\1", L"",
       std::to_wstring(OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                       OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE)},
      {key + L"\\Version", L"", L"1.0"},
      {key + L"\\Verb\\0", L"", L"&Properties...,0,2"},
      {test_control::kProgId, L"", L"Tarnwell test gauge"},
      {std::wstring(test_control::kProgId) + L"\\CLSID", L"", Clsid()},
      {L"Tarnwell.TestGauge\\CurVer", L"", test_control::kProgId},
  };
  for (const Case& c : cases) {
    std::wstring got;
    // The key is printed with both checks, as the loop would otherwise not show which row failed.
    EXPECT_TRUE(pc::ReadClassesString(c.sub_key, c.value, &got)) << platform::ToUtf8(c.sub_key);
    EXPECT_EQ(got, c.expected) << platform::ToUtf8(c.sub_key);
  }
  std::wstring server;
  ASSERT_TRUE(pc::ReadClassesString(key + L"\\InprocServer32", L"", &server));
  // Only the file name is compared, since the directory in front of it depends on where the test
  // was built.
  EXPECT_NE(server.find(L"libmfc_test_control.so"), std::wstring::npos);
  // These two keys are markers: their presence is the information, so opening them is the whole
  // check.
  for (const wchar_t* k : {L"\\Control", L"\\Programmable"}) {
    HKEY h = nullptr;
    EXPECT_EQ(pc::OpenClassesKey(key + k, &h), ERROR_SUCCESS);
    if (h) RegCloseKey(h);
  }
  // Goes through the public lookup as well, which shows that the ProgID and its CLSID sub-key work
  // together and not just that the strings were written.
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(test_control::kProgId, &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, test_control::kClsid));
  ASSERT_EQ(unreg_(), S_OK);
  // The three top-level keys that registration made. A key that can't be opened is gone together
  // with its sub-keys, so the sub-keys need no check of their own.
  for (const std::wstring& k : {key, std::wstring(test_control::kProgId), std::wstring(L"Tarnwell.TestGauge")}) {
    HKEY h = nullptr;
    EXPECT_NE(pc::OpenClassesKey(k, &h), ERROR_SUCCESS) << platform::ToUtf8(k);
    if (h) RegCloseKey(h);
  }
}

// Reads a property by DISPID and returns it as a long. The result is converted to VT_I4 first, so
// a property that answers with another numeric type can be compared in the same way. A failed call
// is reported by the EXPECT but does not stop the calling test.
long GetLong(IDispatch* d, DISPID id) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(pc::InvokeByDispid(d, id, DISPATCH_PROPERTYGET, nullptr, 0, &v), S_OK);
  VARIANT i4;
  VariantInit(&i4);
  VariantChangeType(&i4, &v, 0, VT_I4);
  VariantClear(&v);
  return i4.lVal;
}

TEST_F(ActiveX, TheContainerMakesTheControlByProgIdAndItAnswersByDispidAndByNameAndFiresEvents) {
  ASSERT_EQ(reg_(), S_OK);
  {
    pc::ControlContainer container;
    pc::PropertyMap props;
    // Loaded through the control's property exchange, which writes the field directly. That is why
    // this 7 leaves no ValueChanged behind and the event count further down is 1, not 2.
    props.Set(L"Value", _variant_t(7L));
    HRESULT hr = S_OK;
    HWND site = container.CreateControl(host_.m_hWnd, 501, L"progid:Tarnwell.TestGauge.1", CRect(10, 10, 206, 58),
                                        props, &hr);
    ASSERT_TRUE(site) << std::hex << hr;
    // The caller owns this reference and releases it at the end of the block.
    IDispatch* d = container.DispatchOf(site);
    ASSERT_TRUE(d);
    EXPECT_EQ(GetLong(d, test_control::kDispValue), 7) << "the persisted property was applied";
    // The cast is needed because 0x8000000F has its top bit set and is negative as a long.
    EXPECT_EQ(static_cast<DWORD>(GetLong(d, DISPID_BACKCOLOR)), 0x8000000Fu) << "no saved colour: the ambient one";
    // By name, in any letter case; the put fires ValueChanged(12).
    _variant_t twelve(12L);
    // The control stood at 7, so putting 12 is a real change and fires one event. Putting the same
    // value again would fire none.
    EXPECT_EQ(pc::InvokeByName(d, L"vALUE", DISPATCH_PROPERTYPUT, &twelve, 1, nullptr), S_OK);
    EXPECT_EQ(GetLong(d, test_control::kDispValue), 12);
    ASSERT_EQ(container.Events().size(), 1u);
    EXPECT_EQ(container.Events()[0].id, test_control::kEventValueChanged);
    EXPECT_EQ(container.Events()[0].control_id, 501);
    ASSERT_EQ(container.Events()[0].args.size(), 1u);
    EXPECT_EQ(static_cast<const VARIANT&>(container.Events()[0].args[0]).lVal, 12);
    // A method, an unknown member and a wrong kind of call.
    EXPECT_EQ(pc::InvokeByDispid(d, test_control::kDispReset, DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
    // Reset goes through the same setter as a put, so it too has fired an event, with 0. The list
    // is cleared below before events are counted again.
    EXPECT_EQ(GetLong(d, test_control::kDispValue), 0);
    EXPECT_EQ(pc::InvokeByDispid(d, 99, DISPATCH_METHOD, nullptr, 0, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(pc::InvokeByName(d, L"NoSuchMember", DISPATCH_METHOD, nullptr, 0, nullptr), DISP_E_UNKNOWNNAME);
    // Stock properties: BackColor and Enabled, by DISPID and by name.
    _variant_t red(static_cast<long>(RGB(255, 0, 0)));
    EXPECT_EQ(pc::InvokeByDispid(d, DISPID_BACKCOLOR, DISPATCH_PROPERTYPUT, &red, 1, nullptr), S_OK);
    EXPECT_EQ(GetLong(d, DISPID_BACKCOLOR), static_cast<long>(RGB(255, 0, 0)));
    _variant_t off(false);
    EXPECT_EQ(pc::InvokeByName(d, L"Enabled", DISPATCH_PROPERTYPUT, &off, 1, nullptr), S_OK);
    // The site is a window of the container's; the control's own window is its first child.
    HWND control = GetWindow(site, GW_CHILD);
    ASSERT_TRUE(control);
    EXPECT_FALSE(IsWindowEnabled(control));
    // Frozen events are held back.
    IUnknown* u = container.ControlOf(site);
    IOleControl* oc = nullptr;
    ASSERT_EQ(u->QueryInterface(IOleControl::kIid, reinterpret_cast<void**>(&oc)), S_OK);
    // Drops the events of the 12 and of Reset, so the list can be checked for being empty.
    container.ClearEvents();
    oc->FreezeEvents(TRUE);
    // Reset left the value at 0, so this put changes it and would normally fire. That makes the
    // empty list proof of the freeze and not of an unchanged value. The value itself is still
    // stored, and the 12 is what gets saved below.
    EXPECT_EQ(pc::InvokeByDispid(d, test_control::kDispValue, DISPATCH_PROPERTYPUT, &twelve, 1, nullptr), S_OK);
    EXPECT_TRUE(container.Events().empty());
    oc->FreezeEvents(FALSE);
    oc->Release();
    // Extent in HIMETRIC of the 196 x 48 px site at 96 DPI.
    IOleObject* ole = nullptr;
    ASSERT_EQ(u->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)), S_OK);
    SIZEL extent{};
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    // The site is 206 - 10 = 196 pixels wide and 58 - 10 = 48 high. With 2540 HIMETRIC units to
    // the inch, 196 * 2540 / 96 is 5185.8, which MulDiv rounds to 5186, and the height is exactly
    // 1270.
    EXPECT_EQ(extent.cx, MulDiv(196, 2540, 96));
    EXPECT_EQ(extent.cy, MulDiv(48, 2540, 96));
    ole->Release();
    // Persistence round trip through the property stream, into a second control.
    IPersistStreamInit* ps = nullptr;
    ASSERT_EQ(u->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&ps)), S_OK);
    IStream* stream = nullptr;
    // TRUE makes the stream own its memory, which goes away with the last Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(ps->Save(stream, TRUE), S_OK);
    ps->Release();
    u->Release();
    pc::PropertyMap saved;
    LARGE_INTEGER zero{};
    // Save left the position behind the written data; without the seek, loading would start at the
    // end.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::string error;
    ASSERT_EQ(pc::LoadPropertyStream(stream, &saved, &error), S_OK) << error;
    stream->Release();
    ASSERT_TRUE(saved.Find(L"Value"));
    EXPECT_EQ(saved.Find(L"Value")->lVal, 12);
    EXPECT_EQ(saved.Find(L"_Version")->lVal, kControlPersistVersion);
    // The bare ProgID is accepted as well as the form with the progid: prefix used above. The
    // second control gets the first one's saved state while the first is still alive.
    HWND site2 = container.CreateControl(host_.m_hWnd, 502, test_control::kProgId, CRect(10, 70, 206, 118), saved);
    ASSERT_TRUE(site2);
    IDispatch* d2 = container.DispatchOf(site2);
    // Value, back colour and the disabled state all have to survive, so the stock properties are
    // covered as well as the control's own.
    EXPECT_EQ(GetLong(d2, test_control::kDispValue), 12);
    EXPECT_EQ(GetLong(d2, DISPID_BACKCOLOR), static_cast<long>(RGB(255, 0, 0)));
    EXPECT_FALSE(IsWindowEnabled(GetWindow(site2, GW_CHILD)));
    // Data of a newer major version are refused.
    pc::PropertyMap newer = saved;
    // The major version is in the high word, so this is 2.0. The rest of the map is left valid, so
    // the version alone can be the cause of the refusal.
    newer.Set(L"_Version", _variant_t(0x00020000L));
    EXPECT_EQ(container.CreateControl(host_.m_hWnd, 503, test_control::kProgId, CRect(0, 0, 10, 10), newer), nullptr);
    // Both references go before the closing brace, where the container is destroyed.
    d2->Release();
    d->Release();
  }
}

TEST_F(ActiveX, AClickOnTheControlReachesTheContainerAsAnEventAndTheControlMayBeDestroyedInIt) {
  ASSERT_EQ(reg_(), S_OK);
  pc::ControlContainer container;
  HWND site = container.CreateControl(host_.m_hWnd, 501, test_control::kProgId, CRect(10, 10, 110, 40), {});
  ASSERT_TRUE(site);
  {
    // A new control takes the container's ambient back colour (the button face, 0x8000000F).
    IDispatch* d = container.DispatchOf(site);
    EXPECT_EQ(static_cast<DWORD>(GetLong(d, DISPID_BACKCOLOR)), 0x8000000Fu);
    d->Release();
  }
  int clicks = 0;
  // Runs synchronously, inside the control's FireEvent, which is itself inside the handling of the
  // mouse message. Destroying the site here therefore pulls the window away while the control's
  // code is still on the stack, and the control has to last until those calls have returned.
  container.SetEventHandler([&](HWND s, const pc::RecordedEvent& e) {
    if (e.id == DISPID_CLICK) {
      ++clicks;
      DestroyWindow(s);  // the handler closes the control from inside its own event
    }
  });
  ui::test::Input::Click(ui::test::Input::At(GetWindow(site, GW_CHILD), 5, 5));
  // Exactly one: the destruction must neither lose the event nor repeat it.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(IsWindow(site));
}

// Searches depth first and returns the first window with the id, or null. GetDlgItem looks at
// direct children only, while the fields of a property page may sit in a window nested inside the
// dialog.
HWND FindId(HWND root, int id) {
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND deeper = FindId(c, id)) return deeper;
  }
  return nullptr;
}

TEST_F(ActiveX, ThePropertiesVerbShowsThePagesFromTheControlModuleAndAppliesThem) {
  ASSERT_EQ(reg_(), S_OK);
  pc::ControlContainer container;
  pc::PropertyMap props;
  props.Set(L"Value", _variant_t(7L));
  HWND site = container.CreateControl(host_.m_hWnd, 501, test_control::kProgId, CRect(10, 10, 206, 58), props);
  ASSERT_TRUE(site);
  IUnknown* u = container.ControlOf(site);
  IOleObject* ole = nullptr;
  ASSERT_EQ(u->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)), S_OK);
  u->Release();
  // Set up before DoVerb, because the verb shows the dialog and the script has to be waiting for
  // it. It first checks that the fields show the control's current state, 7 and the default
  // caption, then edits both and confirms.
  ui::test::Modal().ExpectDialog(L"Tarnwell test gauge Properties").Do([](ui::test::DialogDriver& d) {
    HWND value = FindId(d.hwnd(), 1501), caption = FindId(d.hwnd(), 1502);
    ASSERT_TRUE(value && caption);
    EXPECT_EQ(CWnd::FromHandle(value)->GetWindowText(), L"7");
    EXPECT_EQ(CWnd::FromHandle(caption)->GetWindowText(), L"Gauge");
    SetWindowTextW(value, L"33");
    SetWindowTextW(caption, L"Inlet");
    d.Click(IDOK);
  });
  // When this returns, the edits have been applied, so the properties can be read straight away.
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host_.m_hWnd, nullptr), S_OK);
  ole->Release();
  IDispatch* d = container.DispatchOf(site);
  EXPECT_EQ(GetLong(d, test_control::kDispValue), 33);
  VARIANT caption;
  VariantInit(&caption);
  EXPECT_EQ(pc::InvokeByName(d, L"Caption", DISPATCH_PROPERTYGET, nullptr, 0, &caption), S_OK);
  EXPECT_STREQ(caption.bstrVal, L"Inlet");
  // The string came back in a BSTR that belongs to the caller; VariantClear frees it.
  VariantClear(&caption);
  d->Release();
  ASSERT_FALSE(container.Events().empty());
  // The page's 33 arrives as an ordinary property put, so it fires ValueChanged like a put from
  // code. Caption fires nothing, which leaves this event as the last.
  EXPECT_EQ(static_cast<const VARIANT&>(container.Events().back().args[0]).lVal, 33);
}

// Dialog that hosts the gauge from its template and records the value carried by each
// ValueChanged. An event without arguments is recorded as -1, so it shows up in the comparison
// instead of reading past the end.
class HostDialog : public CDialog {
 public:
  HostDialog() : CDialog(IDD_HOST) {}
  std::vector<long> changes;
  void OnValueChanged(const std::vector<_variant_t>& args) {
    changes.push_back(args.empty() ? -1 : static_cast<const VARIANT&>(args[0]).lVal);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HostDialog, CDialog)
  ON_EVENT(IDC_GAUGE, test_control::kEventValueChanged, &HostDialog::OnValueChanged)
END_MESSAGE_MAP()

TEST_F(ActiveX, ADialogTemplateHostingTheControlByProgIdAppliesItsPropertiesAndRoutesItsEvents) {
  ASSERT_EQ(reg_(), S_OK);
  // Has to come before DoModal, since the template's control is made while the dialog is being
  // created. The returned container is the one that holds it, so the script can ask it for the
  // IDispatch.
  pc::ControlContainer* container = AfxEnableControlContainer();
  HostDialog dlg;
  ui::test::Modal().ExpectDialog(IDD_HOST).Do([&](ui::test::DialogDriver& d) {
    HWND site = d.Item(IDC_GAUGE);
    ASSERT_TRUE(site);
    IDispatch* disp = container->DispatchOf(site);
    ASSERT_TRUE(disp);
    // These values come from the template and not from the control's defaults: 42 instead of 0,
    // and 255, which is RGB(255, 0, 0), instead of the ambient colour.
    EXPECT_EQ(GetLong(disp, test_control::kDispValue), 42);
    EXPECT_EQ(GetLong(disp, DISPID_BACKCOLOR), 255);
    VARIANT caption;
    VariantInit(&caption);
    EXPECT_EQ(pc::InvokeByName(disp, L"Caption", DISPATCH_PROPERTYGET, nullptr, 0, &caption), S_OK);
    EXPECT_STREQ(caption.bstrVal, L"Flow");
    VariantClear(&caption);
    _variant_t fifty(50L);
    EXPECT_EQ(pc::InvokeByName(disp, L"Value", DISPATCH_PROPERTYPUT, &fifty, 1, nullptr), S_OK);
    disp->Release();
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Only the put of 50 was routed. Applying the template's 42 was a load, not a change, and so
  // left no entry.
  EXPECT_EQ(dlg.changes, std::vector<long>{50});
  // A wrapper bound to a control made in code, called through InvokeHelper.
  {
    CWnd gauge;
    ASSERT_TRUE(gauge.CreateControl(test_control::kProgId, nullptr, WS_VISIBLE, CRect(5, 5, 105, 35), &host_, 700));
    _variant_t nine(9L);
    // No result is wanted here, hence the null; the value goes in as the one argument.
    EXPECT_EQ(gauge.InvokeHelper(test_control::kDispValue, DISPATCH_PROPERTYPUT, nullptr, &nine, 1), S_OK);
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(gauge.InvokeHelper(test_control::kDispValue, DISPATCH_PROPERTYGET, &v), S_OK);
    EXPECT_EQ(v.lVal, 9);
    // Destroyed while the container is still enabled, because the container is shut down right
    // after this block.
    gauge.DestroyWindow();
  }
  AfxDisableControlContainer();
}

}  // namespace

namespace {

// A worker calls a hosted control while the UI thread waits: every call, the event it fires and
// the move of its window run on the UI thread, and the worker's release, the last one, destroys
// the control there too.
TEST_F(ActiveX, CallsFromAWorkerRunOnTheControlsOwnerThread) {
  ASSERT_EQ(reg_(), S_OK);
  // Declared before the worker, which is joined before the end of the test, so the container
  // outlives the thread.
  pc::ControlContainer container;
  HWND site = container.CreateControl(host_.m_hWnd, 501, test_control::kProgId, CRect(10, 10, 110, 40), {});
  ASSERT_TRUE(site);
  HWND control = GetWindow(site, GW_CHILD);
  const DWORD ui_tid = GetCurrentThreadId();
  std::vector<DWORD> event_threads;
  container.SetEventHandler([&](HWND, const pc::RecordedEvent&) { event_threads.push_back(GetCurrentThreadId()); });
  IDispatch* d = container.DispatchOf(site);  // the worker's own reference
  ASSERT_TRUE(d);
  // The flags hand the plain variables over between the threads: the worker writes its results
  // first and sets the flag after, so once the UI thread sees the flag it can read the results
  // without a lock.
  std::atomic<bool> calls_done{false}, closed{false}, released{false};
  HRESULT put = E_FAIL, by_name = E_FAIL, moved = E_FAIL, after_close = S_OK;
  long read_back = -1;
  // The UI thread must keep pumping messages while this runs, as the worker's calls are carried
  // out there; a plain join here would leave both threads waiting for each other. The pump loops
  // wait at most 20 ms at a time, so a flag set without any message is noticed soon.
  std::thread worker([&] {
    _variant_t v(33L);
    put = pc::InvokeByDispid(d, test_control::kDispValue, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
    VARIANT out;
    VariantInit(&out);
    by_name = pc::InvokeByName(d, L"Value", DISPATCH_PROPERTYGET, nullptr, 0, &out);
    // Stays -1 if the answer is not a VT_I4, so a wrong type can't pass for a value.
    read_back = out.vt == VT_I4 ? out.lVal : -1;
    IOleInPlaceObject* place = nullptr;
    if (SUCCEEDED(d->QueryInterface(IOleInPlaceObject::kIid, reinterpret_cast<void**>(&place)))) {
      // The control was made 100 pixels wide, so a width of 50 afterwards proves that the move
      // took effect.
      const RECT r{0, 0, 50, 20};
      moved = place->SetObjectRects(&r, &r);
      place->Release();
    }
    calls_done = true;
    while (!closed) std::this_thread::yield();
    // The container has let go: the worker's reference is the last one.
    after_close = pc::InvokeByDispid(d, test_control::kDispReset, DISPATCH_METHOD, nullptr, 0, nullptr);
    d->Release();
    released = true;
  });
  while (!calls_done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), ui::test::Pump();
  EXPECT_EQ(put, S_OK);
  EXPECT_EQ(by_name, S_OK);
  EXPECT_EQ(read_back, 33);
  EXPECT_EQ(moved, S_OK);
  RECT r{};
  GetWindowRect(control, &r);
  EXPECT_EQ(r.right - r.left, 50) << "the window was moved on its own thread";
  ASSERT_EQ(event_threads.size(), 1u) << "the put fired ValueChanged";
  EXPECT_EQ(event_threads[0], ui_tid);
  // Drops the container's hold on the control and its window, but not the worker's reference. The
  // flag is set afterwards, so the worker's next call is certain to meet a closed control.
  container.Close(site);
  closed = true;
  while (!released) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), ui::test::Pump();
  // Joined only once released is set, since the worker's last Release also needs this thread to
  // pump.
  worker.join();
  EXPECT_EQ(after_close, S_OK) << "the object outlives its window while referenced";
  EXPECT_EQ(pc::LiveObjects(), live_) << "the last release destroyed the control";
}

// A control made on a thread that has ended: calls fail with RPC_E_DISCONNECTED at once, and the
// last release still frees it.
TEST_F(ActiveX, CallsOnAControlWhoseThreadHasEndedFailAtOnce) {
  ASSERT_EQ(reg_(), S_OK);
  IDispatch* d = nullptr;
  HRESULT made = E_FAIL;
  // The thread is joined at once, so the thread that owns the control has ended before the first
  // call is made on it.
  std::thread([&] {
    made = CoCreateInstance(test_control::kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&d));
  }).join();
  ASSERT_EQ(made, S_OK);
  ASSERT_TRUE(d);
  _variant_t v(5L);
  // There is no thread left to run the call on, so it must fail instead of waiting for an answer
  // that can't come.
  EXPECT_EQ(pc::InvokeByDispid(d, test_control::kDispValue, DISPATCH_PROPERTYPUT, &v, 1, nullptr),
            RPC_E_DISCONNECTED);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Value");
  // Looking up a name is refused in the same way as a property put.
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), RPC_E_DISCONNECTED);
  // A count of 0 shows that this was the only reference; the next line checks that the object is
  // really gone.
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(pc::LiveObjects(), live_);
}

}  // namespace

namespace {

// What a hosted control's window tells its parent comes back to the control as OCM_ messages:
// handled by its reflection entries (command, notify, colour) and by an explicit OCM_ entry
// (draw item), with the control's answers returned to the sender; an unhandled one answers 0.
TEST_F(ActiveX, TheContainerReflectsTheControlsNotificationsBackToIt) {
  ASSERT_EQ(reg_(), S_OK);
  pc::ControlContainer container;
  HWND site = container.CreateControl(host_.m_hWnd, 501, test_control::kProgId, CRect(10, 10, 110, 40), {});
  ASSERT_TRUE(site);
  IDispatch* d = container.DispatchOf(site);
  ASSERT_TRUE(d);
  VARIANT out;
  VariantInit(&out);
  // Notify makes the control send its parent five messages and return what came of them as text.
  ASSERT_EQ(pc::InvokeByName(d, L"Notify", DISPATCH_METHOD, nullptr, 0, &out), S_OK);
  ASSERT_EQ(out.vt, VT_BSTR);
  // Traced through the gauge: the click and draw handlers ran once each, the notify handler's
  // answer 7 came back to the sender, the brush returned is the one the control chose, and
  // WM_HSCROLL, for which it has no entry, gave 0.
  EXPECT_EQ(std::wstring(out.bstrVal), L"click 1, notify 7, draw 1, colour 1, scroll 0");
  VariantClear(&out);
  // The reflection is the site's doing: sent straight to the site, a menu command (no control
  // window) is not reflected, and the control's own messages are untouched.
  HWND control = GetWindow(site, GW_CHILD);
  EXPECT_EQ(SendMessageW(site, WM_COMMAND, MAKEWPARAM(9, 0), 0), 0);
  EXPECT_EQ(::OcmToMessage(OCM_COMMAND), static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(::OcmToMessage(OCM_CTLCOLORSTATIC), static_cast<UINT>(WM_CTLCOLORSTATIC));
  // 0 stands for "not a reflected message": first for a plain message without the OCM__BASE
  // offset, then for one with the offset that is not of a kind that gets reflected.
  EXPECT_EQ(::OcmToMessage(WM_COMMAND), 0u);
  EXPECT_EQ(::OcmToMessage(OCM__BASE + WM_PAINT), 0u);
  EXPECT_TRUE(IsWindow(control));
  d->Release();
}

}  // namespace
