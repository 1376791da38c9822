// The control container: controls made from dialog templates by ProgID and by CLSID with
// their persisted properties, events recorded by DISPID, and a site destroyed by its own event.
#include <gtest/gtest.h>

#include "platform/com/comptr.h"
#include "platform/com/container.h"
#include "platform/com/tests/test_support.h"
#include "platform/com/tests/trivial_control.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"
#include "platform_com_tests_res.h"

namespace comtest {
namespace {

// Checks a ControlContainer from the outside: windows are made from dialog templates or by
// CreateControl, then the controls in them are driven through IDispatch and the recorded events
// and remaining sites are examined. The fixture registers the trivial test control before each
// test, since creation by ProgID or CLSID depends on it. In the tests that use a container it is
// constructed before the windows and outlives them. The last test uses no container and carries a
// property from one control to another through a memory stream.
class Container : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_EQ(RegisterControl(), S_OK);
  }
  // TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE for the rest leaves them
  // to default handling.
  static INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
  static _variant_t Get(IDispatch* d, const wchar_t* name) {
    _variant_t v;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(platform::com::InvokeByName(d, name, DISPATCH_PROPERTYGET, nullptr, 0, &v), S_OK);
    return v;
  }
};

TEST_F(Container, TemplateControlsByProgIdAndClsidGetTheirProperties) {
  // The dialog call below never mentions the container, yet its sites end up here, so it has to
  // exist first.
  platform::com::ControlContainer container;
  HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HOST), nullptr, Proc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND by_progid = GetDlgItem(dlg, IDC_BY_PROGID);
  HWND by_clsid = GetDlgItem(dlg, IDC_BY_CLSID);
  ASSERT_NE(by_progid, nullptr);
  ASSERT_NE(by_clsid, nullptr);
  EXPECT_EQ(container.Sites().size(), 2u);

  // DispatchOf hands over a reference; false makes the smart pointer adopt it without another
  // AddRef.
  IDispatchPtr a(container.DispatchOf(by_progid), false);
  IDispatchPtr b(container.DispatchOf(by_clsid), false);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(static_cast<_bstr_t>(Get(a, L"Caption")).str(), L"From the template");
  EXPECT_EQ(static_cast<int>(Get(a, L"Value")), 41);
  EXPECT_EQ(static_cast<_bstr_t>(Get(b, L"Caption")).str(), L"Trivial") << "no props: a fresh start";

  // The site's child is the control's own window, filling the site (dialog units to pixels).
  RECT site{}, child{};
  GetClientRect(by_progid, &site);
  HWND control_window = GetWindow(by_progid, GW_CHILD);
  ASSERT_NE(control_window, nullptr);
  GetClientRect(control_window, &child);
  EXPECT_EQ(site.right, 150);
  EXPECT_EQ(child.right, site.right);
  EXPECT_EQ(child.bottom, site.bottom);
  DestroyWindow(dlg);
  // Destroying the dialog must take its sites off the list, even while a and b still hold the
  // controls.
  EXPECT_TRUE(container.Sites().empty());
}

TEST_F(Container, EventsByDispidAreRecorded) {
  platform::com::ControlContainer container;
  HWND parent = NewParent();
  platform::com::PropertyMap props;
  _variant_t start(5);
  // The property is applied during creation, so the control starts at 5 and the bump by 3 below
  // must report 8.
  props.Set(L"Value", start);
  HRESULT hr = E_FAIL;
  HWND site =
      container.CreateControl(parent, 7, L"TarnwellTest.Trivial.1", RECT{10, 10, 110, 30}, props, &hr);
  ASSERT_NE(site, nullptr) << std::hex << hr;
  IDispatchPtr d(container.DispatchOf(site), false);
  _variant_t by(3);
  ASSERT_EQ(platform::com::InvokeByDispid(d, kDispBump, DISPATCH_METHOD, &by, 1, nullptr), S_OK);
  ASSERT_EQ(platform::com::InvokeByName(d, L"Click", DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
  const auto& events = container.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].control_id, 7);
  EXPECT_EQ(events[0].id, kEventChanged);
  ASSERT_EQ(events[0].args.size(), 1u);
  EXPECT_EQ(static_cast<int>(events[0].args[0]), 8);
  EXPECT_EQ(events[1].id, kEventClicked);
  ASSERT_EQ(events[1].args.size(), 2u);
  EXPECT_EQ(static_cast<int>(events[1].args[0]), 10) << "arguments in the caller's order";
  EXPECT_EQ(static_cast<int>(events[1].args[1]), 20);

  // A failed creation gives both a null window and the reason in hr.
  HWND missing = container.CreateControl(parent, 8, L"progid:No.Such.Control", RECT{0, 0, 10, 10}, {}, &hr);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(hr, CO_E_CLASSSTRING);
  // Drops the test's reference before the window tree is torn down.
  d = nullptr;
  DestroyWindow(parent);
}

TEST_F(Container, SiteDestroyedInsideItsOwnEvent) {
  platform::com::ControlContainer container;
  HWND parent = NewParent();
  HWND site = container.CreateControl(parent, 9, L"clsid:{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}",
                                      RECT{0, 0, 100, 20}, {}, nullptr);
  ASSERT_NE(site, nullptr);
  // Destroys the site while the control's own method, which fired the event, is still on the
  // stack.
  container.SetEventHandler([&](HWND from, const platform::com::RecordedEvent&) { DestroyWindow(from); });
  // A raw pointer whose reference is released by hand at the end; it keeps the control alive after
  // its site has gone.
  IDispatch* d = container.DispatchOf(site);
  _variant_t one(1);
  // The control closes, its window and site go, and the last outside reference is ours.
  EXPECT_EQ(platform::com::InvokeByDispid(d, kDispBump, DISPATCH_METHOD, &one, 1, nullptr), S_OK);
  EXPECT_FALSE(IsWindow(site));
  EXPECT_TRUE(container.Sites().empty());
  d->Release();
  DestroyWindow(parent);
}

TEST_F(Container, UnknownClassFailsTheDialog) {
  platform::com::ControlContainer container;
  // One control that cannot be created makes the whole dialog fail, rather than leaving a gap in
  // it.
  EXPECT_EQ(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_UNKNOWN), nullptr, Proc, 0),
            nullptr);
}

TEST_F(Container, PersistedPropertiesRoundTripThroughTheControl) {
  IDispatchPtr d;
  ASSERT_EQ(d.CreateInstance(kTrivialClsid), S_OK);
  _variant_t caption(L"Saved");
  platform::com::InvokeByName(d, L"Caption", DISPATCH_PROPERTYPUT, &caption, 1, nullptr);
  IPersistStreamInit* psi = nullptr;
  ASSERT_EQ(d->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&psi)), S_OK);
  IStream* s = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &s);
  ASSERT_EQ(psi->Save(s, TRUE), S_OK);
  psi->Release();
  LARGE_INTEGER zero{};
  // Save leaves the position after the bytes it wrote. Without this rewind, Load would start at
  // the end and read nothing.
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  IDispatchPtr other;
  ASSERT_EQ(other.CreateInstance(kTrivialClsid), S_OK);
  // psi is reused for the second control, which is why the first reference was released above.
  ASSERT_EQ(other->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&psi)), S_OK);
  ASSERT_EQ(psi->Load(s), S_OK);
  psi->Release();
  s->Release();
  EXPECT_EQ(static_cast<_bstr_t>(Get(other, L"Caption")).str(), L"Saved");
}

}  // namespace
}  // namespace comtest
