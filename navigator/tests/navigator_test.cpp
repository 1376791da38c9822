// The navigator control as a host meets it: the module registers and removes its entries, the
// test container makes it by ProgID and calls it by DISPID and by name, its events reach the
// container, and its rows lie, scroll, light up and select as probed on the rendered window.
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "navigator/wayfold.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/container.h"
#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/gdi/gdi.h"
#include "platform/comctl/comctl.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"

namespace {

namespace pc = platform::com;
using ui::test::Input;

constexpr int kTitleId = 10031;
// Equals CNavDlg::Pitch() at its default bitmap height of 32. It no longer holds once SetCAD has
// changed the size, so the SetCAD test compares against 20 instead.
constexpr int kPitch = 36;  // 32-pixel pictures and 4 pixels between rows

// Colours as the rendered image gives them (RGB).
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightBlue = RGB(0xDD, 0xEE, 0xFF);
// This colour and the next three are what the middle pixel of STEP_TODO, STEP_HOT, STEP_CURRENT
// and STEP_DONE shows, the pictures Insert passes for states 0 to 3. They must match the pictures
// in the step library.
constexpr COLORREF kTodo = RGB(0, 160, 0);
constexpr COLORREF kHot = RGB(230, 120, 0);
constexpr COLORREF kCurrent = RGB(240, 250, 40);
constexpr COLORREF kDone = RGB(120, 60, 250);
// Works on all three channels at once, since a COLORREF keeps each in its own byte. The tests
// expect the selected row's picture to be combined with its background this way: kCurrent on
// kLightBlue gives RGB(208, 234, 40), while on white it stays kCurrent. The hot picture is
// expected unchanged even on light blue, so And is not applied to kHot.
COLORREF And(COLORREF a, COLORREF b) { return a & b; }

// The text has the braced form used in registry key names, 38 characters and a terminator, so 64
// is ample.
std::wstring GuidText(const GUID& g) {
  wchar_t buf[64];
  StringFromGUID2(g, buf, 64);
  return buf;
}

// Fixture that loads the control's module, points COM registration at a private registry branch
// and opens a plain white host window. A test normally calls Make first, which registers the
// module and fills disp_, panel_ and title_; the call, geometry and pixel helpers below depend on
// those.
class Navigator : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    INITCOMMONCONTROLSEX icc{sizeof(icc), 0xFFFF};
    InitCommonControlsEx(&icc);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    previous_root_ = pc::GetClassesRoot();
    const std::string n = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and test name make the branch unique, so parallel runs don't see each other's
    // keys and each test starts unregistered. Widening the name character by character works
    // because test names are plain identifiers.
    pc::SetClassesRoot({HKEY_CURRENT_USER, L"Software\\TarnwellNavigatorTests\\" + std::to_wstring(::getpid()) +
                                               L"\\" + std::wstring(n.begin(), n.end()) + L"\\Classes"});
    // Taken before a test makes any control, so TearDown can compare against this count instead of
    // assuming zero.
    live_ = pc::LiveObjects();
    module_ = LoadLibraryW(L"Wayfold.dll");
    ASSERT_TRUE(module_) << "libWayfold.so beside the test";
    reg_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllRegisterServer"));
    unreg_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllUnregisterServer"));
    set_bitmaps_ = reinterpret_cast<void (*)(HMODULE)>(GetProcAddress(module_, wayfold::kSetBitmapsModuleExport));
    ASSERT_TRUE(reg_ && unreg_ && set_bitmaps_);
    steps_ = LoadLibraryW(L"WayfoldSteps_res.dll");
    ASSERT_TRUE(steps_) << "libWayfoldSteps_res.so beside the test";
    // Hands the step library to the control's module, whose rows look up the STEP_ pictures by
    // name. TearDown sets it back to null.
    set_bitmaps_(steps_);
    RegisterClass(L"NavigatorHost", DefWindowProcW, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The host is larger than the control, which ends at (210, 470). That leaves room for (250,
    // 480), the point where tests park the mouse off the rows. A popup without a border also makes
    // client and window coordinates coincide, which PixelOf relies on.
    host_ = CreateWindowExW(0, L"NavigatorHost", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 500, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(host_);
  }
  // Runs even when an assertion in SetUp stopped early, hence the checks on each handle. Order
  // matters: the container lets go of its controls first, unregistering happens while the private
  // branch is still the classes root, and the live count is read only after the controls should be
  // gone.
  void TearDown() override {
    container_.reset();
    if (host_) DestroyWindow(host_);
    if (set_bitmaps_) set_bitmaps_(nullptr);
    if (reg_) unreg_();
    EXPECT_EQ(pc::LiveObjects(), live_) << "controls left alive";
    pc::SetClassesRoot(previous_root_);
    CoUninitialize();
    Desktop::TearDown();
  }

  /// Registers the module and makes the control in the host, 200 x 460 pixels at (10, 10).
  IDispatch* Make() {
    EXPECT_EQ(reg_(), S_OK);
    container_ = std::make_unique<pc::ControlContainer>();
    HRESULT hr = S_OK;
    // The 700 is the control's id in the container; recorded events carry it as control_id.
    site_ = container_->CreateControl(host_, 700, wayfold::kProgId, RECT{10, 10, 210, 470}, {}, &hr);
    EXPECT_TRUE(site_) << std::hex << hr;
    if (!site_) return nullptr;
    disp_ = container_->DispatchOf(site_);
    // disp_ becomes a borrowed pointer, valid only while container_ lives. Tests must not release
    // it again.
    disp_->Release();  // the container keeps the control
    panel_ = GetParent(GetDlgItem(Descend(site_), kTitleId));
    title_ = GetDlgItem(panel_, kTitleId);
    EXPECT_TRUE(panel_ && title_);
    return disp_;
  }
  /// The first window below h (depth first) that has a child with the title's id.
  static HWND Descend(HWND h) {
    // GetDlgItem looks at direct children only, so the window returned is the title's immediate
    // parent. h itself is tested before its children.
    if (GetDlgItem(h, kTitleId)) return h;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (HWND found = Descend(c)) return found;
    return nullptr;
  }

  HRESULT Call(DISPID id, std::vector<_variant_t> args, VARIANT* result = nullptr) {
    // Copies only the plain VARIANT part of each argument. Strings stay owned by args, so raw must
    // not be cleared, or they would be freed twice. Arguments go in the method's own order, first
    // one first.
    std::vector<VARIANT> raw(args.begin(), args.end());
    return pc::InvokeByDispid(disp_, id, DISPATCH_METHOD, raw.data(), static_cast<UINT>(raw.size()), result);
  }
  HRESULT Insert(long row, const std::wstring& text, long step, const wchar_t* todo = L"STEP_TODO") {
    BSTR title = SysAllocString(text.c_str());
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &title;
    std::vector<VARIANT> raw(7);
    for (auto& v : raw) VariantInit(&v);
    raw[0].vt = VT_I4;
    raw[0].lVal = row;
    const wchar_t* icons[4] = {todo, L"STEP_HOT", L"STEP_CURRENT", L"STEP_DONE"};
    for (int i = 0; i < 4; ++i) {
      raw[static_cast<std::size_t>(i) + 1].vt = VT_BSTR;
      raw[static_cast<std::size_t>(i) + 1].bstrVal = SysAllocString(icons[i]);
    }
    raw[5] = ref;
    raw[6].vt = VT_I4;
    raw[6].lVal = step;
    const HRESULT hr = pc::InvokeByDispid(disp_, wayfold::kDispInsert, DISPATCH_METHOD, raw.data(), 7, nullptr);
    // Clears only the four picture names, which raw owns. raw[5] merely points at title, and title
    // is freed once on its own below.
    for (int i = 1; i < 5; ++i) VariantClear(&raw[static_cast<std::size_t>(i)]);
    SysFreeString(title);
    return hr;
  }
  long Long(DISPID id, std::vector<_variant_t> args) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(Call(id, std::move(args), &r), S_OK);
    // A true VARIANT_BOOL is -1, so booleans are turned into 1 or 0 here. That lets callers
    // compare Delete's answer with 1.
    return r.vt == VT_BOOL ? (r.boolVal ? 1 : 0) : r.lVal;
  }

  /// The row windows with the given text, or null.
  HWND Row(const std::wstring& text) const { return ui::test::FindByClass(panel_, L"Button", text); }
  // Gives the rows in the order the window manager lists the panel's children. Tests index it only
  // where rows were appended; the scroll test sorts by position instead.
  std::vector<HWND> Rows() const {
    std::vector<HWND> out;
    for (HWND c = GetWindow(panel_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (c != title_) out.push_back(c);
    return out;
  }
  /// A window's rectangle in the panel's client coordinates.
  RECT InPanel(HWND h) const {
    RECT r;
    GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates. Mapping from null (the screen) to the panel
    // converts both corners in one call.
    MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The y at which the first shown row must start, and the base for each expected row position in
  // the tests.
  int TitleBottom() const { return InPanel(title_).bottom; }
  int Top(const std::wstring& text) const {
    HWND r = Row(text);
    EXPECT_TRUE(r) << platform::ToUtf8(text);
    // An EXPECT doesn't end the function, so a missing row reports its text and then yields -1
    // rather than reading a null window.
    return r ? InPanel(r).top : -1;
  }

  /// The host rendered; pixels of a row in its own coordinates.
  QImage Render() const { return gdi::RenderWindow(host_); }
  COLORREF PixelOf(const QImage& img, HWND row, int x, int y) const {
    POINT p{x, y};
    // The picture covers the whole host, so the row's point has to be moved into host coordinates
    // first. For a row at (10, 46) in the host, (21, 18) reads image pixel (31, 64).
    MapWindowPoints(row, host_, &p, 1);
    const QRgb c = img.pixel(p.x, p.y);
    // QRgb and COLORREF order their bytes differently, so the colour is rebuilt channel by channel
    // before it can be compared with the constants above.
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  /// The row's background (right edge, middle) and its picture's middle.
  COLORREF Back(const QImage& img, HWND row) const {
    RECT r;
    GetClientRect(row, &r);
    return PixelOf(img, row, r.right - 2, r.bottom / 2);
  }
  // A 32-pixel picture is expected 5 pixels from the left and 2 from the top, so its middle is at
  // (21, 18). The offset fits that picture size only.
  COLORREF Picture(const QImage& img, HWND row) const { return PixelOf(img, row, 5 + 16, 2 + 16); }
  /// Whether any pixel right of the picture shows the row's text colour (blue).
  bool ShowsText(const QImage& img, HWND row) const {
    // The scan starts at x = 42, past the picture's right edge at 37. The limits accept softened
    // edges of blue letters but reject both backgrounds: white has red 255 and the light blue has
    // red 221, where text must stay below 120.
    RECT r;
    GetClientRect(row, &r);
    for (int y = 1; y < r.bottom; ++y)
      for (int x = 32 + 10; x < r.right - 5; ++x) {
        const COLORREF c = PixelOf(img, row, x, y);
        if (GetBValue(c) > 180 && GetRValue(c) < 120 && GetGValue(c) < 120) return true;
      }
    return false;
  }

  pc::ClassesRoot previous_root_;
  long live_ = 0;
  HMODULE module_ = nullptr, steps_ = nullptr;
  HRESULT (*reg_)() = nullptr;
  HRESULT (*unreg_)() = nullptr;
  void (*set_bitmaps_)(HMODULE) = nullptr;
  HWND host_ = nullptr, site_ = nullptr, panel_ = nullptr, title_ = nullptr;
  IDispatch* disp_ = nullptr;
  std::unique_ptr<pc::ControlContainer> container_;
};

TEST_F(Navigator, RegistrationWritesTheClassPageAndTypeLibraryAndRemovesThemAgain) {
  // Also shows that the private branch starts empty: with keys left from another test, this call
  // could succeed.
  EXPECT_EQ(unreg_(), SELFREG_E_TYPELIB) << "nothing registered yet";
  ASSERT_EQ(reg_(), S_OK);
  const std::wstring key = L"CLSID\\" + GuidText(wayfold::kClsid);
  const std::wstring page = L"CLSID\\" + GuidText(wayfold::kPageClsid);
  const std::wstring lib = L"TypeLib\\" + GuidText(wayfold::kLibId) + L"\\1.0";
  struct Case {
    std::wstring sub_key, value, expected;
  };
  // Each entry is a key, a value name and the text expected there. MiscStatus is compared as
  // decimal text, so 0x20191 has to read "131473".
  const Case cases[] = {
      {key, L"", L"Wayfold Control"},
      {key + L"\\ProgID", L"", wayfold::kProgId},
      {key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {key + L"\\MiscStatus\\1", L"", std::to_wstring(0x20191)},
      {key + L"\\TypeLib", L"", GuidText(wayfold::kLibId)},
      {key + L"\\Version", L"", L"1.0"},
      {wayfold::kProgId, L"", L"Wayfold Control"},
      {std::wstring(wayfold::kProgId) + L"\\CLSID", L"", GuidText(wayfold::kClsid)},
      {page, L"", L"Wayfold Property Page"},
      {wayfold::kPageProgId, L"", L"Wayfold Property Page"},
      {L"Interface\\" + GuidText(wayfold::kDispIid), L"", L"_DWayfold"},
      {L"Interface\\" + GuidText(wayfold::kEventsIid), L"", L"_DWayfoldEvents"},
  };
  for (const Case& c : cases) {
    std::wstring got;
    EXPECT_TRUE(pc::ReadClassesString(c.sub_key, c.value, &got)) << platform::ToUtf8(c.sub_key);
    EXPECT_EQ(got, c.expected) << platform::ToUtf8(c.sub_key);
  }
  std::wstring server, toolbox, tlb;
  // Read ahead of the others because the toolbox bitmap and the type library entry are both
  // compared with this path, whatever folder the module was loaded from.
  ASSERT_TRUE(pc::ReadClassesString(key + L"\\InprocServer32", L"", &server));
  EXPECT_NE(server.find(L"libWayfold.so"), std::wstring::npos);
  ASSERT_TRUE(pc::ReadClassesString(key + L"\\ToolboxBitmap32", L"", &toolbox));
  EXPECT_EQ(toolbox, server + L", 1");
  ASSERT_TRUE(pc::ReadClassesString(lib + L"\\0\\win64", L"", &tlb));
  EXPECT_EQ(tlb, server) << "the module is its own type library file";
  // The registered library reads back: method 8 is SetCAD there.
  ITypeInfo* info = nullptr;
  ASSERT_EQ(pc::GetRegisteredTypeInfo(wayfold::kLibId, 1, 0, wayfold::kDispIid, &info), S_OK);
  BSTR name = nullptr;
  UINT got_names = 0;
  // The id has two names for callers, SetCAD and SetBitmapsSize, as the next test shows. The type
  // library must report the first of them.
  EXPECT_EQ(info->GetNames(wayfold::kDispSetCAD, &name, 1, &got_names), S_OK);
  EXPECT_EQ(std::wstring(name ? name : L""), L"SetCAD");
  SysFreeString(name);
  // The library's name, text and help file as the type library gives them.
  ITypeLib* typelib = nullptr;
  UINT index = 0;
  ASSERT_EQ(info->GetContainingTypeLib(&typelib, &index), S_OK);
  BSTR lib_name = nullptr, lib_doc = nullptr, help = nullptr;
  // Index -1 asks for the library's own documentation rather than that of one of its types.
  EXPECT_EQ(typelib->GetDocumentation(-1, &lib_name, &lib_doc, nullptr, &help), S_OK);
  EXPECT_EQ(std::wstring(lib_name ? lib_name : L""), L"WAYFOLDLib");
  EXPECT_EQ(std::wstring(lib_doc ? lib_doc : L""), L"Wayfold 1.0");
  EXPECT_EQ(std::wstring(help ? help : L""), L"Wayfold.hlp");
  // SysFreeString accepts null, so this also holds if one of the texts was not delivered.
  for (BSTR b : {lib_name, lib_doc, help}) SysFreeString(b);
  typelib->Release();
  info->Release();

  ASSERT_EQ(unreg_(), S_OK);
  for (const std::wstring& k : {key, page, lib, std::wstring(wayfold::kProgId), std::wstring(wayfold::kPageProgId),
                                L"Interface\\" + GuidText(wayfold::kDispIid)}) {
    HKEY h = nullptr;
    // Opening must fail for each key now. If one does open, the expectation only records it, so
    // the handle is closed before the loop goes on.
    EXPECT_NE(pc::OpenClassesKey(k, &h), ERROR_SUCCESS) << platform::ToUtf8(k);
    if (h) RegCloseKey(h);
  }
}

TEST_F(Navigator, MethodsAnswerByDispidAndByName) {
  ASSERT_TRUE(Make());
  struct Name {
    const wchar_t* name;
    DISPID id;
  };
  // Two names lead to id 8, and the lower-case entries check that lookup ignores case.
  const Name names[] = {{L"Insert", 1},         {L"Delete", 2},         {L"SetState", 3}, {L"SetText", 4},
                        {L"SetEnable", 5},      {L"StepToRow", 6},      {L"SetTitle", 7}, {L"SetCAD", 8},
                        {L"SetBitmapsSize", 8}, {L"aboutbox", -552},    {L"steptorow", 6}};
  for (const Name& n : names) {
    DISPID id = 0;
    LPOLESTR p = const_cast<LPOLESTR>(n.name);
    EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, &p, 1, 0, &id), S_OK) << platform::ToUtf8(n.name);
    EXPECT_EQ(id, n.id) << platform::ToUtf8(n.name);
  }
  DISPID none = 0;
  LPOLESTR unknown = const_cast<LPOLESTR>(L"KnobButton");
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &none), DISP_E_UNKNOWNNAME) << "an event, not a method";

  ASSERT_EQ(Insert(-1, L"Geometry", 10), S_OK);
  ASSERT_EQ(Insert(-1, L"Mesh", 20), S_OK);
  // Mesh and Solve share step 20 on purpose. StepToRow must answer with the first match, position
  // 1, while SetText must reach both rows.
  ASSERT_EQ(Insert(-1, L"Solve", 20), S_OK);
  // By name as well as by DISPID.
  _variant_t twenty(20L);
  VARIANT r;
  VariantInit(&r);
  EXPECT_EQ(pc::InvokeByName(disp_, L"StepToRow", DISPATCH_METHOD, &twenty, 1, &r), S_OK);
  EXPECT_EQ(r.lVal, 1);
  EXPECT_EQ(Long(wayfold::kDispStepToRow, {_variant_t(99L)}), -1);
  // SetText changes every row of the step.
  EXPECT_EQ(Call(wayfold::kDispSetText, {_variant_t(20L), _variant_t(L"Prepare")}), S_OK);
  EXPECT_TRUE(Row(L"Geometry"));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(ui::test::ReadWindow(Rows()[1]).text, L"Prepare");
  EXPECT_EQ(ui::test::ReadWindow(Rows()[2]).text, L"Prepare");
  EXPECT_EQ(Call(wayfold::kDispSetTitle, {_variant_t(L"Wizard steps")}), S_OK);
  EXPECT_EQ(ui::test::ReadWindow(title_).text, L"Wizard steps");
  EXPECT_EQ(Long(wayfold::kDispSetState, {_variant_t(0L), _variant_t(3L)}), 0);
  // Negative positions are the caller's error; positions past the end are not.
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(3L)}), 0);
  EXPECT_EQ(Call(wayfold::kDispDelete, {_variant_t(-1L)}), E_INVALIDARG);
  EXPECT_EQ(Call(wayfold::kDispSetState, {_variant_t(-1L), _variant_t(1L)}), E_INVALIDARG);
  // Insert takes -1 as "append", so -2 is the nearest negative value that has to be refused.
  EXPECT_EQ(Insert(-2, L"Nowhere", 1), E_INVALIDARG);
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(0L)}), 1);
  // Step 10 belonged to the row just deleted, so it can no longer be found.
  EXPECT_EQ(Long(wayfold::kDispStepToRow, {_variant_t(10L)}), -1);
}

TEST_F(Navigator, AClickFiresSelectStepWithTheStepIdentifierAndHelpFiresShowHelp) {
  ASSERT_TRUE(Make());
  // Steps 41 and 42 are far from positions 0 and 1, so an event carrying the position would be
  // noticed.
  ASSERT_EQ(Insert(-1, L"Geometry", 41), S_OK);
  ASSERT_EQ(Insert(-1, L"Mesh", 42), S_OK);
  container_->ClearEvents();
  // The point (60, 10) lies to the right of the picture, inside the row's text area.
  Input::Click(Input::At(Row(L"Mesh"), 60, 10));
  ASSERT_EQ(container_->Events().size(), 1u);
  const pc::RecordedEvent& e = container_->Events()[0];
  EXPECT_EQ(e.id, wayfold::kEventSelectStep);
  EXPECT_EQ(e.control_id, 700);
  ASSERT_EQ(e.args.size(), 1u);
  EXPECT_EQ(static_cast<const VARIANT&>(e.args[0]).lVal, 42) << "the step identifier, not the position";
  // Disabled: clicks and hovering fire nothing.
  EXPECT_EQ(Call(wayfold::kDispSetEnable, {_variant_t(false)}), S_OK);
  container_->ClearEvents();
  Input::Click(Input::At(Row(L"Geometry"), 60, 10));
  EXPECT_TRUE(container_->Events().empty());
  // The help request of the panel.
  HELPINFO help{};
  help.cbSize = sizeof(help);
  // Sent while the control is still disabled from the step above: SetEnable(false) silences
  // clicks, but the help request must still reach the host.
  EXPECT_EQ(SendMessageW(panel_, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
  ASSERT_EQ(container_->Events().size(), 1u);
  EXPECT_EQ(container_->Events()[0].id, wayfold::kEventShowHelp);
  for (const auto& ev : container_->Events()) EXPECT_NE(ev.id, wayfold::kEventKnobButton);
}

// Checks re-entry: the host's Delete runs inside the event, while the row's own click is still
// being handled. Code that runs after the event must therefore not count on the row being there.
// Position 1 is Mesh, the row clicked.
TEST_F(Navigator, TheHostMayDeleteTheClickedRowWhileItHandlesSelectStep) {
  ASSERT_TRUE(Make());
  ASSERT_EQ(Insert(-1, L"Geometry", 1), S_OK);
  ASSERT_EQ(Insert(-1, L"Mesh", 2), S_OK);
  container_->SetEventHandler([&](HWND, const pc::RecordedEvent& e) {
    if (e.id == wayfold::kEventSelectStep) Call(wayfold::kDispDelete, {_variant_t(1L)});
  });
  Input::Click(Input::At(Row(L"Mesh"), 60, 10));
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_FALSE(Row(L"Mesh"));
}

TEST_F(Navigator, RowsInsertDeleteAndScrollOnePitchApart) {
  ASSERT_TRUE(Make());
  const int t = TitleBottom();
  ASSERT_EQ(Insert(-1, L"A", 1), S_OK);
  ASSERT_EQ(Insert(-1, L"B", 2), S_OK);
  ASSERT_EQ(Insert(-1, L"C", 3), S_OK);
  EXPECT_EQ(Top(L"A"), t);
  EXPECT_EQ(Top(L"B"), t + kPitch);
  EXPECT_EQ(Top(L"C"), t + 2 * kPitch);
  // Inserting at 1 moves B and C down by one pitch.
  ASSERT_EQ(Insert(1, L"N", 4), S_OK);
  EXPECT_EQ(Top(L"N"), t + kPitch);
  EXPECT_EQ(Top(L"B"), t + 2 * kPitch);
  EXPECT_EQ(Top(L"C"), t + 3 * kPitch);
  // Positions are renumbered by the insertion: the order is now A, N, B, C, so step 2 (B) moved
  // from position 1 to 2.
  EXPECT_EQ(Long(wayfold::kDispStepToRow, {_variant_t(2L)}), 2);
  // The panel is as high as its title and rows.
  RECT panel;
  GetWindowRect(panel_, &panel);
  // Four rows of 36 pixels add 144 below the title.
  EXPECT_EQ(panel.bottom - panel.top, t + 4 * kPitch);
  // Delete(0) moves the others up.
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(0L)}), 1);
  EXPECT_EQ(Top(L"N"), t);
  EXPECT_EQ(Top(L"C"), t + 2 * kPitch);
  // Few rows do not scroll.
  SendMessageW(panel_, WM_VSCROLL, SB_LINEDOWN, 0);
  // Three rows fit into the nine the panel can show, so the scroll request must leave the first
  // row in place.
  EXPECT_EQ(Top(L"N"), t);
  // Twelve rows scroll to at most 3.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Insert(-1, L"R" + std::to_wstring(i), 10 + i), S_OK);
  // Three rows left over plus nine new ones. With CNavDlg::kVisibleRows at 9, the furthest first
  // row is 12 - 9 = 3.
  ASSERT_EQ(Rows().size(), 12u);
  struct Scroll {
    UINT code;
    int first;  // the position shown right below the title
  };
  // The entries run in sequence, each starting from the position the previous one left. Page codes
  // move by one row just as line codes do, SB_TOP and SB_ENDSCROLL leave the position alone, and a
  // thumb position of 9 is cut to 3. For thumb tracking the position sits in the high word, so
  // code holds the complete WPARAM.
  const Scroll steps[] = {{SB_LINEDOWN, 1}, {SB_PAGEDOWN, 2}, {SB_LINEDOWN, 3}, {SB_LINEDOWN, 3},
                          {SB_ENDSCROLL, 3}, {SB_TOP, 3},     {SB_LINEUP, 2},   {SB_PAGEUP, 1},
                          {SB_LINEUP, 0},   {SB_LINEUP, 0},   {MAKEWPARAM(SB_THUMBTRACK, 2), 2},
                          {MAKEWPARAM(SB_THUMBTRACK, 1), 1}, {MAKEWPARAM(SB_THUMBTRACK, 9), 3}};
  std::vector<std::wstring> order = {L"N", L"B", L"C"};
  for (int i = 0; i < 9; ++i) order.push_back(L"R" + std::to_wstring(i));
  for (const Scroll& s : steps) {
    SendMessageW(panel_, WM_VSCROLL, s.code, 0);
    const std::wstring& first = order[static_cast<std::size_t>(s.first)];
    std::vector<std::pair<int, std::wstring>> by_top;
    for (HWND r : Rows()) by_top.emplace_back(InPanel(r).top, ui::test::ReadWindow(r).text);
    std::sort(by_top.begin(), by_top.end());
    // Rows scrolled off lie above the title's bottom edge. After sorting by top, the first row at
    // or below t is therefore the first one shown.
    const auto shown = std::find_if(by_top.begin(), by_top.end(), [&](const auto& p) { return p.first >= t; });
    ASSERT_NE(shown, by_top.end());
    EXPECT_EQ(shown->first, t) << "code " << s.code;
    EXPECT_EQ(shown->second, first) << "code " << s.code;
    // The scroll bar must agree with the layout, not just the rows' places.
    EXPECT_EQ(GetScrollPos(panel_, SB_VERT), s.first) << "code " << s.code;
  }
}

TEST_F(Navigator, InsertingBeyondTheEndAppendsAtTheRealPositionWithItsOwnKey) {
  ASSERT_TRUE(Make());
  const int t = TitleBottom();
  ASSERT_EQ(Insert(-1, L"A", 1), S_OK);
  ASSERT_EQ(Insert(-1, L"B", 2), S_OK);
  ASSERT_EQ(Insert(7, L"Far", 3), S_OK);
  // Position 7 with two rows becomes position 2, so Far sits two pitches down rather than seven.
  EXPECT_EQ(Top(L"Far"), t + 2 * kPitch) << "no gap";
  ASSERT_EQ(Insert(-1, L"D", 4), S_OK);
  EXPECT_EQ(Top(L"D"), t + 3 * kPitch);
  // Clicking the appended row selects it alone (a shared key would select two rows).
  Input::Click(Input::At(Row(L"Far"), 60, 10));
  // Moves the mouse off the rows before drawing. The clicked row keeps its light background until
  // another row is hovered, which is why Far is expected on light blue.
  Input::Move(Input::At(host_, 250, 480));
  const QImage img = Render();
  EXPECT_EQ(Picture(img, Row(L"Far")), And(kCurrent, kLightBlue));
  EXPECT_EQ(Picture(img, Row(L"D")), kTodo);
  EXPECT_EQ(Picture(img, Row(L"A")), kTodo);
}

TEST_F(Navigator, PictureSizesBelowOnePixelAreRefusedAndSetCadSpacesNewRows) {
  ASSERT_TRUE(Make());
  const int t = TitleBottom();
  for (long bad : {0L, -4L, -100L}) EXPECT_EQ(Call(wayfold::kDispSetCAD, {_variant_t(bad)}), E_INVALIDARG) << bad;
  ASSERT_EQ(Insert(-1, L"A", 1), S_OK);
  ASSERT_EQ(Insert(-1, L"B", 2), S_OK);
  EXPECT_EQ(Top(L"B"), t + kPitch) << "the refused sizes left the pitch alone";
  // The new size applies to rows made afterwards, so the two 32-pixel rows are deleted before
  // spacing is measured. Deleting position 0 twice works because B moves up to 0 after the first
  // call.
  EXPECT_EQ(Call(wayfold::kDispSetCAD, {_variant_t(16L)}), S_OK);
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(0L)}), 1);
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(0L)}), 1);
  ASSERT_EQ(Insert(-1, L"C", 3), S_OK);
  ASSERT_EQ(Insert(-1, L"D", 4), S_OK);
  // A 16-pixel picture plus the 4-pixel gap.
  EXPECT_EQ(Top(L"D") - Top(L"C"), 20);
}

TEST_F(Navigator, ANullRowTextMakesAnEmptyRow) {
  ASSERT_TRUE(Make());
  // The vector zeroes its elements, so the picture names set to VT_BSTR below carry null pointers.
  std::vector<VARIANT> raw(7);
  for (auto& v : raw) VariantInit(&v);
  raw[0].vt = VT_I4;
  raw[0].lVal = -1;
  for (int i = 1; i < 5; ++i) raw[static_cast<std::size_t>(i)].vt = VT_BSTR;  // null texts
  raw[5].vt = VT_BSTR | VT_BYREF;
  // Two kinds of null are tried: first a reference that points to no BSTR at all, then, further
  // down, a valid reference to a BSTR that is null. Both must add a row.
  raw[5].pbstrVal = nullptr;
  raw[6].vt = VT_I4;
  raw[6].lVal = 5;
  EXPECT_EQ(pc::InvokeByDispid(disp_, wayfold::kDispInsert, DISPATCH_METHOD, raw.data(), 7, nullptr), S_OK);
  BSTR null_text = nullptr;
  raw[5].pbstrVal = &null_text;
  EXPECT_EQ(pc::InvokeByDispid(disp_, wayfold::kDispInsert, DISPATCH_METHOD, raw.data(), 7, nullptr), S_OK);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ui::test::ReadWindow(Rows()[0]).text, L"");
  // Both rows have step 5, and the first one answers.
  EXPECT_EQ(Long(wayfold::kDispStepToRow, {_variant_t(5L)}), 0);
}

TEST_F(Navigator, TheMouseOverARowShowsTheModulesOwnHand) {
  ASSERT_TRUE(Make());
  ASSERT_EQ(Insert(-1, L"Geometry", 1), S_OK);
  // Loading a cursor resource again yields the same shared handle, so comparing handles is enough
  // to recognise it after the mouse move.
  const HCURSOR hand = LoadCursorW(module_, MAKEINTRESOURCEW(wayfold::kHandCursorId));
  ASSERT_TRUE(hand) << "cursor 10057 among the module's resources";
  EXPECT_NE(hand, LoadCursorW(nullptr, IDC_HAND));
  // Starts from the arrow, so the hand found later can only have been set by moving onto the row.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  Input::Move(Input::At(Row(L"Geometry"), 60, 10));
  EXPECT_EQ(GetCursor(), hand);
}

TEST_F(Navigator, HoverAndClickSwitchStatesAsTheRowsShowThem) {
  ASSERT_TRUE(Make());
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Insert(-1, L"Step " + std::to_wstring(i), i), S_OK);
  HWND r0 = Row(L"Step 0"), r1 = Row(L"Step 1"), r2 = Row(L"Step 2"), r3 = Row(L"Step 3");
  const POINT away = Input::At(host_, 250, 480);
  struct Expect {
    COLORREF back, picture;
  };
  // Draws once per call, so the rows of one check are compared in the same image. Rows left out of
  // the list are not checked.
  auto check = [&](const char* what, std::vector<std::pair<HWND, Expect>> rows) {
    const QImage img = Render();
    for (const auto& [row, want] : rows) {
      EXPECT_EQ(Back(img, row), want.back) << what << ", row " << ui::test::ReadWindow(row).text.size();
      EXPECT_EQ(Picture(img, row), want.picture) << what;
    }
  };
  {
    const QImage img = Render();
    RECT t;
    GetClientRect(title_, &t);
    // Read near the top right corner, away from the title's text.
    EXPECT_EQ(PixelOf(img, title_, t.right - 3, 2), RGB(0x88, 0xAA, 0xBB)) << "the title's background";
  }
  check("at start", {{r0, {kWhite, kTodo}}, {r1, {kWhite, kTodo}}});
  Input::Move(Input::At(r1, 60, 10));
  check("hovering 1", {{r0, {kWhite, kTodo}}, {r1, {kLightBlue, kHot}}});
  Input::Move(Input::At(r2, 60, 10));
  check("hovering 2", {{r1, {kWhite, kTodo}}, {r2, {kLightBlue, kHot}}});
  // Marks row 3 as finished in advance; the later clicks need it to show that finished rows are
  // not reset.
  EXPECT_EQ(Call(wayfold::kDispSetState, {_variant_t(3L), _variant_t(3L)}), S_OK);
  Input::Click(Input::At(r2, 60, 10));
  Input::Move(away);
  // The mouse is off the control, yet row 2 keeps its light: leaving the rows clears nothing, only
  // hovering another row does.
  check("clicked 2", {{r0, {kWhite, kTodo}}, {r2, {kLightBlue, And(kCurrent, kLightBlue)}}, {r3, {kWhite, kDone}}});
  // Hovering a selected row keeps its state; another row's hover clears its light.
  Input::Move(Input::At(r0, 60, 10));
  check("hovering 0", {{r0, {kLightBlue, kHot}}, {r2, {kWhite, kCurrent}}, {r3, {kWhite, kDone}}});
  Input::Move(Input::At(r2, 60, 10));
  check("hovering selected 2", {{r0, {kWhite, kTodo}}, {r2, {kLightBlue, And(kCurrent, kLightBlue)}}});
  // A click on another row resets the selected one but not the finished one; a finished row
  // becomes the selected one when clicked.
  Input::Click(Input::At(r1, 60, 10));
  check("clicked 1", {{r2, {kWhite, kTodo}}, {r1, {kLightBlue, And(kCurrent, kLightBlue)}}, {r3, {kWhite, kDone}}});
  Input::Click(Input::At(r3, 60, 10));
  // Row 3 goes from finished to selected, and the previously selected row 1 falls back to its
  // first picture.
  check("clicked 3", {{r1, {kWhite, kTodo}}, {r3, {kLightBlue, And(kCurrent, kLightBlue)}}});
  // Disabled: no state changes, no hover light.
  EXPECT_EQ(Call(wayfold::kDispSetEnable, {_variant_t(false)}), S_OK);
  // The call still answers S_OK while disabled; only the picture shows that the state was not
  // taken. Row 3 keeps its selection and light because hovering row 0 has no effect either.
  EXPECT_EQ(Call(wayfold::kDispSetState, {_variant_t(0L), _variant_t(2L)}), S_OK);
  Input::Move(Input::At(r0, 60, 10));
  check("disabled", {{r0, {kWhite, kTodo}}, {r3, {kLightBlue, And(kCurrent, kLightBlue)}}});
  // Unknown states change nothing.
  EXPECT_EQ(Call(wayfold::kDispSetEnable, {_variant_t(true)}), S_OK);
  // Enabled again first, so that state 7 is ignored for its value and not because the control is
  // disabled.
  EXPECT_EQ(Call(wayfold::kDispSetState, {_variant_t(1L), _variant_t(7L)}), S_OK);
  Input::Move(away);
  check("state 7", {{r1, {kWhite, kTodo}}});
}

TEST_F(Navigator, ARowWithoutPicturesStillShowsItsText) {
  ASSERT_TRUE(Make());
  ASSERT_EQ(Insert(-1, L"Pictured", 1), S_OK);
  // Only the state 0 picture is unknown; the other three names are valid.
  ASSERT_EQ(Insert(-1, L"Bare", 2, L"NO_SUCH_PICTURE"), S_OK);
  Input::Move(Input::At(host_, 250, 480));
  const QImage img = Render();
  EXPECT_TRUE(ShowsText(img, Row(L"Pictured")));
  EXPECT_TRUE(ShowsText(img, Row(L"Bare")));
  // With no picture to draw, the row's plain background shows in its place.
  EXPECT_EQ(Picture(img, Row(L"Bare")), kWhite);
  // It can still be clicked.
  container_->ClearEvents();
  Input::Click(Input::At(Row(L"Bare"), 60, 10));
  ASSERT_EQ(container_->Events().size(), 1u);
}

TEST_F(Navigator, TheAboutBoxAndThePropertyPageComeFromTheModule) {
  ASSERT_TRUE(Make());
  // The expected dialog and its answers are set up before the call, because the about box is modal
  // and the call returns only once OK has been clicked.
  ui::test::Modal().ExpectDialog(L"About Wayfold Control").Do([](ui::test::DialogDriver& d) {
    EXPECT_EQ(d.Text(1002), L"Wayfold Control, Version 1.0");
    d.Click(IDOK);
  });
  EXPECT_EQ(Call(wayfold::kDispAboutBox, {}), S_OK);
  IUnknown* u = container_->ControlOf(site_);
  IOleObject* ole = nullptr;
  ASSERT_EQ(u->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)), S_OK);
  // ControlOf handed over a reference. It can go once the IOleObject pointer holds its own.
  u->Release();
  ui::test::Modal().ExpectDialog(L"Wayfold Control Properties").Do([](ui::test::DialogDriver& d) {
    EXPECT_TRUE(ui::test::FindByClass(d.hwnd(), L"Static", L"The navigator has no properties to set here."));
    d.Click(IDOK);
  });
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host_, nullptr), S_OK);
  ole->Release();
}

// Creates the control directly through COM, without a container, so it never gets a window or a
// panel.
TEST_F(Navigator, MethodsBeforeTheWindowExistsDoNothing) {
  ASSERT_EQ(reg_(), S_OK);
  IDispatch* d = nullptr;
  ASSERT_EQ(CoCreateInstance(wayfold::kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&d)),
            S_OK);
  // The call helpers go through disp_, which Make would otherwise set. Here the test owns the one
  // reference and releases it at the end, before TearDown counts live objects.
  disp_ = d;
  EXPECT_EQ(Insert(-1, L"A", 1), S_OK);
  // The Insert above reported success but kept no row, so step 1 is not found and there is nothing
  // to delete.
  EXPECT_EQ(Long(wayfold::kDispStepToRow, {_variant_t(1L)}), -1);
  EXPECT_EQ(Long(wayfold::kDispDelete, {_variant_t(0L)}), 0);
  EXPECT_EQ(Call(wayfold::kDispSetTitle, {_variant_t(L"T")}), S_OK);
  d->Release();
}

}  // namespace
