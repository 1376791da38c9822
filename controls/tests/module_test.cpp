// The control module through its exports, as a host uses it: registration into a classes root
// of the test's own, class objects and DllCanUnloadNow, and every control made by ProgID in the
// test container and driven through dispatch and synthesised input.
#include "platform/testgroup/product_functions_stub.h"
#include <QImage>
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "controls/chart_host.h"
#include "platform/core/product_ui_style.h"
#include "common/palette/palette_schemes.h"
#include "controls/color_popup.h"
#include "controls/internal/control_ids.h"
#include "controls/module_classes.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/container.h"
#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/modal.h"

extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
extern "C" HRESULT DllCanUnloadNow();

using platform::com::InvokeByName;
using ui::test::Input;

namespace {

const std::wstring kRootKey = L"Software\\WidgoraModuleTests";

// Adds the key at path and, by recursion, its subkeys to out, each named relative to the starting
// key, which itself appears as shown. The child names are gathered first and the handle closed
// before descending, so one key is open at a time. A key that can't be opened adds nothing, which
// makes a missing tree an empty set.
void DumpKeys(HKEY hive, const std::wstring& path, const std::wstring& shown, std::set<std::wstring>* out) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  out->insert(shown);
  std::vector<std::wstring> kids;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // In and out value: it must be set to the buffer's size again before each call, since the call
    // leaves the length of the last name in it.
    DWORD len = 256;
    if (RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kids.emplace_back(name, len);
  }
  RegCloseKey(k);
  for (const auto& c : kids) DumpKeys(hive, path + L"\\" + c, shown + L"\\" + c, out);
}
// A snapshot of key names without their values, comparable with ==. The root with just its CLSID
// key gives two entries, the empty string and "\CLSID".
std::set<std::wstring> Classes() {
  std::set<std::wstring> out;
  DumpKeys(HKEY_CURRENT_USER, kRootKey, L"", &out);
  return out;
}
void DeleteTree(const std::wstring& path) {
  std::set<std::wstring> keys;
  DumpKeys(HKEY_CURRENT_USER, path, L"", &keys);
  // A key with subkeys can't be deleted by RegDeleteKeyExW, so children must go first. The set is
  // sorted and a parent's path is a prefix of its children's, so the reverse walk meets "\CLSID\x"
  // before "\CLSID" and the root's own empty string last.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    RegDeleteKeyExW(HKEY_CURRENT_USER, (path + *it).c_str(), 0, 0);
}

// Invokes a member by name and hands back its answer. A failed call is reported under the member's
// name but does not stop the test, so a check on the returned value may fail after it. Tests that
// expect an error code call InvokeByName themselves, as this helper takes anything but S_OK for a
// failure.
_variant_t Call(IDispatch* d, const wchar_t* name, std::vector<_variant_t> args = {},
                WORD flags = DISPATCH_METHOD) {
  _variant_t r;
  EXPECT_EQ(InvokeByName(d, name, flags, args.data(), static_cast<UINT>(args.size()), &r), S_OK)
      << platform::ToUtf8(name);
  return r;
}
// A 64-bit integer is read directly, any other type goes through a conversion to a 32-bit integer.
// A true VARIANT_BOOL converts to -1 and not to 1, which is why the tests compare such answers
// with 0 or with -1.
long AsLong(const _variant_t& v) {
  VARIANT x;
  VariantInit(&x);
  if (v.vt == VT_I8) return static_cast<long>(v.llVal);
  VariantChangeType(&x, &v, 0, VT_I4);
  return x.lVal;
}
// Reads the 64-bit field without looking at the type, so it suits the members that answer a window
// handle as a 64-bit number.
HWND AsWindow(const _variant_t& v) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(v.llVal)); }
// Gives an empty string for another type and for a null BSTR as well. A test that must tell a null
// BSTR from an empty text has to look at the variant itself.
std::wstring AsText(const _variant_t& v) {
  return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal) : L"";
}

/// A picture file of w x h pixels in the given format ("BMP", "PNG", "JPG").
void WritePicture(const std::filesystem::path& p, int w, int h, const char* format) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(200, 60, 40));
  // ASSERT leaves this helper only; the calling test goes on without the file and fails at its own
  // checks.
  ASSERT_TRUE(img.save(QString::fromStdString(p.string()), format)) << p;
}

/// The type library's file form as the build wrote it beside the module, read back.
std::optional<platform::com::TypeLibData> WidgoraLibraryOnDisk(std::string* error) {
  // Asks the loader which file holds DllRegisterServer, so the library is looked up beside the
  // module that is really loaded, whatever the working directory. If the loader has no answer the
  // result is empty and error stays untouched.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&DllRegisterServer), &info) || !info.dli_fname)
    return std::nullopt;
  // A file that can't be opened gives an empty byte vector, and the reader decides about that
  // through its result and error.
  std::ifstream in(std::filesystem::path(info.dli_fname).parent_path() / "Widgora.tlb", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return platform::com::ReadTypeLibBytes(bytes, error);
}

/// The type of the library with the given GUID; null when there is none.
const platform::com::TypeData* TypeOf(const platform::com::TypeLibData& lib, REFGUID guid) {
  // The pointer goes into lib's own vector, so it holds as long as the library data lives and is
  // not changed.
  for (const auto& t : lib.types)
    if (IsEqualIID(t.guid, guid)) return &t;
  return nullptr;
}

/// A value of each described argument type, for calls that only look at the answer's type.
_variant_t PlainArg(VARTYPE vt) {
  // Each case builds a variant of exactly the requested type, because the control checks or
  // converts what it gets. Types without a case, those passed by reference among them, get a plain
  // long; the caller skips the calls with references.
  switch (vt) {
    case VT_BSTR:
      return _variant_t(L"");
    case VT_BOOL:
      return _variant_t(false);
    case VT_I2:
      return _variant_t(static_cast<short>(1));
    case VT_VARIANT:
      return _variant_t();
    default:
      return _variant_t(0L);
  }
}

// Splits its state by lifetime. The private classes root and the registration in it are static and
// serve the whole suite, while the parent window and the container are new for each test. A test
// calls Make, works on the returned dispatch and on site_, and reads the fired events from the
// container, which TearDown empties again.
class Module : public ui::test::Desktop {
 protected:
  // Registering writes a few hundred values: the suite registers once into a classes root of
  // its own, and the registration tests leave it registered as they found it.
  static void SetUpTestSuite() {
    platform::com::CurrentApartment();
    saved_ = platform::com::GetClassesRoot();
    // Clears what an interrupted earlier run may have left, so that the key comparisons of the
    // registration tests start from an empty root. This has to come before the root is redirected
    // and filled.
    DeleteTree(kRootKey);
    platform::com::SetClassesRoot({HKEY_CURRENT_USER, kRootKey});
    HKEY k = nullptr;
    // A classes root as the system has it: its CLSID key exists and is never removed.
    RegCreateKeyExW(HKEY_CURRENT_USER, (kRootKey + L"\\CLSID").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &k, nullptr);
    RegCloseKey(k);
    // The outcome is kept here and asserted in SetUp, so that a failed registration shows up in
    // each test and not as a string of puzzling creation failures.
    registered_ = DllRegisterServer() == S_OK;
  }
  // The order matters: unregistering must run while the classes root still points to the test's
  // tree, otherwise it would work on the saved root. The tree is deleted next, and the former root
  // comes back last.
  static void TearDownTestSuite() {
    DllUnregisterServer();
    DeleteTree(kRootKey);
    platform::com::SetClassesRoot(saved_);
  }
  void SetUp() override {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    platform::com::CurrentApartment();
    Desktop::SetUp();
    ASSERT_TRUE(registered_);
    RegisterClass(L"ModuleTestParent", &DefWindowProcW);
    parent_ = CreateWindowExW(0, L"ModuleTestParent", L"gallery", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr);
    // Made last, after the apartment, the desktop and the parent window exist; TearDown takes
    // these down in the opposite order.
    container_ = std::make_unique<platform::com::ControlContainer>();
  }
  void TearDown() override {
    // Sites are closed one by one while the container and the parent window still exist, since the
    // controls' windows live inside the parent. The IsWindow check below covers a parent that has
    // already gone.
    for (HWND s : container_->Sites()) container_->Close(s);
    container_.reset();
    if (IsWindow(parent_)) DestroyWindow(parent_);
    Desktop::TearDown();
  }
  /// Registers the module and makes the control of progid at rect; its dispatch (held by the test).

 public:
  // Public doors to the protected Make and site_, for helpers such as ColourBoxPopupHeight that
  // get the fixture as an argument and are no members of it.
  IDispatch* MakeControl(const wchar_t* progid, RECT rect) { return Make(progid, rect); }
  HWND Site() const { return site_; }

 protected:
  // Makes a control in a new site and returns a borrowed dispatch pointer: the reference is given
  // back at once and the container's own keeps the object alive until its site is closed, so
  // callers must not release it. Each call overwrites site_, and a test with several controls
  // saves the earlier site itself. A failed creation is reported with its HRESULT and returns
  // null.
  IDispatch* Make(const wchar_t* progid, RECT rect = RECT{10, 10, 310, 110}) {
    HRESULT hr = E_FAIL;
    // The child id is 100 plus the number of open sites: the first control gets 100, a second
    // beside it 101.
    site_ = container_->CreateControl(parent_, 100 + static_cast<int>(container_->Sites().size()), progid,
                                      rect, {}, &hr);
    EXPECT_TRUE(site_) << platform::ToUtf8(progid) << " " << std::hex << hr;
    if (!site_) return nullptr;
    IDispatch* d = container_->DispatchOf(site_);
    if (d) d->Release();  // the container keeps it
    ui::test::Pump();
    return d;
  }
  // Counts over all the controls of the container, since recorded events are compared by number
  // alone. Two controls whose events share a number add up, and then a test takes the difference
  // before and after its action.
  int EventCount(DISPID id) const {
    int n = 0;
    for (const auto& e : container_->Events())
      if (e.id == id) ++n;
    return n;
  }
  // Static inline members, because SetUpTestSuite and TearDownTestSuite run without an object.
  static inline platform::com::ClassesRoot saved_;
  static inline bool registered_ = false;
  HWND parent_ = nullptr;
  HWND site_ = nullptr;
  std::unique_ptr<platform::com::ControlContainer> container_;
};

// ---- registration ----------------------------------------------------------------------------------

TEST_F(Module, RegistrationWritesEveryRegisteredClassAndUnregistrationRemovesExactlyIt) {
  // The suite has already registered the module, so it is unregistered first to reach the bare
  // root, which is the base line for the comparison at the end.
  ASSERT_EQ(DllUnregisterServer(), S_OK);
  const auto before = Classes();
  EXPECT_EQ(before, (std::set<std::wstring>{L"", L"\\CLSID"}));
  ASSERT_EQ(DllRegisterServer(), S_OK);
  std::wstring value;
  for (const auto& c : widgora::kModuleClasses) {
    const std::wstring key = L"CLSID\\" + platform::GuidToString(c.clsid);
    const bool has = platform::com::ReadClassesString(key, L"", &value);
    // The expectation works both ways: a class marked as unregistered must have no key, and the
    // other kinds must have one.
    EXPECT_EQ(has, c.kind != widgora::ClassKind::kUnregistered) << c.name;
    if (c.kind == widgora::ClassKind::kControl) {
      CLSID back{};
      EXPECT_EQ(CLSIDFromProgID(c.prog_id, &back), S_OK) << c.name;
      // Going from ProgID to CLSID and comparing with the table catches two classes with swapped
      // or shared ProgIDs, which a mere existence check would pass.
      EXPECT_TRUE(IsEqualCLSID(back, c.clsid)) << c.name;
      // The subkey 1 is the content aspect, DVASPECT_CONTENT. Its default value is the status
      // flags written as a decimal number, hence to_wstring.
      EXPECT_TRUE(platform::com::ReadClassesString(key + L"\\MiscStatus\\1", L"", &value)) << c.name;
      EXPECT_EQ(value, std::to_wstring(c.misc_status)) << c.name;
    }
  }
  // The grid class through its script, and the type library.
  EXPECT_TRUE(platform::com::ReadClassesString(
      L"CLSID\\{3EC94FE2-1859-4D1B-9408-F09B5D386570}\\MiscStatus\\1", L"", &value));
  EXPECT_EQ(value, L"229777");
  // The current version is accepted in either of two places: a value named CurVer on the ProgID's
  // key, or the default value of a CurVer subkey.
  EXPECT_TRUE(platform::com::ReadClassesString(L"TEQFlexGrid8.TEQFlexGridL", L"CurVer", &value) ||
              platform::com::ReadClassesString(L"TEQFlexGrid8.TEQFlexGridL\\CurVer", L"", &value));
  ITypeLib* lib = nullptr;
  // Loading by id and version goes through the registry, so success shows that the library was
  // registered and that its file can be read.
  ASSERT_EQ(LoadRegTypeLib(widgora::kWidgoraLibId, 1, 0, 0, &lib), S_OK);
  lib->Release();
  ASSERT_EQ(DllUnregisterServer(), S_OK);
  // Set equality catches both directions at once: a key left behind and a key removed that was
  // there before.
  EXPECT_EQ(Classes(), before);
  // Registers again, as the tests that follow count on the suite's registration.
  ASSERT_EQ(DllRegisterServer(), S_OK);
}

TEST_F(Module, UnregistrationStopsWhenTheTypeLibraryIsNotRegistered) {
  // Takes away the type library alone and leaves the class keys. The snapshot after it then shows
  // that a failing DllUnregisterServer stops before it touches those keys.
  ASSERT_EQ(UnRegisterTypeLib(widgora::kWidgoraLibId, 1, 0, 0, SYS_WIN64), S_OK);
  const auto before = Classes();
  EXPECT_EQ(DllUnregisterServer(), static_cast<HRESULT>(0x80040200));  // SELFREG_E_TYPELIB
  EXPECT_EQ(Classes(), before) << "nothing else removed";
  // Registering over the remaining class keys must succeed, and it brings the type library back
  // for the other tests.
  ASSERT_EQ(DllRegisterServer(), S_OK);
}

// Follows what keeps the module loaded. A lock on the server and a live object each turn the
// answer to S_FALSE, while the grid's class object does not. Each hold is given back before the
// next one is tried, so that a wrong answer points to one cause.
TEST_F(Module, ClassObjectsAndUnloading) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  IClassFactory* grid = nullptr;
  ASSERT_EQ(DllGetClassObject(widgora::kModuleGridClsid, IID_IClassFactory, reinterpret_cast<void**>(&grid)),
            S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_OK) << "the cached grid class object alone does not hold the module";
  // A server lock counts separately from references: the answer changes although the test holds
  // the same single reference as on the line before.
  grid->LockServer(TRUE);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  grid->LockServer(FALSE);
  grid->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  void* none = nullptr;
  // A made-up id that is in no class table must be refused with the standard code for an unknown
  // class.
  EXPECT_EQ(DllGetClassObject(GUID{0x1, 0x2, 0x3, {}}, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  // An unregistered class still has its class object.
  IClassFactory* f = nullptr;
  // Asks the module directly and not through CoCreateInstance, which would need the registry keys
  // that this class does not get from the module.
  ASSERT_EQ(DllGetClassObject(widgora::clsid::kEmptyActiveX, IID_IClassFactory, reinterpret_cast<void**>(&f)),
            S_OK);
  IUnknown* obj = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&obj)), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "a live object holds the module";
  obj->Release();
  // The factory goes after the object it made, and only with both gone may the module be unloaded
  // again.
  f->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(Module, EveryRegisteredControlIsMadeByProgId) {
  for (const auto& c : widgora::kModuleClasses) {
    if (c.kind != widgora::ClassKind::kControl) continue;
    IDispatch* d = Make(c.prog_id);
    ASSERT_TRUE(d) << c.name;
    // The control's window is the first child of its site. Most tests below reach their control
    // this way and then go one GW_CHILD further to the window inside it.
    HWND child = GetWindow(site_, GW_CHILD);
    EXPECT_TRUE(child) << c.name << ": the control's window fills its site";
  }
}

// ---- image list ------------------------------------------------------------------------------------

TEST_F(Module, ThePropertiesVerbShowsEachControlsGeneralPage) {
  struct Case {
    const wchar_t* progid;
    const wchar_t* title;
    const wchar_t* text;  // a static text on the page, or null for an empty page
  } cases[] = {
      {L"WIDGORA.TEQListBoxCtrl.1", L"TEQListBox Control Properties", L"The list box has no properties to set here."},
      {L"WIDGORA.TEQTreeCtrlCtrl.1", L"TEQTreeCtrl Control Properties", nullptr},
      {L"WIDGORA5.TEQProgressBarCtrl.1", L"TEQProgressBar Control Properties", nullptr},
      {L"THUMBWHEEL.TeqThumbwheelCtrl.1", L"TeqThumbwheel Control Properties",
       L"TODO: Place controls to manipulate properties of TeqThumbwheel Control on this dialog."},
      {L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", L"TEQEditSpinButton Control Properties", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Make(c.progid)) << platform::ToUtf8(c.progid);
    IUnknown* u = container_->ControlOf(site_);
    ASSERT_TRUE(u);
    IOleObject* ole = nullptr;
    // The pointer is queried for because the container hands out an IUnknown. That reference is
    // released straight away, as ole now holds one of its own until after the verb.
    ASSERT_EQ(u->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)), S_OK);
    u->Release();
    bool shown = false;
    // The expectation has to stand before DoVerb, since the verb runs the dialog modally and comes
    // back only after it is closed. The callback runs while the dialog is open, inspects it and
    // ends it with OK; without that click the verb would not return.
    ui::test::Modal().ExpectDialog(c.title).Do([&](ui::test::DialogDriver& d) {
      shown = true;
      if (c.text) {
        HWND text = ui::test::FindByClass(d.hwnd(), L"Static", c.text);
        EXPECT_TRUE(text) << platform::ToUtf8(c.title);
        // rfind with position 0 asks whether the ProgID starts with THUMBWHEEL. The id -1 is what
        // a static text gets when its template names no id.
        if (text && std::wstring(c.progid).rfind(L"THUMBWHEEL", 0) == 0) {
          EXPECT_EQ(GetDlgCtrlID(text), -1) << "the page's text has no id of its own";
        }
      }
      d.Click(IDOK);
    });
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, parent_, nullptr), S_OK);
    ole->Release();
    ui::test::Modal().VerifyAndReset();
    // Shows that the callback really ran, as the checks inside it would otherwise count for
    // nothing.
    EXPECT_TRUE(shown) << platform::ToUtf8(c.title);
  }
  // The colour button has no page: the verb is not offered.
  ASSERT_TRUE(Make(L"COLORBUTTON.ColorButtonCtrl.1"));
  IUnknown* u = container_->ControlOf(site_);
  IOleObject* ole = nullptr;
  ASSERT_EQ(u->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)), S_OK);
  u->Release();
  // For this control the verb must answer E_NOTIMPL and open nothing; no dialog is expected here.
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, parent_, nullptr), E_NOTIMPL);
  ole->Release();
}

TEST_F(Module, ControlsPersistTheirVersionAndStockStateThroughBagsAndStreams) {
  for (const auto& c : widgora::kModuleClasses) {
    if (c.kind != widgora::ClassKind::kControl) continue;
    IDispatch* d = Make(c.prog_id);
    ASSERT_TRUE(d) << c.name;
    _variant_t colour(static_cast<long>(RGB(10, 20, 30)));
    // The result of the put is not looked at, because the colour read back from the bag and from
    // the fresh object shows whether it arrived.
    InvokeByName(d, L"BackColor", DISPATCH_PROPERTYPUT, &colour, 1, nullptr);
    IUnknown* u = container_->ControlOf(site_);
    ASSERT_TRUE(u);
    // A property bag: the version stamp 1.0 and the stock colour.
    IPersistPropertyBag* bag_persist = nullptr;
    ASSERT_EQ(u->QueryInterface(IPersistPropertyBag::kIid, reinterpret_cast<void**>(&bag_persist)), S_OK)
        << c.name;
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(platform::com::CreatePropertyBag({}, &bag), S_OK);
    // The last TRUE asks for all properties to be saved, also those that stand at their defaults.
    EXPECT_EQ(bag_persist->Save(bag, TRUE, TRUE), S_OK) << c.name;
    bag_persist->Release();
    platform::com::PropertyMap written;
    ASSERT_EQ(platform::com::BagProperties(bag, &written), S_OK);
    bag->Release();
    const VARIANT* version = written.Find(L"_Version");
    ASSERT_TRUE(version) << c.name;
    // The stamp keeps the major version in the high word and the minor in the low one, so 1.0 is
    // 0x10000.
    EXPECT_EQ(_variant_t(*version).operator long(), 0x10000L) << c.name;
    const VARIANT* back = written.Find(L"BackColor");
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(static_cast<COLORREF>(_variant_t(*back).operator long()), RGB(10, 20, 30)) << c.name;
    // A stream, read back by a fresh object of the class.
    IPersistStreamInit* stream_persist = nullptr;
    ASSERT_EQ(u->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&stream_persist)), S_OK);
    u->Release();
    IStream* stream = nullptr;
    // TRUE makes the stream own its memory and free it with the last Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(stream_persist->Save(stream, TRUE), S_OK) << c.name;
    stream_persist->Release();
    LARGE_INTEGER zero{};
    // Saving leaves the stream's position behind the written bytes. Without going back to the
    // start, Load would find nothing to read.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    IPersistStreamInit* fresh = nullptr;
    // Made straight from the class id, without container or site, so the colour it answers later
    // can have come from the stream alone. The three interface pointers are handed over and
    // released in turn, and fd keeps the object until the colour has been read.
    ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IPersistStreamInit::kIid,
                               reinterpret_cast<void**>(&fresh)),
              S_OK)
        << c.name;
    EXPECT_EQ(fresh->Load(stream), S_OK) << c.name;
    stream->Release();
    IDispatch* fd = nullptr;
    ASSERT_EQ(fresh->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&fd)), S_OK);
    fresh->Release();
    _variant_t got;
    EXPECT_EQ(InvokeByName(fd, L"BackColor", DISPATCH_PROPERTYGET, nullptr, 0, &got), S_OK) << c.name;
    fd->Release();
    EXPECT_EQ(static_cast<COLORREF>(got.operator long()), RGB(10, 20, 30)) << c.name;
  }
}

/// A window that counts the notifications it is sent.
LRESULT CALLBACK HostWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The count lives in the window's own user data, which starts at 0, so each host window counts
  // for itself and no global has to be reset between the two cases.
  if (msg == WM_NOTIFY) SetWindowLongPtrW(h, GWLP_USERDATA, GetWindowLongPtrW(h, GWLP_USERDATA) + 1);
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(Module, FrameControlsKeepTheHostsWindowAtTheirSize) {
  // The placeholder is not registered by the module: register it here as a host would.
  Dl_info info{};
  // The path of the loaded module is needed for the registration, so that creating the class by
  // ProgID leads back to this same module.
  ASSERT_TRUE(dladdr(reinterpret_cast<const void*>(&DllRegisterServer), &info));
  platform::com::ClassRegistration reg;
  reg.clsid = widgora::clsid::kEmptyActiveX;
  reg.type_name = L"EmptyActiveX";
  reg.prog_id = L"WIDGORA.EmptyActiveXHere.1";
  reg.module_path = platform::WidePath(std::filesystem::absolute(info.dli_fname));
  reg.threading_model = L"Apartment";
  reg.control = true;
  ASSERT_EQ(platform::com::RegisterClassKeys(reg), S_OK);
  RegisterClass(L"ModuleTestHostWindow", &HostWindowProc);
  struct Case {
    const wchar_t* progid;
    // Separates the two frame controls. The placeholder sizes a child as soon as it appears but
    // keeps notifications to itself; the other one passes WM_NOTIFY on, and its child's size is
    // checked after a resize only.
    bool forwards_notifications;
  } cases[] = {{L"WIDGORA.EmptyActiveXHere.1", false}, {L"WIDGORA.QJViewCtrl.1", true}};
  for (const Case& c : cases) {
    IDispatch* d = Make(c.progid, RECT{10, 10, 210, 110});
    ASSERT_TRUE(d) << platform::ToUtf8(c.progid);
    HWND control = GetWindow(site_, GW_CHILD);
    // Plays the host's window: a 20 x 20 child of the control with an offset of 5. Both the size
    // and the later match with the control's client area are therefore the control's doing.
    HWND host = CreateWindowExW(0, L"ModuleTestHostWindow", L"", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, control,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(host);
    ui::test::Pump();
    auto host_size = [&] {
      RECT r{};
      GetWindowRect(host, &r);
      return SIZE{r.right - r.left, r.bottom - r.top};
    };
    RECT cr{};
    GetClientRect(control, &cr);
    if (!c.forwards_notifications) {
      EXPECT_EQ(host_size().cx, cr.right) << "the placeholder sizes a new child at once";
      EXPECT_EQ(host_size().cy, cr.bottom);
    }
    // The new size differs from the control's 200 x 100, so a size message is certain and the
    // child must follow to 150 x 60.
    MoveWindow(control, 0, 0, 150, 60, TRUE);
    ui::test::Pump();
    EXPECT_EQ(host_size().cx, 150) << platform::ToUtf8(c.progid);
    EXPECT_EQ(host_size().cy, 60) << platform::ToUtf8(c.progid);
    // A notification from no window with id 12 and code 1. It is sent to the control, and the
    // count in the host window tells whether it was handed on: 1 for the forwarding control, 0 for
    // the placeholder.
    NMHDR hdr{nullptr, 12, 1};
    SendMessageW(control, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(GetWindowLongPtrW(host, GWLP_USERDATA), c.forwards_notifications ? 1 : 0);
  }
  // Removes the extra class again, since the registration tests compare the whole set of keys and
  // would trip over it.
  platform::com::UnregisterClassKeys(reg);
}

TEST_F(Module, ThePlaceholderHandsOutItsWindow) {
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<const void*>(&DllRegisterServer), &info));
  platform::com::ClassRegistration reg;
  reg.clsid = widgora::clsid::kEmptyActiveX;
  reg.type_name = L"EmptyActiveX";
  reg.prog_id = L"WIDGORA.EmptyActiveXHere.1";
  reg.module_path = platform::WidePath(std::filesystem::absolute(info.dli_fname));
  reg.threading_model = L"Apartment";
  reg.control = true;
  ASSERT_EQ(platform::com::RegisterClassKeys(reg), S_OK);
  IDispatch* d = Make(L"WIDGORA.EmptyActiveXHere.1");
  ASSERT_TRUE(d);
  VARIANT out;
  // Starts with another type and a value, so the checks below show that the call replaced both.
  out.vt = VT_I4;
  out.lVal = 5;
  _variant_t ref;
  // The shape in which a script passes a variable: a reference to a VARIANT, through which the
  // control writes the handle.
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &out;
  _variant_t ok;
  ASSERT_EQ(InvokeByName(d, L"GetHWND", DISPATCH_METHOD, &ref, 1, &ok), S_OK);
  EXPECT_NE(AsLong(ok), 0);
  // The handle comes back as an unsigned 64-bit number, wide enough for a pointer, and must be the
  // window that sits in the site.
  EXPECT_EQ(out.vt, VT_UI8);
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(out.ullVal)), GetWindow(site_, GW_CHILD));
  ref.vt = VT_EMPTY;  // not ours to clear
  // An empty variant by value leaves the control no place to write to. The call itself still
  // succeeds, and the refusal is in the answer 0.
  _variant_t none;
  _variant_t refused;
  ASSERT_EQ(InvokeByName(d, L"GetHWND", DISPATCH_METHOD, &none, 1, &refused), S_OK);
  EXPECT_EQ(AsLong(refused), 0) << "no place to put the handle";
  platform::com::UnregisterClassKeys(reg);
}

// Runs three pictures through one control, each named after its width, and compares the picture
// window with a worked rectangle. The control is 200 wide in each round, and its height ends up as
// the picture's.
TEST_F(Module, AnimationShowFitsItsPictureToTheControl) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  const auto dir = Folder();
  struct Case {
    int w, h;
    RECT expect;  // the picture control inside the dialog, for a 200 x 100 control
  } cases[] = {
      {50, 20, {75, 0, 125, 20}},   // narrower: centred at its own size
      // wider: the control's width, 200 / 400 of the control's height, which is the picture's
      {400, 50, {0, 0, 200, 25}},
      {200, 30, {0, 0, 200, 30}},
  };
  HWND control = GetWindow(site_, GW_CHILD);
  for (const Case& c : cases) {
    const auto file = dir / ("pic" + std::to_string(c.w) + ".png");
    QImage pic(c.w, c.h, QImage::Format_RGB32);
    pic.fill(qRgb(0, 128, 255));
    ASSERT_TRUE(pic.save(QString::fromStdString(file.string())));
    EXPECT_NE(AsLong(Call(d, L"LoadImage2", {_variant_t(platform::WidePath(file).c_str())})), 0) << c.w;
    // Asks for 100 pixels of height in each round, which also gives the control a fresh size
    // message after the new picture was loaded.
    MoveWindow(control, 0, 0, 200, 100, TRUE);
    ui::test::Pump();
    HWND picture = AsWindow(Call(d, L"PictureWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(picture);
    RECT r{};
    GetWindowRect(picture, &r);
    // The expected rectangles are relative to the dialog that holds the picture, so the screen
    // rectangle is mapped into it; the 2 covers both corners.
    MapWindowPoints(nullptr, GetParent(picture), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.expect.left) << c.w;
    EXPECT_EQ(r.top, c.expect.top) << c.w;
    EXPECT_EQ(r.right, c.expect.right) << c.w;
    EXPECT_EQ(r.bottom, c.expect.bottom) << c.w;
    // The control's height follows the picture, whatever height it is given.
    RECT cr{};
    GetClientRect(control, &cr);
    EXPECT_EQ(cr.right, 200) << c.w;
    EXPECT_EQ(cr.bottom, c.h) << c.w;
    // A still picture does not play.
    EXPECT_EQ(AsLong(Call(d, L"StartAnimation")), 0) << c.w;
  }
  EXPECT_EQ(EventCount(5), 0) << "nothing fired for a still picture";
  // A file that can't be read answers 0 and raises no error from the call itself.
  EXPECT_EQ(AsLong(Call(d, L"LoadImage2", {_variant_t(L"/nonexistent/picture.png")})), 0);
  // ShowImage2 answers whether the control was visible.
  EXPECT_NE(AsLong(Call(d, L"ShowImage2", {_variant_t(0L)})), 0);
  // The answer tells the state before the call. The first call hid a visible control and said so;
  // this one shows it again and answers 0 because it was hidden.
  EXPECT_EQ(AsLong(Call(d, L"ShowImage2", {_variant_t(1L)})), 0);
}

TEST_F(Module, AnimationShowTypeLibraryNumbersMembersAsTheControlAnswers) {
  // A live control is needed beside the library, as the test compares three sources: the table
  // below, the registered type library and the control's own name lookup.
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(widgora::kWidgoraLibId, 1, 0, 0, &lib), S_OK);
  ITypeInfo* disp = nullptr;
  ITypeInfo* events = nullptr;
  EXPECT_EQ(lib->GetTypeInfoOfGuid(widgora::iid::kAnimationShowCtrlDispatch, &disp), S_OK);
  EXPECT_EQ(lib->GetTypeInfoOfGuid(widgora::iid::kAnimationShowCtrlEvents, &events), S_OK);
  lib->Release();
  ASSERT_TRUE(disp && events);
  struct Case {
    const wchar_t* name;
    DISPID id;  // DISPID_UNKNOWN: in neither
  } cases[] = {
      {L"ShowImage2", 1},     {L"LoadImage2", 2},   {L"LoadResource2", 3},
      {L"StartAnimation", 4}, {L"SetImageSize", 6}, {L"AboutBox", DISPID_UNKNOWN},
  };
  for (const Case& c : cases) {
    // GetIDsOfNames takes pointers to non-const text although it only reads them, hence the cast
    // here and in the other lookups.
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    MEMBERID in_lib = DISPID_UNKNOWN;
    DISPID in_control = DISPID_UNKNOWN;
    const HRESULT lib_hr = disp->GetIDsOfNames(&name, 1, &in_lib);
    const HRESULT control_hr = d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &in_control);
    // Comparing success with the expectation covers present and absent names in one line: AboutBox
    // must fail in both places, the others must be found in both.
    EXPECT_EQ(SUCCEEDED(lib_hr), c.id != DISPID_UNKNOWN) << platform::ToUtf8(c.name);
    EXPECT_EQ(SUCCEEDED(control_hr), c.id != DISPID_UNKNOWN) << platform::ToUtf8(c.name);
    if (c.id == DISPID_UNKNOWN) continue;
    EXPECT_EQ(in_lib, c.id) << platform::ToUtf8(c.name);
    EXPECT_EQ(in_control, c.id) << platform::ToUtf8(c.name);
  }
  // The event is fired under the number the library gives it.
  LPOLESTR enable = const_cast<LPOLESTR>(L"OnEnable");
  MEMBERID enable_id = DISPID_UNKNOWN;
  EXPECT_EQ(events->GetIDsOfNames(&enable, 1, &enable_id), S_OK);
  // Fits the gap in the table above, where the methods go from 4 to 6: the event and the methods
  // do not share a number.
  EXPECT_EQ(enable_id, 5);
  disp->Release();
  events->Release();
}

// The library describes each control's members as the control's own table answers them: the
// same DISPID, the kinds of call it takes, and none of the members kept for tests.
TEST_F(Module, TypeLibraryDescribesEveryControlsMembersAsTheControlAnswersThem) {
  std::string error;
  // Read from the file and not through the registry, because the parsed form lists members, kinds
  // and parameter types directly. The registered library is checked separately at the end.
  const auto data = WidgoraLibraryOnDisk(&error);
  ASSERT_TRUE(data) << error;
  // Counters against an empty success: if the loops below passed over their members, the minimum
  // counts at the end would fail.
  std::size_t described = 0, typed = 0;
  std::set<std::wstring> seen;
  for (const widgora::ModuleClass& k : widgora::kModuleClasses) {
    if (k.kind == widgora::ClassKind::kPropertyPage) continue;
    // Registered controls by ProgID in the container; the three that write nothing in the
    // registry through their class objects.
    IDispatch* d = nullptr;
    if (k.kind == widgora::ClassKind::kControl) {
      d = Make(k.prog_id);
      // Make lends its pointer while CreateInstance gives a reference away. Adding one here lets
      // both ways end in the same Release at the bottom of the loop.
      if (d) d->AddRef();
    } else {
      IClassFactory* f = nullptr;
      ASSERT_EQ(DllGetClassObject(k.clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK) << k.name;
      EXPECT_EQ(f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK) << k.name;
      f->Release();
    }
    ASSERT_TRUE(d) << k.name;
    // The library's dispatch type of the control: the one whose coclass has the control's events.
    IProvideClassInfo2* info = nullptr;
    ASSERT_EQ(d->QueryInterface(IProvideClassInfo2::kIid, reinterpret_cast<void**>(&info)), S_OK) << k.name;
    // The control names its own default event interface. That id then leads to the table entry
    // with the matching dispatch interface and coclass, so the test needs no list of its own that
    // pairs classes with interfaces.
    GUID events{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK) << k.name;
    info->Release();
    const widgora::ControlInterfaces* c = nullptr;
    for (const auto& i : widgora::kControlInterfaces)
      if (IsEqualIID(i.events, events)) c = &i;
    ASSERT_TRUE(c) << k.name;
    seen.insert(c->coclass);
    const platform::com::TypeData* disp = TypeOf(*data, c->dispatch);
    ASSERT_TRUE(disp) << k.name;
    for (const platform::com::TypeMember& m : disp->members) {
      const std::string member = std::string(k.name) + "." + platform::ToUtf8(m.name);
      // The numbers 100 to 199 belong to members that exist for the tests, such as PartWindow.
      // They may answer at run time, but a published library that lists one fails here.
      EXPECT_TRUE(m.id < 100 || m.id > 199) << member << ": kept for tests";
      LPOLESTR name = const_cast<LPOLESTR>(m.name.c_str());
      DISPID id = DISPID_UNKNOWN;
      EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << member;
      EXPECT_EQ(id, m.id) << member;
      EXPECT_NE(m.kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT), 0) << member;
      // A kind of call the library does not give the member is one the control refuses.
      for (WORD kind : {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT}) {
        if (m.kind & kind) continue;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        _variant_t result;
        EXPECT_EQ(d->Invoke(m.id, IID_NULL, LOCALE_USER_DEFAULT, kind, &none, &result, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND)
            << member << " kind " << kind;
      }
      ++described;
      // A described answer is the one the control gives: a property read, or a call with plain
      // arguments of the described types (members that write through a reference are left
      // out, and so are the controls without a window here).
      if (m.result == VT_VARIANT || k.kind != widgora::ClassKind::kControl) continue;
      ++typed;
      // One parameter by reference is enough to leave the call out, since a plain value in its
      // place would not be a fair test. The list is still walked to its end, so that each
      // parameter's name is checked.
      bool by_ref = false;
      std::vector<_variant_t> args;
      for (const platform::com::TypeParam& p : m.params) {
        EXPECT_FALSE(p.name.empty()) << member;
        by_ref = by_ref || (p.vt & VT_BYREF);
        args.push_back(PlainArg(p.vt));
      }
      if (by_ref) continue;
      // Reading wins where a member can be read, and anything else is called as a method. A read
      // takes no arguments here, so those collected for the described parameters are dropped.
      const WORD kind = (m.kind & DISPATCH_PROPERTYGET) ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
      if (kind == DISPATCH_PROPERTYGET) args.clear();
      _variant_t answer;
      ASSERT_EQ(
          platform::com::InvokeByDispid(d, m.id, kind, args.data(), static_cast<UINT>(args.size()), &answer),
          S_OK)
          << member;
      // Compares the variant type alone. The values were chosen to be acceptable, not meaningful,
      // so the content of the answer says nothing.
      EXPECT_EQ(answer.vt, m.result) << member << " (VT_EMPTY: answers nothing)";
    }
    d->Release();
  }
  // Sizes are enough, as seen was filled from entries of that same table: equal counts mean that
  // none was missed.
  EXPECT_EQ(seen.size(), std::size(widgora::kControlInterfaces)) << "every coclass has its control";
  EXPECT_GT(described, 80u);
  EXPECT_GT(typed, 70u) << "the controls' members declare their types";

  // As a host sees it through the registered library.
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(widgora::kWidgoraLibId, 1, 0, 0, &lib), S_OK);
  struct Case {
    const IID* dispatch;
    const wchar_t* name;
    DISPID id;  // DISPID_UNKNOWN: not described
  } cases[] = {
      {&widgora::iid::kEditSpinButtonCtrlDispatch, L"SpinVisible", 2},
      {&widgora::iid::kEditSpinButtonCtrlDispatch, L"SetText", 6},
      {&widgora::iid::kEditSpinButtonCtrlDispatch, L"GetWheelPosition", 32},
      {&widgora::iid::kEditSpinButtonCtrlDispatch, L"PartWindow", DISPID_UNKNOWN},
      {&widgora::iid::kEditSpinButtonCtrlDispatch, L"TestColorMode", DISPID_UNKNOWN},
      {&widgora::iid::kListBoxCtrlDispatch, L"DeleteString", 11},
      {&widgora::iid::kTreeCtrlDispatch, L"InsertItem", 1},
      {&widgora::iid::kProgressBarCtrlDispatch, L"SetPos", 3},
      {&widgora::iid::kThumbwheelCtrlDispatch, L"Position", 1},
      {&widgora::iid::kColorButtonCtrlDispatch, L"GetColor", 2},
      {&widgora::iid::kColorComboBoxCtrlDispatch, L"GetColor", 1},
      {&widgora::iid::kIconComboBoxCtrlDispatch, L"AddItem", 1},
      {&widgora::iid::kPaletteComboBoxCtrlDispatch, L"SetTooltipText", 4},
      {&widgora::iid::kXLParamChartCtrlDispatch, L"SetAxisNames", 5},
      {&widgora::iid::kDisplayChartCtrlDispatch, L"GetChart", 3},
      {&widgora::iid::kDisplayChartCtrlDispatch, L"SetAxisNames", DISPID_UNKNOWN},
      {&widgora::iid::kCustomDrawSliderCtrlDispatch, L"SetRange", 6},
      {&widgora::iid::kImageListCtrlDispatch, L"SetDeleteAllStr", 9},
      {&widgora::iid::kEmptyActiveXDispatch, L"GetHWND", 1},
      {&widgora::iid::kAnimationShowCtrlDispatch, L"StartAnimation", 4},
      {&widgora::iid::kAnimationShowCtrlDispatch, L"PictureWindow", DISPID_UNKNOWN},
  };
  for (const Case& c : cases) {
    const std::string what = platform::ToUtf8(c.name);
    ITypeInfo* info_of = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.dispatch, &info_of), S_OK) << what;
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    MEMBERID id = DISPID_UNKNOWN;
    const HRESULT hr = info_of->GetIDsOfNames(&name, 1, &id);
    EXPECT_EQ(SUCCEEDED(hr), c.id != DISPID_UNKNOWN) << what;
    if (c.id != DISPID_UNKNOWN) {
      // Compared only for names that should exist; for the rest the failed lookup is the whole
      // check.
      EXPECT_EQ(id, c.id) << what;
    }
    info_of->Release();
  }
  lib->Release();
}

// Each event a control fires reaches the host under the number the library gives its name, with
// the arguments the library describes; a control fires nothing the library does not name; and
// every event the library names is seen fired.
TEST_F(Module, TypeLibraryNamesEveryEventAsTheControlFiresIt) {
  std::string error;
  const auto data = WidgoraLibraryOnDisk(&error);
  ASSERT_TRUE(data) << error;
  // Shared by the cases that send WM_HELP. The lambdas hold it by reference, so it must stay alive
  // until the case loop is over.
  HELPINFO help{};
  help.cbSize = sizeof help;
  // The ids the edit-spin gives its parts, as used in this file: 201 the button, 202 the edit
  // field, 203 the spinner, 1 the slider, 2 the thumbwheel and 3 the combo.
  auto part = [](IDispatch* d, long id) {
    return AsWindow(Call(d, L"PartWindow", {_variant_t(id)}, DISPATCH_PROPERTYGET));
  };
  // Presses at x = 10, moves through 60 and lets go at 120. Two moves and a release are enough for
  // a control to fire both its change event and its completion event.
  auto drag = [](HWND w, int y) {
    Input::Drag({Input::At(w, 10, y), Input::At(w, 60, y), Input::At(w, 120, y)});
  };
  // Opens the list's context menu and picks a command. The menu needs entries, a selection and
  // both texts beforehand, and the menu expectation must stand before the right click, because the
  // menu runs modally inside it. Command 226 is Delete and 227 is Delete all.
  auto list_menu = [&](IDispatch* d, HWND control, UINT command) {
    HWND list = GetWindow(control, GW_CHILD);
    for (const wchar_t* t : {L"a", L"b"}) Call(d, L"AddString", {_variant_t(t)});
    Call(d, L"PutCurrentSelection", {_variant_t(0L)});
    Call(d, L"InitRMBMenu", {_variant_t(L"Delete"), _variant_t(L"Delete all")});
    ui::test::Modal().ExpectMenu().Choose(command);
    RECT lr{};
    GetWindowRect(list, &lr);
    Input::RightClick(POINT{lr.left + 30, lr.top + 5});
    ui::test::Pump();
    ui::test::Modal().VerifyAndReset();
  };
  using Fire = std::function<void(IDispatch * d, HWND control)>;
  // One way to provoke one event. Each case gets a new control, so the actions can assume an
  // untouched one and need not clean up.
  struct Case {
    const wchar_t* prog_id;
    const wchar_t* event;  // the library's name
    Fire fire;             // the user's action, or the part's notification, that fires it
  };
  const wchar_t* const kEditSpin = L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1";
  const wchar_t* const kList = L"WIDGORA.TEQListBoxCtrl.1";
  const wchar_t* const kTree = L"WIDGORA.TEQTreeCtrlCtrl.1";
  const Case cases[] = {
      {L"WIDGORA.TEQAnimationShowCtrl.1", L"OnEnable",
       [](IDispatch* d, HWND) {
         // A picture with several frames has to be loaded first, since a still one starts nothing
         // and fires nothing.
         Call(d, L"LoadResource2", {_variant_t(L"SPINNER"), _variant_t(L"GIF")});
         Call(d, L"StartAnimation");
       }},
      {L"COLORBUTTON.ColorButtonCtrl.1", L"OnColorChange",
       [](IDispatch* d, HWND control) {
         Input::Click(Input::At(GetWindow(control, GW_CHILD), 5, 5));
         HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
         const int m = GetSystemMetrics(SM_CXEDGE);
         // Ten pixels inside the popup's margin is the middle of its first 20-pixel cell. The move
         // comes before the click so that the cell is hot when it is pressed.
         Input::Move(Input::At(popup, m + 10, m + 10));
         Input::Click(Input::At(popup, m + 10, m + 10));
       }},
      {L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", L"FireOnColorComboBoxSelectChanged",
       [](IDispatch*, HWND control) { SendMessageW(control, widgora::WM_COLORPICK_ACCEPTED, RGB(0, 0, 255), 0); }},
      {L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", L"FireOnPositionChanged",
       [&](IDispatch* d, HWND) {
         Call(d, L"SetRange", {_variant_t(0L), _variant_t(10L)});
         drag(AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET)), 20);
       }},
      {L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", L"FireOnTrackingCompleted",
       [&](IDispatch* d, HWND) {
         Call(d, L"SetRange", {_variant_t(0L), _variant_t(10L)});
         drag(AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET)), 20);
       }},
      {kEditSpin, L"OnChange",
       [&](IDispatch* d, HWND) {
         SetFocus(part(d, 202));
         Input::Type(L"3");
       }},
      {kEditSpin, L"OnSpinnerUp",
       [&](IDispatch* d, HWND) {
         RECT sr{};
         GetWindowRect(part(d, 203), &sr);
         Input::Click(POINT{(sr.left + sr.right) / 2, sr.top + 2});
       }},
      {kEditSpin, L"OnSpinnerDown",
       [&](IDispatch* d, HWND) {
         RECT sr{};
         GetWindowRect(part(d, 203), &sr);
         Input::Click(POINT{(sr.left + sr.right) / 2, sr.bottom - 2});
       }},
      {kEditSpin, L"OnButtonClick",
       [&](IDispatch* d, HWND) {
         Call(d, L"ShowButton", {_variant_t(1L)});
         Input::Click(Input::At(part(d, 201), 5, 5));
       }},
      {kEditSpin, L"OnSetFocus",
       [&](IDispatch* d, HWND) {
         // Puts the focus elsewhere first. If the field had it already, setting it again would
         // change nothing and no event would come.
         SetFocus(parent_);
         SetFocus(part(d, 202));
       }},
      {kEditSpin, L"OnKillFocus",
       [&](IDispatch* d, HWND) {
         SetFocus(part(d, 202));
         SetFocus(parent_);
       }},
      {kEditSpin, L"OnHelp",
       [&](IDispatch* d, HWND) { SendMessageW(part(d, 202), WM_HELP, 0, reinterpret_cast<LPARAM>(&help)); }},
      {kEditSpin, L"OnKeyDown",
       [&](IDispatch* d, HWND) {
         SetFocus(part(d, 202));
         Input::Key(VK_F2);
       }},
      {kEditSpin, L"OnComboSelectChange",
       [&](IDispatch* d, HWND control) {
         Call(d, L"ShowCombo", {_variant_t(1L)});
         Call(d, L"AddItemCombo", {_variant_t(L"a"), _variant_t(L"")});
         // Sends the notification by hand, as the part would send it after the user's choice in
         // the list.
         SendMessageW(control, WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(part(d, 3)));
       }},
      {kEditSpin, L"OnSliderPositionChanged",
       [&](IDispatch* d, HWND control) {
         Call(d, L"ShowSlider", {_variant_t(1L)});
         Call(d, L"SetSliderRange", {_variant_t(0L), _variant_t(10L)});
         MoveWindow(control, 0, 0, 300, 60, TRUE);  // the next layout places the strip
         ui::test::Pump();
         drag(part(d, 1), 3);
       }},
      {kEditSpin, L"OnSliderTrackingCompleted",
       [&](IDispatch* d, HWND control) {
         Call(d, L"ShowSlider", {_variant_t(1L)});
         Call(d, L"SetSliderRange", {_variant_t(0L), _variant_t(10L)});
         MoveWindow(control, 0, 0, 300, 60, TRUE);  // the next layout places the strip
         ui::test::Pump();
         drag(part(d, 1), 3);
       }},
      {kEditSpin, L"OnThumbwheelPositionChanged",
       [&](IDispatch* d, HWND control) {
         Call(d, L"ShowThumbwheel", {_variant_t(1L)});
         MoveWindow(control, 0, 0, 300, 60, TRUE);
         ui::test::Pump();
         drag(part(d, 2), 3);
       }},
      {kEditSpin, L"OnThumbwheelTrackingCompleted",
       [&](IDispatch* d, HWND control) {
         Call(d, L"ShowThumbwheel", {_variant_t(1L)});
         MoveWindow(control, 0, 0, 300, 60, TRUE);
         ui::test::Pump();
         drag(part(d, 2), 3);
       }},
      {kList, L"OnSetFocus",
       [&](IDispatch*, HWND control) {
         SetFocus(parent_);
         SetFocus(GetWindow(control, GW_CHILD));
       }},
      {kList, L"OnHelp",
       [&](IDispatch*, HWND control) {
         SendMessageW(GetWindow(control, GW_CHILD), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
       }},
      {kList, L"OnSelChangeList",
       [](IDispatch* d, HWND control) {
         for (const wchar_t* t : {L"a", L"b"}) Call(d, L"AddString", {_variant_t(t)});
         Input::Click(Input::At(GetWindow(control, GW_CHILD), 30, 5));
       }},
      {kList, L"OnDelete", [&](IDispatch* d, HWND control) { list_menu(d, control, 226); }},
      {kList, L"OnDeleteAll", [&](IDispatch* d, HWND control) { list_menu(d, control, 227); }},
      {kList, L"KeyDown",
       [](IDispatch*, HWND control) {
         SetFocus(GetWindow(control, GW_CHILD));
         Input::Key(VK_DOWN);
       }},
      {L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1", L"OnSelChange",
       [](IDispatch*, HWND control) {
         HWND combo = GetWindow(control, GW_CHILD);
         // CB_SETCURSEL changes the selection without telling the parent, so the change
         // notification that a user's choice would cause is sent separately on the next line.
         SendMessageW(combo, CB_SETCURSEL, 1, 0);
         SendMessageW(control, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo));
       }},
      {L"THUMBWHEEL.TeqThumbwheelCtrl.1", L"OnChange",
       [&](IDispatch*, HWND control) { drag(GetWindow(control, GW_CHILD), 10); }},
      {L"THUMBWHEEL.TeqThumbwheelCtrl.1", L"OnTrackingCompleted",
       [&](IDispatch*, HWND control) { drag(GetWindow(control, GW_CHILD), 10); }},
      {kTree, L"OnSelchanged",
       [](IDispatch* d, HWND) {
         // The handle that InsertItem answers is passed on unchanged to SelectItem, and it is this
         // programmatic selection that fires the event.
         _variant_t root = Call(d, L"InsertItem", {_variant_t(L"root"), _variant_t(), _variant_t()});
         Call(d, L"SelectItem", {root});
       }},
      {kTree, L"OnHelp",
       [&](IDispatch*, HWND control) {
         SendMessageW(GetWindow(control, GW_CHILD), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
       }},
      {kTree, L"OnDblClick",
       [](IDispatch* d, HWND control) {
         Call(d, L"InsertItem", {_variant_t(L"root"), _variant_t(), _variant_t()});
         Input::DoubleClick(Input::At(GetWindow(control, GW_CHILD), 20, 8));
       }},
  };
  // Collects the pairs that were really heard, for the comparison after the loop with the events
  // in the library.
  std::set<std::pair<std::wstring, std::wstring>> seen;  // (coclass, event)
  for (const Case& c : cases) {
    const std::string what = platform::ToUtf8(c.prog_id) + " " + platform::ToUtf8(c.event);
    IDispatch* d = Make(c.prog_id, RECT{10, 10, 310, 110});
    ASSERT_TRUE(d) << what;
    HWND control = GetWindow(site_, GW_CHILD);
    // The control's event interface in the library, through the coclass it names.
    IProvideClassInfo2* info = nullptr;
    ASSERT_EQ(d->QueryInterface(IProvideClassInfo2::kIid, reinterpret_cast<void**>(&info)), S_OK) << what;
    // The library's event interface is found through the control's own class information, so a
    // control that names the wrong interface fails at the lookup below.
    GUID events_iid{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events_iid), S_OK) << what;
    info->Release();
    const platform::com::TypeData* events = TypeOf(*data, events_iid);
    ASSERT_TRUE(events) << what;
    const platform::com::TypeMember* named = nullptr;
    for (const auto& m : events->members)
      if (m.name == c.event) named = &m;
    ASSERT_TRUE(named) << what << ": not in the library";
    // Forgets what creating the control may have fired. From here on, each recorded event comes
    // from the action.
    container_->ClearEvents();
    c.fire(d, control);
    ui::test::Pump();
    bool heard = false;
    // Walks through all the events the action caused and not just the expected one: a click may
    // well bring focus events along, and these must be in the library as well, with the right
    // arguments.
    for (const platform::com::RecordedEvent& e : container_->Events()) {
      const platform::com::TypeMember* m = nullptr;
      for (const auto& x : events->members)
        if (x.id == e.id) m = &x;
      EXPECT_TRUE(m) << what << ": fired " << e.id << ", which the library does not name";
      if (!m) continue;
      // The arguments the library describes, as the sink receives them.
      ASSERT_EQ(e.args.size(), m->params.size()) << what << " fired " << platform::ToUtf8(m->name);
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        // A parameter described as VARIANT may arrive with any type, so there is nothing to
        // compare.
        if (m->params[i].vt == VT_VARIANT) continue;
        EXPECT_EQ(e.args[i].vt, m->params[i].vt) << what << " argument " << i;
      }
      if (e.id == named->id) heard = true;
    }
    EXPECT_TRUE(heard) << what << ": not fired under the library's number " << named->id;
    if (heard) {
      for (const auto& i : widgora::kControlInterfaces)
        if (IsEqualIID(i.events, events_iid)) seen.insert({i.coclass, c.event});
    }
    container_->Close(site_);
    // Leaves the focus and the clock in a neutral state for the next case. Without the pause, a
    // click at the same place could be taken for the second half of a double click.
    SetFocus(parent_);
    ui::test::Advance(1000);  // the next click a single one
  }
  // Every event the library names was heard; the controls that fire nothing have empty
  // event interfaces.
  for (const widgora::ControlInterfaces& i : widgora::kControlInterfaces) {
    const platform::com::TypeData* events = TypeOf(*data, i.events);
    ASSERT_TRUE(events) << platform::ToUtf8(i.coclass);
    // The number of library events must equal the table's list, and the loop below requires each
    // to have been heard. An event added to the library without a case in this test therefore
    // fails here.
    EXPECT_EQ(events->members.size(), i.fired.size()) << platform::ToUtf8(i.coclass);
    for (const auto& m : events->members)
      EXPECT_TRUE(seen.count({i.coclass, m.name}))
          << platform::ToUtf8(i.coclass) << "." << platform::ToUtf8(m.name);
  }
  // As a host sees them through the registered library: an event's and a member's names with
  // their parameters'.
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(widgora::kWidgoraLibId, 1, 0, 0, &lib), S_OK);
  struct Names {
    const IID* type;
    const wchar_t* name;
    MEMBERID id;
    // The order GetNames uses: the member's own name first, then its parameters from left to
    // right. An event without parameters gives a list of one.
    std::vector<std::wstring> names;
  } names_cases[] = {
      {&widgora::iid::kEditSpinButtonCtrlEvents, L"OnKeyDown", DISPID_KEYDOWN, {L"OnKeyDown", L"keyCode", L"shift"}},
      {&widgora::iid::kTreeCtrlEvents, L"OnSelchanged", 1, {L"OnSelchanged", L"varNewItem", L"varOldItem"}},
      {&widgora::iid::kTreeCtrlDispatch, L"SetItemState", 3, {L"SetItemState", L"varhItem", L"nState", L"nStateMask"}},
      {&widgora::iid::kPaletteComboBoxCtrlEvents, L"OnSelChange", 5, {L"OnSelChange"}},
  };
  for (const Names& c : names_cases) {
    const std::string what = platform::ToUtf8(c.name);
    ITypeInfo* type = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.type, &type), S_OK) << what;
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    MEMBERID id = DISPID_UNKNOWN;
    EXPECT_EQ(type->GetIDsOfNames(&name, 1, &id), S_OK) << what;
    EXPECT_EQ(id, c.id) << what;
    // The eight slots are more than the longest expected list of four. The strings in them belong
    // to the caller and are freed one by one as they are copied.
    BSTR got[8] = {};
    UINT count = 0;
    EXPECT_EQ(type->GetNames(c.id, got, 8, &count), S_OK) << what;
    std::vector<std::wstring> listed;
    for (UINT i = 0; i < count; ++i) {
      listed.emplace_back(got[i] ? got[i] : L"");
      SysFreeString(got[i]);
    }
    EXPECT_EQ(listed, c.names) << what;
    type->Release();
  }
  lib->Release();
  // The display-style enumeration the edit-spin's SetDisplayStyle takes.
  const platform::com::TypeData* style = TypeOf(*data, widgora::kDisplayStyleEnum);
  ASSERT_TRUE(style);
  // Enumeration members are constants, so the check is on name, value and order, with no DISPIDs
  // involved.
  EXPECT_EQ(style->kind, TKIND_ENUM);
  EXPECT_EQ(style->name, L"TEQControlDisplayStyle");
  const std::pair<const wchar_t*, LONG> values[] = {
      {L"TEQDisplayStyle_Kadmill", 0}, {L"TEQDisplayStyle_Brastow", 1}, {L"TEQDisplayStyle_Quillon", 2}};
  ASSERT_EQ(style->members.size(), std::size(values));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(style->members[i].name, values[i].first);
    EXPECT_EQ(style->members[i].value, values[i].second);
  }
}

TEST_F(Module, AnimationShowKeepsItsHeightUntilItHasAPicture) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  // A size other than the 200 x 100 the control was made with, so that its size handling runs
  // while no picture is loaded.
  MoveWindow(control, 0, 0, 150, 70, TRUE);
  ui::test::Pump();
  RECT cr{};
  GetClientRect(control, &cr);
  EXPECT_EQ(cr.bottom, 70) << "no picture: nothing to follow";
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"STILL"), _variant_t(L"GIF")})), 0);
  // Asks for 70 pixels once more, now with the 30 x 16 picture loaded. The width is granted, and
  // the height comes out as 16.
  SetWindowPos(control, nullptr, 0, 0, 150, 70, SWP_NOZORDER | SWP_NOMOVE);
  ui::test::Pump();
  GetClientRect(control, &cr);
  EXPECT_EQ(cr.right, 150);
  EXPECT_EQ(cr.bottom, 16) << "the still picture's height";
}

// The test program stores "SPINNER" (40 x 20, red then blue, a tenth of a second each, for
// ever), "TWICE" (8 x 6, the same frames, played twice), "ONCE" (the same, no loop count), "STILL" (30 x 16, green) and
// "BROKEN" (not a picture), all of type "GIF".
QRgb AnimationShowCentre(IDispatch* d) {
  // Samples the middle of the picture window as 0xRRGGBB. The forced redraw brings the current
  // frame to the surface first, and the mask drops the alpha byte. The answer 0, black, stands for
  // a missing window or image; none of the stored pictures is black, so it can't pass for a frame.
  HWND picture = AsWindow(Call(d, L"PictureWindow", {}, DISPATCH_PROPERTYGET));
  if (!picture) return 0;
  RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const QImage img = gdi::RenderWindow(picture);
  return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF;
}

TEST_F(Module, AnimationShowLoadsPicturesFromTheProgramsResources) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  struct Case {
    const wchar_t* name;
    const wchar_t* type;
    // False covers an unknown name, a known name under another type, data that is no picture, and
    // an empty name or type. Each of these must answer 0, without an error from the call.
    bool loaded;
    int height;  // the control's, after a resize to 200 x 100
    QRgb centre;
  } cases[] = {
      {L"SPINNER", L"GIF", true, 20, 0xFF0000},  // the first frame
      {L"still", L"gif", true, 16, 0x00FF00},    // names and types regardless of case
      {L"MISSING", L"GIF", false, 0, 0},
      {L"SPINNER", L"PNG", false, 0, 0},  // the name under another type
      {L"BROKEN", L"GIF", false, 0, 0},
      {L"", L"GIF", false, 0, 0},
      {L"SPINNER", L"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string what = platform::ToUtf8(c.name) + "/" + platform::ToUtf8(c.type);
    EXPECT_EQ(AsLong(Call(d, L"LoadResource2", {_variant_t(c.name), _variant_t(c.type)})) != 0, c.loaded) << what;
    if (!c.loaded) continue;
    // Each loaded picture is laid out again from the same request of 200 x 100, so the height read
    // afterwards is the picture's: 20 for SPINNER, 16 for STILL.
    MoveWindow(control, 0, 0, 200, 100, TRUE);
    ui::test::Pump();
    RECT cr{};
    GetClientRect(control, &cr);
    EXPECT_EQ(cr.bottom, c.height) << what;
    EXPECT_EQ(AnimationShowCentre(d), c.centre) << what;
  }
}

TEST_F(Module, AnimationShowPlaysAnAnimatedGifFrameByFrame) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"SPINNER"), _variant_t(L"GIF")})), 0);
  MoveWindow(control, 0, 0, 200, 100, TRUE);
  ui::test::Pump();
  EXPECT_EQ(AnimationShowCentre(d), 0xFF0000u);
  // Three frame delays pass on the test's clock. A picture that played by itself would show blue
  // at least once on the way and could hardly stay unnoticed together with the event count of 0.
  ui::test::Advance(300);
  EXPECT_EQ(AnimationShowCentre(d), 0xFF0000u) << "nothing plays before StartAnimation";
  EXPECT_EQ(EventCount(5), 0);
  EXPECT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  EXPECT_EQ(EventCount(5), 1) << "OnEnable when playing starts";
  // Each frame stays its delay, and the picture starts over after the last.
  const QRgb expect[] = {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF};
  // Each round covers one delay of 100 ms in two halves. The colour must hold at 0 and at 50, and
  // have changed by the next round; the third round shows red again because the two frames have
  // started over.
  for (QRgb e : expect) {
    EXPECT_EQ(AnimationShowCentre(d), e);
    ui::test::Advance(50);
    EXPECT_EQ(AnimationShowCentre(d), e) << "half the delay: the same frame";
    ui::test::Advance(50);
  }
  // A still picture loaded meanwhile stops the playing, and does not start.
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"STILL"), _variant_t(L"GIF")})), 0);
  ui::test::Advance(300);
  EXPECT_EQ(AnimationShowCentre(d), 0x00FF00u);
  EXPECT_EQ(AsLong(Call(d, L"StartAnimation")), 0);
  EXPECT_EQ(EventCount(5), 1) << "nothing fired for a still picture";
  // The control's end with the timer running leaves no timer behind.
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"SPINNER"), _variant_t(L"GIF")})), 0);
  EXPECT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  // Closes the control in the middle of playing and then lets three delays pass, so that a timer
  // still set would fire into a window that is gone.
  container_->Close(site_);
  ui::test::Advance(300);
}

TEST_F(Module, AnimationShowStopsOnTheLastFrameAfterItsPlays) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"TWICE"), _variant_t(L"GIF")})), 0);
  MoveWindow(GetWindow(site_, GW_CHILD), 0, 0, 200, 100, TRUE);
  ui::test::Pump();
  ASSERT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  // Played twice, then the last frame stays.
  const QRgb expect[] = {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF};
  for (std::size_t i = 0; i < std::size(expect); ++i) {
    EXPECT_EQ(AnimationShowCentre(d), expect[i]) << i;
    ui::test::Advance(100);
  }
  // Starting again plays it again from the first frame.
  ASSERT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  EXPECT_EQ(AnimationShowCentre(d), 0xFF0000u);
  ui::test::Advance(100);
  EXPECT_EQ(AnimationShowCentre(d), 0x0000FFu);
}

// A picture without a loop count is played once, not for ever.
TEST_F(Module, AnimationShowPlaysAPictureWithoutALoopCountOnce) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"ONCE"), _variant_t(L"GIF")})), 0);
  MoveWindow(GetWindow(site_, GW_CHILD), 0, 0, 200, 100, TRUE);
  ui::test::Pump();
  ASSERT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  // A single play takes 200 ms, so the samples at 200 and 300 ms repeat the blue of the second
  // frame.
  const QRgb expect[] = {0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF};
  for (std::size_t i = 0; i < std::size(expect); ++i) {
    EXPECT_EQ(AnimationShowCentre(d), expect[i]) << i;
    ui::test::Advance(100);
  }
}

TEST_F(Module, AnimationShowOnlyShowsItsOwnWindowTheDialogInsideTakesInput) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  HWND picture = AsWindow(Call(d, L"PictureWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(control && picture);
  HWND dialog = GetParent(picture);
  // Fixes the nesting the rest of the test depends on: the control's window holds a dialog, and
  // the dialog holds the picture.
  ASSERT_EQ(GetParent(dialog), control);
  // The outer window is disabled yet visible, so mouse input goes to the enabled dialog inside.
  // This is a state of the window only, and the property checked at the end must not reflect it.
  EXPECT_FALSE(IsWindowEnabled(control));
  EXPECT_TRUE(IsWindowVisible(control));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  // The stock Enabled property still answers as the host set it.
  EXPECT_NE(AsLong(Call(d, L"Enabled", {}, DISPATCH_PROPERTYGET)), 0);
}

// Enabling the picture control again draws the picture again: an animated one plays from its
// first frame, a still one stays; neither fires OnEnable.
TEST_F(Module, AnimationShowDrawsAgainWhenItsPictureIsEnabled) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 210, 110});
  ASSERT_TRUE(d);
  HWND picture = AsWindow(Call(d, L"PictureWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(picture);
  struct Case {
    const wchar_t* name;
    QRgb first, later;  // the centre at once and a frame's delay after the enabling
  } cases[] = {{L"SPINNER", 0xFF0000, 0x0000FF}, {L"STILL", 0x00FF00, 0x00FF00}};
  for (const Case& c : cases) {
    const std::string what = platform::ToUtf8(c.name);
    ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(c.name), _variant_t(L"GIF")})), 0) << what;
    MoveWindow(GetWindow(site_, GW_CHILD), 0, 0, 200, 100, TRUE);
    ui::test::Pump();
    // Lets time pass before the picture is touched, to show that loading alone starts nothing. The
    // same wait after the disabling shows the same for that step, so the change further down can
    // only come from the enabling.
    ui::test::Advance(300);
    EXPECT_EQ(AnimationShowCentre(d), c.first) << what << ": nothing plays before the enabling";
    EnableWindow(picture, FALSE);
    ui::test::Advance(300);
    EXPECT_EQ(AnimationShowCentre(d), c.first) << what << ": disabling starts nothing";
    EnableWindow(picture, TRUE);
    EXPECT_EQ(AnimationShowCentre(d), c.first) << what;
    // One frame delay after the enabling: the spinner has moved on to blue, and the still picture
    // is unchanged.
    ui::test::Advance(100);
    EXPECT_EQ(AnimationShowCentre(d), c.later) << what;
  }
  EXPECT_EQ(EventCount(widgora::kAnimationShowOnEnable), 0);
}

// StartAnimation runs the control's size handling as for a 200 x 200 window; the picture's
// place still follows the control's real client area.
std::vector<LPARAM> g_animation_show_sizes;
// The procedure that was in place before the spy. The spy passes each message on to it, and the
// test puts it back before the control is closed. Both this and the list of sizes are global
// because a window procedure has no object to keep them in.
WNDPROC g_animation_show_proc = nullptr;
LRESULT CALLBACK AnimationShowSizeSpy(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) g_animation_show_sizes.push_back(lp);
  return CallWindowProcW(g_animation_show_proc, h, msg, wp, lp);
}

TEST_F(Module, AnimationShowStartRefitsThroughA200By200SizeHandling) {
  IDispatch* d = Make(L"WIDGORA.TEQAnimationShowCtrl.1", RECT{10, 10, 310, 110});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"SPINNER"), _variant_t(L"GIF")})), 0);
  // Done before the spy goes in, so that this resize is not among the recorded sizes.
  MoveWindow(control, 0, 0, 300, 100, TRUE);
  ui::test::Pump();
  g_animation_show_sizes.clear();
  g_animation_show_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnimationShowSizeSpy)));
  ASSERT_TRUE(g_animation_show_proc);
  EXPECT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  EXPECT_EQ(EventCount(widgora::kAnimationShowOnEnable), 1);
  // One size message, carrying 200 in both words of its lParam although the window is 300 wide:
  // the handling is run with given numbers, without the window being resized.
  ASSERT_EQ(g_animation_show_sizes.size(), 1u);
  EXPECT_EQ(LOWORD(g_animation_show_sizes[0]), 200);
  EXPECT_EQ(HIWORD(g_animation_show_sizes[0]), 200);
  // A still picture plays not, and its refit is not run.
  g_animation_show_sizes.clear();
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"STILL"), _variant_t(L"GIF")})), 0);
  EXPECT_EQ(AsLong(Call(d, L"StartAnimation")), 0);
  EXPECT_TRUE(g_animation_show_sizes.empty());
  // The 40 x 20 spinner again: centred in the 300 pixels the control has, not in 200.
  ASSERT_NE(AsLong(Call(d, L"LoadResource2", {_variant_t(L"SPINNER"), _variant_t(L"GIF")})), 0);
  EXPECT_NE(AsLong(Call(d, L"StartAnimation")), 0);
  // Takes the spy out while the control still lives; its later size messages then no longer reach
  // the recorder.
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_animation_show_proc));
  HWND picture = AsWindow(Call(d, L"PictureWindow", {}, DISPATCH_PROPERTYGET));
  RECT r{};
  GetWindowRect(picture, &r);
  MapWindowPoints(nullptr, GetParent(picture), reinterpret_cast<POINT*>(&r), 2);
  // In 300 pixels, the 40 pixel picture leaves 260, half on each side: 130 to 170. Had the 200
  // from the message been used, it would stand at 80.
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.right, 170);
  EXPECT_EQ(r.bottom, 20);
}

TEST_F(Module, ImageListChoosesTheReaderByContentAndFitsPictures) {
  IDispatch* d = Make(L"TEQIMAGELIST.TEQImageListCtrl.1", RECT{10, 10, 130, 400});
  ASSERT_TRUE(d);
  const auto dir = Folder();
  struct Case {
    const char* name;
    const char* format;  // null: not a picture
    int w, h;
    bool added;
    const wchar_t* fit;  // x,y,w,h
  } cases[] = {
      {"wide.bmp", "BMP", 200, 100, true, L"1,20,82,41"},
      {"tall.jpg", "JPG", 100, 200, true, L"20,1,41,82"},
      {"shot.png", "PNG", 50, 50, true, L"1,0,82,82"},
      {"fake.jpg", nullptr, 0, 0, false, nullptr},
  };
  long expected = 0;
  for (const Case& c : cases) {
    const auto p = dir / c.name;
    if (c.format) {
      WritePicture(p, c.w, c.h, c.format);
    } else {
      std::ofstream(p) << "not a picture";
    }
    // The call answers -1 for the file that is no picture as well, so success shows in the item
    // count alone, which stays at 3 for that file.
    EXPECT_EQ(AsLong(Call(d, L"AddImageFromFile", {_variant_t(platform::WidePath(p).c_str())})), -1)
        << c.name;
    if (c.added) ++expected;
    EXPECT_EQ(AsLong(Call(d, L"ReturnItemCount")), expected) << c.name;
    if (c.fit) {
      EXPECT_EQ(AsText(Call(d, L"LastFit", {}, DISPATCH_PROPERTYGET)), c.fit) << c.name;
    }
  }
  // Index 2 is the third picture taken in. The rejected file has left no gap and no entry.
  EXPECT_EQ(AsText(Call(d, L"ReturnFileName", {_variant_t(2L)})), platform::WidePath(dir / "shot.png"));
  const _variant_t past = Call(d, L"ReturnFileName", {_variant_t(3L)});
  // One past the end answers a null BSTR with S_OK, whereas a negative index is an error. The
  // variant is looked at directly because AsText would turn the null into an empty string.
  EXPECT_TRUE(past.vt == VT_BSTR && past.bstrVal == nullptr);
  _variant_t negative;
  _variant_t arg(-1L);
  EXPECT_EQ(InvokeByName(d, L"ReturnFileName", DISPATCH_METHOD, &arg, 1, &negative), E_INVALIDARG);
  // SetNewNames writes the paths as a string array.
  VARIANT names;
  VariantInit(&names);
  _variant_t ok;
  // The control creates the array and hands it over through the reference. The upper bound of 2
  // means three paths, and VariantClear frees the array with its strings.
  ASSERT_EQ(platform::com::InvokeWithOut(d, L"SetNewNames", &names, &ok), S_OK);
  ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  LONG ub = -1;
  SafeArrayGetUBound(names.parray, 1, &ub);
  EXPECT_EQ(ub, 2);
  VariantClear(&names);
}

// Deleting removes the files from the disk and not just the entries, so each way is tried with No
// first and with Yes after it, and both the item count and the files are checked.
TEST_F(Module, ImageListAsksBeforeItDeletesFiles) {
  IDispatch* d = Make(L"TEQIMAGELIST.TEQImageListCtrl.1", RECT{10, 10, 130, 400});
  ASSERT_TRUE(d);
  const auto dir = Folder();
  std::vector<std::filesystem::path> files{dir / "a.bmp", dir / "b.bmp", dir / "c.bmp"};
  for (const auto& f : files) {
    WritePicture(f, 20, 20, "BMP");
    Call(d, L"AddImageFromFile", {_variant_t(platform::WidePath(f).c_str())});
  }
  HWND list = AsWindow(Call(d, L"ListWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(list);
  LVITEMW sel{};
  sel.state = sel.stateMask = LVIS_SELECTED;
  // The wParam is the item's index, here the second picture, so that a deletion has a neighbour on
  // each side that must stay.
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  SetFocus(list);
  // Refused: nothing goes.
  ui::test::Modal().ExpectMessageBox(L"selected").Answer(IDNO);
  Input::Key(VK_DELETE);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(AsLong(Call(d, L"ReturnItemCount")), 3);
  EXPECT_TRUE(std::filesystem::exists(files[1]));
  // Confirmed: the middle picture and its file go; the others keep their paths.
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  ui::test::Modal().ExpectMessageBox(L"selected").Answer(IDYES);
  Input::Key(VK_DELETE);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(AsLong(Call(d, L"ReturnItemCount")), 2);
  EXPECT_FALSE(std::filesystem::exists(files[1]));
  // The third file has moved up to index 1: the list closes the gap and keeps paths and pictures
  // together.
  EXPECT_EQ(AsText(Call(d, L"ReturnFileName", {_variant_t(1L)})), platform::WidePath(files[2]));
  // Delete all from the menu, refused then confirmed.
  RECT lr{};
  GetWindowRect(list, &lr);
  const POINT at{lr.left + 30, lr.top + 30};
  // Two modal steps follow from one right click: the menu, where 227 is chosen, and then the
  // question. Both are lined up in that order before the click.
  ui::test::Modal().ExpectMenu().Choose(227);
  ui::test::Modal().ExpectMessageBox(L"all").Answer(IDNO);
  Input::RightClick(at);
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(std::filesystem::exists(files[0]));
  ui::test::Modal().ExpectMenu().Choose(227);
  ui::test::Modal().ExpectMessageBox(L"all").Answer(IDYES);
  Input::RightClick(at);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(AsLong(Call(d, L"ReturnItemCount")), 0);
  EXPECT_FALSE(std::filesystem::exists(files[0]));
  EXPECT_FALSE(std::filesystem::exists(files[2]));
}

TEST_F(Module, ImageListCleaningLeavesFilesAndHeightsHaveAFloor) {
  IDispatch* d = Make(L"TEQIMAGELIST.TEQImageListCtrl.1", RECT{10, 10, 130, 400});
  ASSERT_TRUE(d);
  const auto f = Folder() / "keep.bmp";
  WritePicture(f, 30, 30, "BMP");
  Call(d, L"AddImageFromFile", {_variant_t(platform::WidePath(f).c_str())});
  // Unlike the deletions by key and menu, cleaning asks nothing and keeps the files. No message
  // box is expected here, and the picture must still be on the disk.
  EXPECT_EQ(AsLong(Call(d, L"CleanImageList")), -1);
  EXPECT_EQ(AsLong(Call(d, L"ReturnItemCount")), 0);
  EXPECT_TRUE(std::filesystem::exists(f));
  EXPECT_EQ(AsLong(Call(d, L"RefreshImageList")), 0) << "an empty list";
}

// ---- custom-draw slider ----------------------------------------------------------------------------

TEST_F(Module, CustomSliderTicksAndLabelsFollowTheRange) {
  IDispatch* d = Make(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 10, 310, 60});
  ASSERT_TRUE(d);
  HWND slider = AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(slider);
  struct Case {
    long min, max, pos;
    long ticks;
    // The labels are the two ends, and after them the position if it differs from both: 4 is added
    // to "0,10", while 0 and 10 are not repeated. The ticks count both ends, hence 11 for a range
    // of ten.
    const wchar_t* labels;
  } cases[] = {{0, 10, 0, 11, L"0,10"},
               {0, 10, 4, 11, L"0,10,4"},
               {0, 10, 10, 11, L"0,10"},
               // An empty range draws one tick and no division by zero.
               {5, 5, 5, 1, L"5,5"}};
  for (const Case& c : cases) {
    Call(d, L"SetRange", {_variant_t(c.min), _variant_t(c.max)});
    _variant_t pos(c.pos);
    InvokeByName(d, L"Position", DISPATCH_PROPERTYPUT, &pos, 1, nullptr);
    // Forces a painting after each change, because the two values read next describe what was
    // drawn.
    RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ui::test::Pump();
    EXPECT_EQ(AsLong(Call(d, L"DrawnTicks", {}, DISPATCH_PROPERTYGET)), c.ticks) << c.max;
    EXPECT_EQ(AsText(Call(d, L"DrawnLabels", {}, DISPATCH_PROPERTYGET)), c.labels) << c.pos;
  }
  EXPECT_EQ(EventCount(1), 0) << "programmatic changes fire nothing";
  // A window of no width still paints.
  MoveWindow(slider, 0, 0, 0, 40, TRUE);
  RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ui::test::Pump();
}

// The slider control's own surface by the colour mode at its construction: the container's
// colour in mode 0, also when the mode changes afterwards; not that colour in modes 1 and 2
// (the parent shows through) nor in mode 3 (the colour of the window three levels up, which
// this container does not give).
TEST_F(Module, TheCustomSliderPaintsItsSurfaceByTheColourModeItWasMadeIn) {
  // Made for its TestColorMode property alone, which sets the colour mode that the module's other
  // controls see. The slider under test has no such property.
  IDispatch* spin = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 110, 34});
  ASSERT_TRUE(spin);
  const auto setMode = [&](long m) {
    _variant_t mode(m);
    InvokeByName(spin, L"TestColorMode", DISPATCH_PROPERTYPUT, &mode, 1, nullptr);
  };
  struct Case {
    // made is the mode while the slider is created, and later the mode in force when it paints.
    // Pairs such as {0, 2} and {2, 0} differ in the two, and the result must follow the first.
    long made, later;
    bool ambient;
  } cases[] = {{0, 0, true}, {0, 2, true}, {5, 5, true}, {1, 1, false}, {2, 0, false}, {3, 3, false}};
  for (const Case& c : cases) {
    setMode(c.made);
    IDispatch* d = MakeControl(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 40, 210, 90});
    ASSERT_TRUE(d) << c.made;
    setMode(c.later);
    HWND slider = AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(slider);
    HWND control = GetParent(slider);
    // Turns the control's display off through its own member, so that the pixel in the middle can
    // show the surface and not the slider's drawing.
    Call(d, L"Show", {_variant_t(false)});
    const QImage image = gdi::RenderWindow(control);
    const QRgb p = image.pixel(image.width() / 2, image.height() / 2);
    // The test container's ambient colour is the button face.
    EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)) == GetSysColor(COLOR_BTNFACE), c.ambient)
        << c.made << " then " << c.later;
  }
  // The mode outlives this test's controls, so it is set back to the value that stands for no
  // answer.
  setMode(8);
}

TEST_F(Module, DraggingTheSliderFiresMovesAndOneRelease) {
  IDispatch* d = Make(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 10, 310, 60});
  ASSERT_TRUE(d);
  Call(d, L"SetRange", {_variant_t(0L), _variant_t(10L)});
  HWND slider = AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
  // Presses at the left end and releases at 150 of 300 pixels, which is position 5 in the range 0
  // to 10. The intermediate point gives at least one more move event, but the release must be
  // reported once.
  Input::Drag({Input::At(slider, 0, 20), Input::At(slider, 90, 20), Input::At(slider, 150, 20)});
  EXPECT_GE(EventCount(1), 2);
  EXPECT_EQ(EventCount(2), 1);
  EXPECT_EQ(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), 5);
}

TEST_F(Module, SliderClicksLandTheThumbsCentreOnThePosition) {
  IDispatch* d = Make(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 10, 310, 60});
  ASSERT_TRUE(d);
  Call(d, L"SetRange", {_variant_t(0L), _variant_t(10L)});
  HWND slider = AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(slider);
  // A width of 106 puts the middle of the range at x = 53.
  MoveWindow(slider, 0, 0, 106, 40, TRUE);
  struct Case {
    // The cases build on each other, as each starts from the position the last one left. At 105
    // the slider already stands at 10, so nothing changes and nothing is fired; the closing 53
    // repeats position 5 after 56 for the same reason.
    int x;
    long position;
    int moves;  // position-changed events of the click
  } cases[] = {{53, 5, 1}, {3, 0, 1}, {103, 10, 1}, {105, 10, 0}, {0, 0, 1}, {56, 5, 1}, {53, 5, 0}};
  for (const Case& c : cases) {
    // Both counts are taken before the click, so the checks look at this click's events alone.
    const int moved = EventCount(1), done = EventCount(2);
    Input::Click(Input::At(slider, c.x, 20));
    ui::test::Pump();
    EXPECT_EQ(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), c.position) << c.x;
    EXPECT_EQ(EventCount(1) - moved, c.moves) << c.x;
    EXPECT_EQ(EventCount(2) - done, c.moves) << "tracking completed only after a change, at " << c.x;
  }
  // SetRange(5, 3) leaves a one-value range.
  Call(d, L"SetRange", {_variant_t(5L), _variant_t(3L)});
  EXPECT_EQ(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), 5);
  Input::Click(Input::At(slider, 90, 20));
  EXPECT_EQ(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), 5);
}

TEST_F(Module, SliderThumbsAreSharedBitmapsDrawnWithTheirKey) {
  IDispatch* a = Make(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 10, 310, 60});
  IDispatch* b = Make(L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", RECT{10, 70, 310, 120});
  ASSERT_TRUE(a && b);
  HWND sa = AsWindow(Call(a, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
  HWND sb = AsWindow(Call(b, L"SliderWindow", {}, DISPATCH_PROPERTYGET));
  for (HWND h : {sa, sb}) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The handle of the bitmap last used for the thumb. Equal handles in two windows mean that the
  // bitmap was loaded once and is shared, which a comparison of pixels could not tell.
  const _variant_t ta = Call(a, L"DrawnThumb", {}, DISPATCH_PROPERTYGET);
  EXPECT_NE(ta.llVal, 0) << "the pointer bitmap is among the module's resources";
  EXPECT_EQ(ta.llVal, Call(b, L"DrawnThumb", {}, DISPATCH_PROPERTYGET).llVal) << "one bitmap for both windows";
  // Pixel probes at the thumb of position 0: centre x0 = 7, top y0 - 5.
  RECT r{};
  GetClientRect(sa, &r);
  // The top of the thumb's 14-pixel square in the slider's client area: one below the middle and
  // five up from there, so a client height of 50 gives 21.
  const int top = r.bottom / 2 + 1 - 5;
  struct Case {
    long style;
    QRgb centre;
  } cases[] = {{0, qRgb(40, 80, 200)}, {1, qRgb(37, 189, 56)}};  // the ball shaded towards its rim
  for (const Case& c : cases) {
    // Style 0 is the pointer and 1 the ball. Both are looked at in the same place, so the
    // differing centre colours show that the style took effect.
    Call(a, L"SetTumbStyle", {_variant_t(c.style)});
    RedrawWindow(sa, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const QImage img = gdi::RenderWindow(sa);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(7, top + 7) & 0xFFFFFF, c.centre & 0xFFFFFF) << c.style;
    // The magenta ground of the bitmap never shows.
    for (int y = top; y < top + 14; ++y)
      for (int x = 0; x < 14; ++x) EXPECT_NE(img.pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
  }
  EXPECT_NE(Call(a, L"DrawnThumb", {}, DISPATCH_PROPERTYGET).llVal, ta.llVal) << "the ball is its own bitmap";
}

TEST_F(Module, EditSpinSliderDrawsItsTrackAndBitmapThumb) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 50});
  ASSERT_TRUE(d);
  Call(d, L"ShowSlider", {_variant_t(1L)});
  HWND edit = AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET));
  HWND control = GetParent(edit);
  // Resizes the control after the slider was switched on, since it is the layout on a size change
  // that gives the new part its place.
  MoveWindow(control, 0, 0, 200, 60, TRUE);
  ui::test::Pump();
  HWND slider = AsWindow(Call(d, L"PartWindow", {_variant_t(1L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(slider);
  RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const QImage img = gdi::RenderWindow(slider);
  ASSERT_FALSE(img.isNull());
  // Position 0 of 0 .. 1: the thumb at the left end, green bars on rows 1 and 2.
  EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, qRgb(40, 170, 60) & 0xFFFFFFu);
  // Right of the thumb the track is white, with a black right edge and no top edge.
  EXPECT_EQ(img.pixel(img.width() / 2, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(img.width() - 1, 3) & 0xFFFFFF, 0u);
  // Under the track the strip's own colour.
  EXPECT_EQ(img.pixel(img.width() / 2, img.height() - 1) & 0xFFFFFF, qRgb(232, 232, 240) & 0xFFFFFFu);
}

// ---- chart ------------------------------------------------------------------------------------------

// The display chart registers nothing: host it by CLSID through a registration of the test's own.
class ChartHosts : public Module {
 protected:
  void SetUp() override {
    Module::SetUp();
    registration_.clsid = widgora::clsid::kDisplayChartCtrl;
    registration_.type_name = L"chart";
    std::wstring module;
    // Finds the module's path in the keys the suite has already written for another of its
    // controls, so that the extra registrations point to the same file.
    platform::com::ReadClassesString(
        L"CLSID\\" + platform::GuidToString(widgora::clsid::kTreeCtrl) + L"\\InprocServer32", L"", &module);
    registration_.module_path = module;
    ASSERT_EQ(platform::com::RegisterClassKeys(registration_), S_OK);
    // A copy with another class id. Neither registration sets a ProgID, which is why Display and
    // Param create their charts by the class id written as text.
    param_registration_ = registration_;
    param_registration_.clsid = widgora::clsid::kXLParamChartCtrl;
    ASSERT_EQ(platform::com::RegisterClassKeys(param_registration_), S_OK);
    // Serves as the switch for the colour mode during the whole test, hence made once here and
    // kept beside the charts, out of their rectangles.
    spin_ = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 400, 110, 424});
    ASSERT_TRUE(spin_);
    // The stub is a member of the fixture, so it must be taken out again before the fixture goes;
    // TearDown does that with the pointer kept here.
    previous_functions_ = platform::core::SetProductDependentFunctionsInterface(&functions_);
  }
  void TearDown() override {
    // Goes first, because it needs the edit-spin alive. The base class closes that control at the
    // end, after the functions and the registrations have been put back.
    SetMode(8);
    platform::core::SetProductDependentFunctionsInterface(previous_functions_);
    platform::com::UnregisterClassKeys(registration_);
    platform::com::UnregisterClassKeys(param_registration_);
    Module::TearDown();
  }
  // The colour mode the module's controls see from now on.
  void SetMode(long m) {
    _variant_t mode(m);
    InvokeByName(spin_, L"TestColorMode", DISPATCH_PROPERTYPUT, &mode, 1, nullptr);
  }
  // Two charts can stand side by side, as the default rectangles of the two kinds do not overlap.
  // Each call moves site_ to the new chart.
  IDispatch* Display(RECT r = RECT{10, 10, 310, 150}) {
    return Make(platform::GuidToString(widgora::clsid::kDisplayChartCtrl).c_str(), r);
  }
  IDispatch* Param(RECT r = RECT{10, 160, 310, 300}) {
    return Make(platform::GuidToString(widgora::clsid::kXLParamChartCtrl).c_str(), r);
  }
  // One field of the control's chart state ("name=value").
  static std::wstring Field(IDispatch* d, const std::wstring& name) {
    const std::wstring state = AsText(Call(d, L"TestChartState", {}, DISPATCH_PROPERTYGET));
    const std::wstring key = name + L"=";
    std::size_t at = state.find(L" " + key);
    at = state.compare(0, key.size(), key) == 0 ? 0 : at == std::wstring::npos ? at : at + 1;
    if (at == std::wstring::npos) return L"<none>";
    const std::size_t from = at + key.size(), to = state.find(L' ', from);
    return state.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from);
  }
  // Gets the chart behind the control as a shared pointer. The answer carries a counted handle,
  // which is asked for its interface and released again once its pointer has been copied. The
  // variant can be cleared before that, as h holds its own reference. Without a handle the result
  // is empty.
  static boost::shared_ptr<znq_controls::IZNQChartCtrl> ChartOf(IDispatch* d, bool* answered = nullptr) {
    VARIANT chart;
    VariantInit(&chart);
    _variant_t ok;
    EXPECT_EQ(platform::com::InvokeWithOut(d, L"GetChart", &chart, &ok), S_OK);
    if (answered) *answered = ok.vt == VT_BOOL && ok.boolVal != VARIANT_FALSE;
    widgora::IWidgoraChartHandle* h = nullptr;
    if (chart.vt == VT_UNKNOWN && chart.punkVal)
      chart.punkVal->QueryInterface(widgora::IWidgoraChartHandle::kIid, reinterpret_cast<void**>(&h));
    VariantClear(&chart);
    if (!h) return {};
    auto out = h->Chart();
    h->Release();
    return out;
  }

  struct Functions : public tarnwell_test::ProductFunctionsStub {
  } functions_;
  platform::core::IZNQProductDependentFunctions* previous_functions_ = nullptr;
  platform::com::ClassRegistration registration_, param_registration_;
  IDispatch* spin_ = nullptr;
};

// A style whose colours tell which id was asked for: 99, 100 and 101 each have their own value,
// and any other id gives 0x777777, which no expected result contains. The flag 68 follows the
// constructor's argument, and other flags are false.
class ChartStyle : public IZNQProductUIStyle {
 public:
  explicit ChartStyle(bool split) : split_(split) {}
  bool GetColor(int id, int& colour) override {
    colour = id == 99 ? 0x0A0B0C : id == 100 ? 0x102030 : id == 101 ? 0x405060 : 0x777777;
    return true;
  }
  bool GetFlag(int id, bool& flag) override {
    flag = id == 68 && split_;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& w, int& h) override { w = h = 16; }

 private:
  bool split_;
};

// The display chart's colours by UI colour mode and style: white, but under mode 2 the style's
// colours 100 and 101 with its flag 68, else its colour 99 twice. Made on the control's window,
// fitted to it, shown, its flag false.
TEST_F(ChartHosts, TheDisplayChartTakesTheModeTwoStyleColours) {
  struct Case {
    const char* what;
    long mode;
    bool style, split;
    const wchar_t* colours;
  } cases[] = {
      {"mode 2, flag 68", 2, true, true, L"102030,405060"},
      {"mode 2 without flag 68", 2, true, false, L"0A0B0C,0A0B0C"},
      {"mode 2 without a style", 2, false, false, L"FFFFFF,FFFFFF"},
      {"mode 3", 3, true, true, L"FFFFFF,FFFFFF"},
      {"mode 8", 8, true, true, L"FFFFFF,FFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMode(c.mode);
    // The style is in place only while the chart is being made and is taken back right after. The
    // colours read below were therefore chosen at creation and not looked up later.
    const auto previous = platform::core::SetProductUIStyleProvider(
        c.style ? platform::core::ProductUIStyleProvider([&] { return boost::make_shared<ChartStyle>(c.split); })
                : platform::core::ProductUIStyleProvider());
    IDispatch* d = Display();
    platform::core::SetProductUIStyleProvider(previous);
    ASSERT_TRUE(d);
    EXPECT_EQ(Field(d, L"colours"), c.colours);
    EXPECT_EQ(Field(d, L"legend"), L"0") << "the display chart's flag false";
    EXPECT_EQ(Field(d, L"shown"), L"1");
    EXPECT_NE(Field(d, L"resizes"), L"0");
    const auto chart = ChartOf(d);
    ASSERT_TRUE(chart);
    boost::any window;
    chart->GetWindow(window);
    // The cast throws if the stored type is not exactly HWND, so it also checks what the chart
    // puts into the any.
    HWND w = boost::any_cast<HWND>(window);
    HWND control = GetWindow(site_, GW_CHILD);
    EXPECT_EQ(GetParent(w), control) << "made on the control's window";
    RECT cr{}, wr{};
    GetClientRect(control, &cr);
    GetClientRect(w, &wr);
    // Client areas are compared, both measured from 0, so equal right and bottom edges mean equal
    // sizes.
    EXPECT_EQ(wr.right, cr.right);
    EXPECT_EQ(wr.bottom, cr.bottom);
    container_->Close(site_);
  }
}

// The parameter chart's set-up calls, in order, by UI colour mode: the two flags true then
// false, then the 32-bit colour and the flag with a COLORREF.
TEST_F(ChartHosts, TheParameterChartIsSetUpByTheColourMode) {
  const COLORREF ambient = GetSysColor(COLOR_BTNFACE);
  struct Case {
    // Two things change with the mode: the top byte of the background, 00 in modes 1 and 2 and FF
    // in the others, and the fill flag with its colour. In modes 0 and 5 the container's ambient
    // colour takes the place of white in both.
    long mode;
    std::uint32_t background;
    bool fill;
    COLORREF fillColour;
  } cases[] = {{1, 0x00FFFFFF, false, 0xFFFFFF},       {2, 0x00FFFFFF, false, 0xFFFFFF},
               {3, 0xFFFFFFFF, true, 0xFFFFFF},        {7, 0xFFFFFFFF, true, 0xFFFFFF},
               {5, 0xFF000000u | ambient, true, ambient}, {0, 0xFF000000u | ambient, true, ambient}};
  // Writes a number with leading zeros, in upper case and of fixed length, the way the chart state
  // gives it: 8 digits for the background and 6 for the fill.
  auto hex = [](std::uint32_t v, int digits) {
    wchar_t t[16];
    std::swprintf(t, 16, L"%0*X", digits, v);
    return std::wstring(t);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetMode(c.mode);
    IDispatch* d = Param();
    ASSERT_TRUE(d);
    // The list keeps the order of the calls, so one comparison covers which were made, how often
    // and in which sequence.
    EXPECT_EQ(Field(d, L"calls"), L"grid,markers,background,fill");
    EXPECT_EQ(Field(d, L"grid"), L"1");
    EXPECT_EQ(Field(d, L"markers"), L"0");
    EXPECT_EQ(Field(d, L"background"), hex(c.background, 8));
    EXPECT_EQ(Field(d, L"fill"), std::to_wstring(c.fill) + L"," + hex(c.fillColour, 6));
    EXPECT_EQ(Field(d, L"shown"), L"1");
    container_->Close(site_);
  }
}

// Painting asks the hosted chart to repaint in colour modes 1, 2, 3 and 7 only; every resize of
// the control with an area resizes the chart.
TEST_F(ChartHosts, PaintingRepaintsTheChartInTheModesThatAskIt) {
  struct Case {
    // The display and the parameter chart must behave alike here, so each mode is run through
    // both.
    long mode;
    bool repaints;
  } cases[] = {{1, true}, {2, true}, {3, true}, {7, true}, {0, false}, {5, false}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetMode(c.mode);
    for (bool display : {true, false}) {
      SCOPED_TRACE(display ? "display chart" : "parameter chart");
      IDispatch* d = display ? Display() : Param();
      ASSERT_TRUE(d);
      HWND control = GetWindow(site_, GW_CHILD);
      // Creation may already have caused repaints, so the count is compared with its value before
      // the invalidation and not with a fixed number.
      const int before = std::stoi(Field(d, L"repaints"));
      InvalidateRect(control, nullptr, TRUE);
      UpdateWindow(control);
      ui::test::Pump();
      EXPECT_EQ(std::stoi(Field(d, L"repaints")) > before, c.repaints);
      const int resized = std::stoi(Field(d, L"resizes"));
      // Resizes the site and not the control: the control follows its site and passes the new size
      // on to the chart.
      SetWindowPos(site_, nullptr, 0, 0, 260, 120, SWP_NOMOVE | SWP_NOZORDER);
      ui::test::Pump();
      EXPECT_GT(std::stoi(Field(d, L"resizes")), resized);
      container_->Close(site_);
    }
  }
}

// Builds a one-dimensional array of doubles with lower bound 0. The caller owns it and usually
// passes it on to a variant. A failed allocation gives null, and the loop then does nothing.
SAFEARRAY* Doubles(const std::vector<double>& values) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; a && i < static_cast<LONG>(values.size()); ++i) {
    double v = values[static_cast<std::size_t>(i)];
    SafeArrayPutElement(a, &i, &v);
  }
  return a;
}

// SetData passes the x and y values with their units, an item type 2 and a value 1.0 per x
// value, then repaints; an empty x or y leaves the chart as it was.
TEST_F(ChartHosts, SetDataPassesTypesTwoAndValuesOnePerXValue) {
  SetMode(8);
  IDispatch* d = Param();
  ASSERT_TRUE(d);
  const std::wstring repaints = Field(d, L"repaints");
  VARIANT x, y;
  VariantInit(&x);
  VariantInit(&y);
  x.vt = y.vt = VT_ARRAY | VT_R8;
  x.parray = Doubles({1, 2, 3, 4, 5});
  y.parray = Doubles({10, 20, 30});
  ASSERT_TRUE(x.parray && y.parray);
  {  // the arguments take the arrays over
    // The false makes the variant take the array over without a copy. The arrays are freed with
    // args at the end of the block, so x and y must not be cleared as well.
    _variant_t args[4] = {_variant_t(x, false), _variant_t(7L), _variant_t(y, false), _variant_t(9L)};
    ASSERT_EQ(InvokeByName(d, L"SetData", DISPATCH_METHOD, args, 4, nullptr), S_OK);
  }
  EXPECT_EQ(Field(d, L"data"), L"1");
  EXPECT_EQ(Field(d, L"x"), L"1;2;3;4;5");
  EXPECT_EQ(Field(d, L"y"), L"10;20;30");
  // Five entries for the five x values, although there are just three y values: the length of both
  // lists follows x.
  EXPECT_EQ(Field(d, L"types"), L"2;2;2;2;2");
  EXPECT_EQ(Field(d, L"values"), L"1;1;1;1;1");
  EXPECT_EQ(Field(d, L"units"), L"7,9");
  const std::wstring after = Field(d, L"repaints");
  EXPECT_EQ(std::stoi(after), std::stoi(repaints) + 1) << "repainted after the data";

  // An empty x: nothing passes and nothing is repainted.
  {
    VARIANT more;
    VariantInit(&more);
    more.vt = VT_ARRAY | VT_R8;
    more.parray = Doubles({4, 5});
    // The first argument is an empty variant and no empty array. The y values are valid, so the
    // missing x alone keeps the call from reaching the chart.
    _variant_t args[4] = {_variant_t(), _variant_t(1L), _variant_t(more, false), _variant_t(1L)};
    ASSERT_EQ(InvokeByName(d, L"SetData", DISPATCH_METHOD, args, 4, nullptr), S_OK);
  }
  EXPECT_EQ(Field(d, L"data"), L"1");
  EXPECT_EQ(Field(d, L"x"), L"1;2;3;4;5");
  EXPECT_EQ(Field(d, L"repaints"), after);

  // An array by reference is no array by value, and an array of other elements than 8-byte
  // numbers is not read: both pass as empty.
  {
    VARIANT inner, byRef, shorts;
    VariantInit(&inner);
    VariantInit(&byRef);
    VariantInit(&shorts);
    inner.vt = VT_ARRAY | VT_R8;
    inner.parray = Doubles({1, 2});
    _variant_t held(inner, false);  // owns the array the reference points at
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &held;
    shorts.vt = VT_ARRAY | VT_I2;
    shorts.parray = SafeArrayCreateVector(VT_I2, 0, 3);
    _variant_t args[4] = {_variant_t(byRef), _variant_t(1L), _variant_t(shorts, false), _variant_t(1L)};
    ASSERT_EQ(InvokeByName(d, L"SetData", DISPATCH_METHOD, args, 4, nullptr), S_OK);
  }
  // Differs from the empty variant above: this call does reach the chart, with both lists empty,
  // and so replaces the former data.
  EXPECT_EQ(Field(d, L"data"), L"2");
  EXPECT_EQ(Field(d, L"x"), L"");
  EXPECT_EQ(Field(d, L"y"), L"");
  EXPECT_EQ(Field(d, L"types"), L"");

  // The axis names pass in their order; the tooltip text and writing Enable change nothing.
  Call(d, L"SetAxisNames", {_variant_t(L"Time"), _variant_t(L"Power")});
  EXPECT_EQ(Field(d, L"names"), L"Time|Power");
  // Compares the whole state as one text, so a change in any of its fields would be noticed, not
  // just in one that was thought of.
  const std::wstring before = AsText(Call(d, L"TestChartState", {}, DISPATCH_PROPERTYGET));
  Call(d, L"SetTooltipText", {_variant_t(L"tip")});
  EXPECT_EQ(AsText(Call(d, L"TestChartState", {}, DISPATCH_PROPERTYGET)), before);
  _variant_t off(false);
  // The put is accepted with S_OK and has no effect: the window stays enabled, and reading the
  // property answers true.
  EXPECT_EQ(InvokeByName(d, L"Enabled", DISPATCH_PROPERTYPUT, &off, 1, nullptr), S_OK);
  EXPECT_TRUE(IsWindowEnabled(GetWindow(site_, GW_CHILD)));
  EXPECT_EQ(AsLong(Call(d, L"Enabled", {}, DISPATCH_PROPERTYGET)) != 0, true);
}

// GetChart hands out the chart the control hosts, through a counted handle that keeps it alive
// after the control is gone; its window goes with the control's.
TEST_F(ChartHosts, AChartHandedOutLivesWhileItsHandleDoes) {
  IDispatch* first = Display();
  ASSERT_TRUE(first);
  // Kept because making the second chart overwrites site_, and it is the first control that has to
  // be closed later.
  HWND first_site = site_;
  IDispatch* second = Display(RECT{10, 200, 300, 300});
  ASSERT_TRUE(second);
  bool answered = false;
  auto chart = ChartOf(first, &answered);
  EXPECT_TRUE(answered);
  ASSERT_TRUE(chart);
  EXPECT_NE(chart, ChartOf(second)) << "each control hosts its own";
  // The container fills the chart itself.
  znq_controls::ChartSeries curve;
  curve.x = {0, 1, 2};
  curve.y = {3, 1, 2};
  chart->SetCharts({curve});
  EXPECT_EQ(chart->GetCharts().size(), 1u);
  // A weak pointer watches the chart without keeping it alive, so the two expiry checks show who
  // holds it: at first the pointer in chart, and nobody after its reset.
  boost::weak_ptr<znq_controls::IZNQChartCtrl> weak = chart;
  container_->Close(first_site);
  ui::test::Pump();
  // Asserted, as the calls below go through a chart whose control has already gone.
  ASSERT_FALSE(weak.expired()) << "the handle's chart lives on";
  boost::any window;
  chart->GetWindow(window);
  EXPECT_FALSE(boost::any_cast<HWND>(window)) << "its window went with the control's";
  chart->SetCharts({});  // still safe to call
  chart.reset();
  // The last reference went with the reset. If the module still held one, the chart would stay
  // alive here.
  EXPECT_TRUE(weak.expired());
  // A null out pointer answers false.
  _variant_t ok;
  // Called without any argument there is no place for the chart. The call still succeeds and
  // answers a false boolean, as the placeholder does with its handle.
  EXPECT_EQ(InvokeByName(second, L"GetChart", DISPATCH_METHOD, nullptr, 0, &ok), S_OK);
  EXPECT_EQ(ok.vt, VT_BOOL);
  EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
}

// ---- colour popup -----------------------------------------------------------------------------------

// The button is child 18 and the box child 13; the box starts in the button face's colour;
// the button's SetEnable reads the low byte of its flag.
TEST_F(Module, ColourControlsChildIdsStartColourAndEnableFlag) {
  {
    IDispatch* d = Make(L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", RECT{10, 10, 130, 34});
    ASSERT_TRUE(d);
    // Two steps down: from the site to the control's window, and from there to the box inside it.
    HWND box = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
    ASSERT_TRUE(box);
    EXPECT_EQ(GetDlgCtrlID(box), 13);
    EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), GetSysColor(COLOR_BTNFACE));
    container_->Close(site_);
    ui::test::Advance(1000);
  }
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(button);
  EXPECT_EQ(GetDlgCtrlID(button), 18);
  EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), 0u);
  // 0x100 is not zero as a whole and still disables, because its low byte is 0; 0x101 enables
  // through the 1 in that byte.
  const struct {
    long flag;
    bool enabled;
  } flags[] = {{0, false}, {1, true}, {0x100, false}, {0x101, true}};
  for (const auto& f : flags) {
    Call(d, L"SetEnable", {_variant_t(f.flag)});
    EXPECT_EQ(IsWindowEnabled(button) != FALSE, f.enabled) << "flag " << f.flag;
  }
}

TEST_F(Module, ColourPopupChoosesAndAFailedPopupIsReleased) {
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(button);
  Input::Click(Input::At(button, 5, 5));
  HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(popup);
  EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 1);
  // Cell 13: row 1, column 5 of 20-pixel cells inside the edge margin; pure blue.
  const int m = GetSystemMetrics(SM_CXEDGE);
  // Eight cells make a row, so cell 13 is 1 x 8 + 5. Its middle lies 5 x 20 + 10 = 110 pixels
  // across and 20 + 10 = 30 pixels down from the margin.
  Input::Move(Input::At(popup, m + 5 * 20 + 10, m + 20 + 10));
  Input::Click(Input::At(popup, m + 5 * 20 + 10, m + 20 + 10));
  // The popup must be gone by the time the click returns. The count is of living popup objects, so
  // one whose window has closed but which was not released would still show.
  EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 0);
  EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), RGB(0, 0, 255));
  EXPECT_EQ(EventCount(1), 1);
  // Escape cancels: the colour stays and nothing is fired.
  Input::Click(Input::At(button, 5, 5));
  popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(popup);
  RECT pr{};
  GetWindowRect(popup, &pr);
  EXPECT_EQ(pr.right - pr.left, 2 * m + 8 * 20) << "eight 20-pixel cells and the margins";
  EXPECT_EQ(pr.bottom - pr.top, 2 * m + 5 * 20) << "five rows, no boxes";
  // The keys go to the focused window, so the popup needs the focus for Escape to reach it.
  SetFocus(popup);
  Input::Key(VK_ESCAPE);
  EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 0);
  EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), RGB(0, 0, 255));
  EXPECT_EQ(EventCount(1), 1);
  // An owner that is gone: no window, no message, nothing left alive.
  HWND gone = CreateWindowExW(0, L"ModuleTestParent", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  // Destroyed at once, so that its handle names no window any more while looking like any other
  // number to the control.
  DestroyWindow(gone);
  _variant_t owner;
  owner.vt = VT_I8;
  owner.llVal = reinterpret_cast<std::intptr_t>(gone);
  EXPECT_FALSE(AsWindow(Call(d, L"OpenPopupFor", {owner})));
  EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 0);
}

// The window holding a colour control hears what the box and the button do, with the
// control's id beside the colour.
struct ColourMessages {
  std::vector<std::tuple<UINT, COLORREF, LPARAM>> seen;
  // A subclass procedure that finds its recorder through the reference value given at
  // installation. The range test relies on CHANGED being the lowest and CANCELLED the highest of
  // the messages. The recorder must outlive the subclass, which is why the tests remove it before
  // the object goes.
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    if (msg >= widgora::WM_COLORPICK_CHANGED && msg <= widgora::WM_COLORPICK_CANCELLED)
      reinterpret_cast<ColourMessages*>(ref)->seen.emplace_back(msg, static_cast<COLORREF>(wp), lp);
    return ::DefSubclassProc(h, msg, wp, lp);
  }
};

TEST_F(Module, TheColourBoxAndButtonTellTheWindowThatHoldsThemWithTheControlsId) {
  using widgora::WM_COLORPICK_ACCEPTED, widgora::WM_COLORPICK_CANCELLED, widgora::WM_COLORPICK_CHANGED,
      widgora::WM_COLORPICK_CLOSED, widgora::WM_COLORPICK_OPENED;
  using Seen = std::vector<std::tuple<UINT, COLORREF, LPARAM>>;
  ColourMessages heard;
  const int m = GetSystemMetrics(SM_CXEDGE);
  const auto chooseBlue = [&](HWND popup) {  // cell 13: pure blue
    Input::Move(Input::At(popup, m + 5 * 20 + 10, m + 20 + 10));
    Input::Click(Input::At(popup, m + 5 * 20 + 10, m + 20 + 10));
    ui::test::Pump();
  };
  {
    IDispatch* d = Make(L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", RECT{10, 10, 130, 34});
    ASSERT_TRUE(d);
    // Listens on the site, the parent of the control's window, which is the window the messages
    // are meant for.
    ASSERT_TRUE(::SetWindowSubclass(site_, &ColourMessages::Proc, 1, reinterpret_cast<DWORD_PTR>(&heard)));
    HWND control = GetWindow(site_, GW_CHILD);
    HWND box = GetWindow(control, GW_CHILD);
    ASSERT_TRUE(box);
    const LPARAM id = GetDlgCtrlID(control);
    Call(d, L"SetColor", {_variant_t(static_cast<long>(RGB(10, 20, 30)))});
    Input::Click(Input::At(box, 10, 8));
    ui::test::Pump();
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    // The opening carries the colour the box has at that moment. After a choice, the closing
    // message already brings the new colour and comes before the acceptance.
    EXPECT_EQ(heard.seen, (Seen{{WM_COLORPICK_OPENED, RGB(10, 20, 30), id}}));
    chooseBlue(popup);
    EXPECT_EQ(heard.seen, (Seen{{WM_COLORPICK_OPENED, RGB(10, 20, 30), id},
                                {WM_COLORPICK_CLOSED, RGB(0, 0, 255), id},
                                {WM_COLORPICK_ACCEPTED, RGB(0, 0, 255), id}}));
    heard.seen.clear();
    Input::Click(Input::At(box, 10, 8));
    ui::test::Pump();
    popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    SetFocus(popup);
    Input::Key(VK_ESCAPE);
    ui::test::Pump();
    // On Escape the sequence is the same, except that it ends with CANCELLED and carries the
    // unchanged blue throughout.
    EXPECT_EQ(heard.seen, (Seen{{WM_COLORPICK_OPENED, RGB(0, 0, 255), id},
                                {WM_COLORPICK_CLOSED, RGB(0, 0, 255), id},
                                {WM_COLORPICK_CANCELLED, RGB(0, 0, 255), id}}));
    ::RemoveWindowSubclass(site_, &ColourMessages::Proc, 1);
    container_->Close(site_);
    ui::test::Advance(1000);
  }
  heard.seen.clear();
  {
    // The button uses other messages than the box: CHANGED after a choice, and nothing on opening
    // or cancelling. The recorder is emptied before each step, so that each comparison holds that
    // step alone.
    IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
    ASSERT_TRUE(d);
    ASSERT_TRUE(::SetWindowSubclass(site_, &ColourMessages::Proc, 1, reinterpret_cast<DWORD_PTR>(&heard)));
    HWND control = GetWindow(site_, GW_CHILD);
    HWND button = GetWindow(control, GW_CHILD);
    ASSERT_TRUE(button);
    const LPARAM id = GetDlgCtrlID(control);
    Input::Click(Input::At(button, 5, 5));
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    EXPECT_TRUE(heard.seen.empty()) << "the button tells nothing on opening";
    chooseBlue(popup);
    EXPECT_EQ(heard.seen, (Seen{{WM_COLORPICK_CHANGED, RGB(0, 0, 255), id}}));
    heard.seen.clear();
    Input::Click(Input::At(button, 5, 5));
    popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    SetFocus(popup);
    Input::Key(VK_ESCAPE);
    ui::test::Pump();
    EXPECT_TRUE(heard.seen.empty()) << "nor on a cancel";
    ::RemoveWindowSubclass(site_, &ColourMessages::Proc, 1);
  }
}

// The colour button's swatch is the middle half of its client area, grey while disabled.
TEST_F(Module, TheColourButtonsSwatchIsTheMiddleHalf) {
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 90, 50});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(button);
  Call(d, L"SetColor", {_variant_t(static_cast<long>(RGB(0, 128, 0)))});
  RECT c{};
  GetClientRect(button, &c);
  // A quarter of each side. For an 80 x 40 button that is 20 and 10, so the swatch covers 20 to 59
  // across and 10 to 29 down; the checks take its first and last pixel and one just left of it.
  const int ax = static_cast<int>(c.right * 0.25), ay = static_cast<int>(c.bottom * 0.25);
  const struct {
    bool enabled;
    COLORREF swatch;
  } looks[] = {{true, RGB(0, 128, 0)}, {false, RGB(195, 195, 195)}};
  for (const auto& look : looks) {
    // Disables the button's own window, not the control, and expects the fixed grey in place of
    // the chosen green.
    EnableWindow(button, look.enabled);
    const QImage image = gdi::RenderWindow(button);
    const auto at = [&](int x, int y) {
      const QRgb p = image.pixel(x, y);
      return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    EXPECT_EQ(at(ax, ay), look.swatch) << "the swatch's corner";
    EXPECT_EQ(at(c.right - ax - 1, c.bottom - ay - 1), look.swatch);
    EXPECT_NE(at(ax - 1, c.bottom / 2), look.swatch) << "the quarter outside is the button";
  }
  EnableWindow(button, TRUE);
}

// The colour box's popup carries a custom box from the start ("Undefined str" until the host
// names it); with an empty text it has none. The popup's height tells.
int ColourBoxPopupHeight(Module& m, bool named) {
  // Makes a colour box, opens its popup and returns the popup's outer height. -2 means no control
  // and -1 no popup; both are below any real height, so they fail the comparisons of either
  // caller. With named false, the custom text is emptied before opening. The popup is closed again
  // by Escape, and the control is left to the fixture.
  IDispatch* box = m.MakeControl(L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", RECT{10, 60, 160, 80});
  if (!box) return -2;
  if (!named) Call(box, L"SetCustomText", {_variant_t(L"")});
  HWND field = GetWindow(GetWindow(m.Site(), GW_CHILD), GW_CHILD);
  Input::Click(Input::At(field, 5, 5));
  HWND popup = AsWindow(Call(box, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
  if (!popup) return -1;
  RECT pr{};
  GetWindowRect(popup, &pr);
  SetFocus(popup);
  Input::Key(VK_ESCAPE);
  return static_cast<int>(pr.bottom - pr.top);
}

TEST_F(Module, TheColourBoxOffersItsCustomChoiceFromTheStart) {
  // Two edge margins and five rows of 20 pixels are the bare grid, so a greater height must come
  // from the additional box.
  EXPECT_GT(ColourBoxPopupHeight(*this, true), 2 * GetSystemMetrics(SM_CXEDGE) + 5 * 20)
      << "a custom box below the five rows";
}

TEST_F(Module, AColourBoxWithoutCustomTextOffersNoCustomChoice) {
  EXPECT_EQ(ColourBoxPopupHeight(*this, false), 2 * GetSystemMetrics(SM_CXEDGE) + 5 * 20);
}

// Each control's tip over its part: a mouse move over the part (seen by the module's
// get-message hook, or by the slider itself) makes or feeds the tooltip, which shows the text
// after its delay; a second text replaces the first except on the colour button, where the
// first stays.
TEST_F(Module, TooltipsOfTheColourComboAndSliderControlsShowOverTheirParts) {
  using Part = std::function<HWND(IDispatch*, HWND control)>;
  using SetText = std::function<void(IDispatch*, const wchar_t*)>;
  const Part child = [](IDispatch*, HWND control) { return GetWindow(control, GW_CHILD); };
  const Part edit_spin_combo = [](IDispatch* d, HWND) {
    return AsWindow(Call(d, L"PartWindow", {_variant_t(3L)}, DISPATCH_PROPERTYGET));
  };
  const auto tip_window = [](IDispatch* d) { return AsWindow(Call(d, L"TipWindow", {}, DISPATCH_PROPERTYGET)); };
  // Describes a control by functions, since the controls differ in how the text is set, which
  // window is the part and where the tooltip is found. prepare may be null, and then the control
  // is used as it was made.
  struct Case {
    const wchar_t* prog_id;
    std::function<void(IDispatch*)> prepare;
    SetText set;
    Part part;
    std::function<HWND(IDispatch*)> tip;
    bool shown;                 // the tip appears after the move
    const wchar_t* after_second;  // the text once a second one is set
  } cases[] = {
      {L"COLORBUTTON.ColorButtonCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetTooltipText", {_variant_t(t)}); }, child, tip_window,
       true, L"first"},
      {L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetTooltipText", {_variant_t(t), _variant_t(true)}); },
       child, tip_window, true, L"second"},
      {L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetTooltipText", {_variant_t(t), _variant_t(false)}); },
       child, tip_window, false, L"second"},
      {L"TEQICONCOMBOBOX.TEQICONComboBoxCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetTooltipText", {_variant_t(t), _variant_t(false)}); },
       child, tip_window, true, L"second"},
      {L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetTooltipText", {_variant_t(t), _variant_t(true)}); },
       child, tip_window, true, L"second"},
      {L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1", nullptr,
       [](IDispatch* d, const wchar_t* t) { Call(d, L"SetToolTipText", {_variant_t(t)}); },
       [](IDispatch* d, HWND) { return AsWindow(Call(d, L"SliderWindow", {}, DISPATCH_PROPERTYGET)); },
       tip_window, true, L"second"},
      {L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1",
       [](IDispatch* d) { Call(d, L"ShowCombo", {_variant_t(1L)}); },
       [](IDispatch* d, const wchar_t* t) {
         Call(d, L"SetTooltipTextCombo", {_variant_t(t), _variant_t(false)});
       },
       edit_spin_combo,
       [](IDispatch* d) { return AsWindow(Call(d, L"PartTips", {_variant_t(3L)}, DISPATCH_PROPERTYGET)); }, true,
       L"second"},
  };
  auto shown_text = [](HWND tip) {
    wchar_t buf[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.lpszText = buf;
    if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) return std::wstring(L"<none>");
    return std::wstring(buf);
  };
  for (const Case& c : cases) {
    const std::string what = platform::ToUtf8(c.prog_id) + (c.shown ? "" : " (inactive)");
    IDispatch* d = Make(c.prog_id, RECT{10, 10, 210, 40});
    ASSERT_TRUE(d) << what;
    HWND control = GetWindow(site_, GW_CHILD);
    if (c.prepare) c.prepare(d);
    HWND part = c.part(d, control);
    ASSERT_TRUE(part) << what;
    c.set(d, L"first");
    // Two moves at different points, so that a tooltip made by the first still gets a real move to
    // work with. The 600 ms after them let its delay run out.
    Input::Move(Input::At(part, 8, 6));
    ui::test::Pump();
    Input::Move(Input::At(part, 10, 7));
    ui::test::Pump();
    ui::test::Advance(600);
    ui::test::Pump();
    HWND tip = c.tip(d);
    ASSERT_TRUE(tip) << what << ": no tooltip after a move over the part";
    // For the colour box with false as the second argument the tooltip exists but stays hidden.
    // The icon combo takes the same false and shows its tip all the same.
    EXPECT_EQ(IsWindowVisible(tip) != FALSE, c.shown) << what;
    if (c.shown) {
      EXPECT_EQ(shown_text(tip), L"first") << what;
      c.set(d, L"second");
      ui::test::Pump();
      EXPECT_EQ(shown_text(tip), c.after_second) << what;
    }
    container_->Close(site_);
    ui::test::Advance(1000);
  }
}

// A read-only colour box refuses the user's choice; Enable put false disables the box window,
// while the getter reports the control's own window.
TEST_F(Module, ColourBoxReadOnlyAndEnableKeepThePopupShut) {
  struct Case {
    // The last column says whether a click opens the popup: this takes a box that is both enabled
    // and not read-only, so one of the four combinations.
    bool read_only;
    bool enabled;
    bool opens;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.read_only ? "read-only" : "editable") + (c.enabled ? "" : " disabled");
    IDispatch* d = Make(L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", RECT{10, 10, 130, 34});
    ASSERT_TRUE(d) << what;
    HWND control = GetWindow(site_, GW_CHILD);
    HWND box = GetWindow(control, GW_CHILD);
    ASSERT_TRUE(box) << what;
    Call(d, L"SetColor", {_variant_t(static_cast<long>(RGB(10, 20, 30)))});
    Call(d, L"SetReadOnly", {_variant_t(c.read_only)});
    _variant_t on(c.enabled);
    ASSERT_EQ(InvokeByName(d, L"Enable", DISPATCH_PROPERTYPUT, &on, 1, nullptr), S_OK) << what;
    EXPECT_EQ(IsWindowEnabled(box) != FALSE, c.enabled) << what;
    // Reads true in all the cases, also after false was put, since the getter looks at another
    // window than the setter changes.
    EXPECT_TRUE(Call(d, L"Enable", {}, DISPATCH_PROPERTYGET).boolVal) << what << ": the control's own window";
    Input::Click(Input::At(box, 10, 8));
    ui::test::Pump();
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    EXPECT_EQ(popup != nullptr, c.opens) << what;
    // Closes the popup where one opened, so that the colour and the event count below describe a
    // click without a choice in all the cases.
    if (popup) {
      SetFocus(popup);
      Input::Key(VK_ESCAPE);
      ui::test::Pump();
    }
    EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), RGB(10, 20, 30)) << what;
    EXPECT_EQ(EventCount(10), 0) << what;
    container_->Close(site_);
    ui::test::Advance(1000);
  }
}

// The colour box draws a sunken colour field beside a drop arrow: the field shows the button
// face for the default colour and while disabled; the arrow's glyph greys while read-only.
TEST_F(Module, ColourBoxDrawsItsFieldAndAnInactiveArrowWhenReadOnly) {
  struct Case {
    COLORREF colour;
    bool read_only;
    bool enabled;
    COLORREF field;
    bool grey_arrow;
    // Defaults to true, so only the last case names it: there the box itself stays enabled and the
    // window around it is disabled, and the drawing must be that of a disabled box.
    bool control_enabled = true;  // the control's own window (the stock Enabled)
  } cases[] = {
      {RGB(200, 30, 40), false, true, RGB(200, 30, 40), false},
      {RGB(200, 30, 40), true, true, RGB(200, 30, 40), true},
      {0xFF000000, false, true, GetSysColor(COLOR_BTNFACE), false},
      {RGB(200, 30, 40), false, false, GetSysColor(COLOR_BTNFACE), true},
      {RGB(200, 30, 40), false, true, GetSysColor(COLOR_BTNFACE), true, false},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.colour) + (c.read_only ? " read-only" : "") +
                             (c.enabled ? "" : " disabled") + (c.control_enabled ? "" : " in a disabled control");
    IDispatch* d = Make(L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1", RECT{10, 10, 130, 34});
    ASSERT_TRUE(d) << what;
    HWND box = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
    Call(d, L"SetColor", {_variant_t(static_cast<long>(static_cast<LONG>(c.colour)))});
    Call(d, L"SetReadOnly", {_variant_t(c.read_only)});
    _variant_t on(c.enabled);
    InvokeByName(d, L"Enable", DISPATCH_PROPERTYPUT, &on, 1, nullptr);
    _variant_t control_on(c.control_enabled);
    InvokeByName(d, L"Enabled", DISPATCH_PROPERTYPUT, &control_on, 1, nullptr);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QImage img = gdi::RenderWindow(box);
    ASSERT_FALSE(img.isNull()) << what;
    // 30 pixels from the left edge and half way down lies in the colour field, well away from the
    // sunken border and from the arrow.
    const QRgb px = img.pixel(30, img.height() / 2);
    EXPECT_EQ(RGB(qRed(px), qGreen(px), qBlue(px)), c.field) << what;
    // The arrow's glyph: button text when active, grey text when inactive.
    const int e = GetSystemMetrics(SM_CXEDGE);
    // The width of the arrow button, computed from system metrics: the larger of the two scroll
    // thumb sizes, but at least five edge widths. The strip examined below is that wide and ends
    // one edge before the right side.
    const int w = std::max(std::max(GetSystemMetrics(SM_CXHTHUMB), 5 * e),
                           std::max(GetSystemMetrics(SM_CYVTHUMB), 5 * GetSystemMetrics(SM_CYEDGE)));
    // Gathers the colours that occur anywhere in the arrow's strip. The exact shape of the glyph
    // then does not matter: exactly one of the two text colours has to be present.
    std::set<COLORREF> arrow;
    for (int x = img.width() - w - e; x < img.width() - e; ++x)
      for (int y = 0; y < img.height(); ++y) {
        const QRgb a = img.pixel(x, y);
        arrow.insert(RGB(qRed(a), qGreen(a), qBlue(a)));
      }
    EXPECT_EQ(arrow.count(GetSysColor(COLOR_GRAYTEXT)) > 0, c.grey_arrow) << what;
    EXPECT_EQ(arrow.count(GetSysColor(COLOR_BTNTEXT)) > 0, !c.grey_arrow) << what;
    container_->Close(site_);
  }
}

// A colour reaches the colour controls whole whether the host passes it as a signed or an
// unsigned 32-bit number (the default colour is negative as a long), and comes back unsigned.
TEST_F(Module, ColourControlsTakeColoursSignedOrUnsigned) {
  // Builds the variant field by field, so that its type is the unsigned 32-bit one and the value
  // passes no signed conversion on the way.
  auto as_unsigned = [](COLORREF c) {
    _variant_t v;
    v.vt = VT_UI4;
    v.ulVal = c;
    return v;
  };
  struct Case {
    _variant_t arg;
    COLORREF colour;
  } cases[] = {{as_unsigned(0xFF000000), 0xFF000000},
               {_variant_t(static_cast<long>(static_cast<LONG>(0xFF000000))), 0xFF000000},
               {as_unsigned(RGB(1, 2, 3)), RGB(1, 2, 3)},
               {_variant_t(static_cast<long>(RGB(4, 5, 6))), RGB(4, 5, 6)}};
  for (const wchar_t* prog_id : {L"COLORBUTTON.ColorButtonCtrl.1", L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1"}) {
    IDispatch* d = Make(prog_id, RECT{10, 10, 130, 34});
    ASSERT_TRUE(d);
    for (const Case& c : cases) {
      Call(d, L"SetColor", {c.arg});
      const _variant_t got = Call(d, L"GetColor");
      EXPECT_EQ(got.vt, VT_UI4) << platform::ToUtf8(prog_id);
      EXPECT_EQ(got.ulVal, c.colour) << platform::ToUtf8(prog_id) << " from vt " << c.arg.vt;
    }
    _variant_t text(L"blue");
    // A text that is no number is refused with a type error; a colour name is not looked up.
    EXPECT_EQ(InvokeByName(d, L"SetColor", DISPATCH_METHOD, &text, 1, nullptr), DISP_E_TYPEMISMATCH);
    container_->Close(site_);
  }
  // The list's background: a system colour passed unsigned is kept as it is.
  IDispatch* list = Make(L"WIDGORA.TEQListBoxCtrl.1");
  ASSERT_TRUE(list);
  _variant_t window_colour = as_unsigned(0x80000005);
  ASSERT_EQ(InvokeByName(list, L"BackColor", DISPATCH_PROPERTYPUT, &window_colour, 1, nullptr), S_OK);
  // The number comes back as it went in and is not resolved to the RGB value the system colour has
  // at the moment.
  EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(list, L"BackColor", {}, DISPATCH_PROPERTYGET))), 0x80000005u);
}

// The edit-spin's combo is the module's icon combo box: items with pictures as high as the
// largest picture + 2, a picture that cannot be read adds nothing, an empty path adds the text
// alone; deletion outside the items changes nothing.
TEST_F(Module, EditSpinComboIsTheIconComboBox) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 410, 34});
  ASSERT_TRUE(d);
  Call(d, L"ShowCombo", {_variant_t(1L)});
  HWND combo = AsWindow(Call(d, L"PartWindow", {_variant_t(3L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(combo);
  EXPECT_NE(GetWindowLongPtrW(combo, GWL_STYLE) & CBS_OWNERDRAWFIXED, 0) << "owner-drawn";
  const auto tall = Folder() / "tall.png", broken = Folder() / "broken.png";
  WritePicture(tall, 20, 22, "PNG");
  std::ofstream(broken) << "not a picture";
  struct Case {
    std::filesystem::path file;
    long count;   // items afterwards
    long height;  // of the items, the selection field's included
  } cases[] = {{"", 1, 17}, {tall, 2, 24}, {broken, 2, 24}, {Folder() / "missing.png", 2, 24}};
  for (const Case& c : cases) {
    Call(d, L"AddItemCombo", {_variant_t(L"item"), _variant_t(platform::WidePath(c.file).c_str())});
    EXPECT_EQ(AsLong(Call(d, L"GetItemCountCombo")), c.count) << c.file;
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), c.height) << c.file;
    // Index -1 asks for the selection field, whose height is set separately from that of the items
    // in an owner-drawn combo; the two must agree.
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), c.height) << c.file;
  }
  // Two indices outside the items, one past the end and one negative. The count must stay at 2
  // before the valid index 0 takes one away.
  Call(d, L"DeleteItemCombo", {_variant_t(5L)});
  Call(d, L"DeleteItemCombo", {_variant_t(-1L)});
  EXPECT_EQ(AsLong(Call(d, L"GetItemCountCombo")), 2);
  Call(d, L"DeleteItemCombo", {_variant_t(0L)});
  EXPECT_EQ(AsLong(Call(d, L"GetItemCountCombo")), 1);
  // The user's choice in the list reaches the host as OnComboSelectChange.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // Selecting by message sends no notification, so the one that a user's choice would cause is
  // sent to the combo's parent by hand.
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(EventCount(8), 1);
}

// ---- edit-spin --------------------------------------------------------------------------------------

TEST_F(Module, ColourPopupKeysWalkTheCellsAndTheBoxes) {
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  struct Case {
    const wchar_t* def;
    const wchar_t* custom;
    std::vector<UINT> keys;
    // Cells count from 0 to 39 in rows of eight, -2 is the custom box and -3 the default box. Down
    // adds 8: from 1 it goes over 9, 17 and 25 to 33, and from there out of the grid and back to
    // 0.
    std::vector<long> hot;  // the hot cell after each key
  } cases[] = {
      // The bare grid wraps between the first and the last cell.
      {L"", L"", {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_LEFT}, {0, 39, 0, 39, 38}},
      {L"", L"", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, {0, 1, 9, 17, 25, 33, 0}},
      // With both boxes, from nothing hot: down finds no cell and takes the custom box, then the
      // default box, then the first cell; up runs that way back and on to the last cell.
      {L"Automatic", L"More...", {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP}, {-2, -3, 0, -3, -2, 39}},
      {L"Automatic", L"More...", {VK_UP, VK_DOWN, VK_DOWN, VK_DOWN}, {-3, 0, 8, 16}},
      {L"Automatic", L"More...", {VK_LEFT, VK_LEFT, VK_LEFT, VK_RIGHT}, {-3, -2, 39, -2}},
      {L"", L"More...", {VK_LEFT, VK_RIGHT, VK_LEFT, VK_LEFT}, {-2, 0, -2, 39}},
  };
  for (const Case& c : cases) {
    // Both texts are set for each case, an empty one taking its box away, since all the cases
    // share one control.
    Call(d, L"SetDefaultText", {_variant_t(c.def)});
    Call(d, L"SetCustomText", {_variant_t(c.custom)});
    ui::test::Advance(1000);  // each click a single one, not the second of a double click
    Input::Click(Input::At(button, 5, 5));
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    SetFocus(popup);
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      Input::Key(c.keys[k]);
      EXPECT_EQ(AsLong(Call(d, L"PopupHot", {}, DISPATCH_PROPERTYGET)), c.hot[k])
          << platform::ToUtf8(c.def) << "/" << platform::ToUtf8(c.custom) << " key " << k;
    }
    Input::Key(VK_ESCAPE);
    EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 0);
  }
  EXPECT_EQ(EventCount(1), 0) << "walking and Escape change nothing";
}

TEST_F(Module, ColourPopupCustomBoxRunsTheColourDialog) {
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  Call(d, L"SetCustomText", {_variant_t(L"More colours...")});
  Call(d, L"SetColor", {_variant_t(static_cast<long>(RGB(1, 2, 3)))});
  struct Case {
    bool ok;
    COLORREF answer, after;
    int changes;
  } cases[] = {{false, 0, RGB(1, 2, 3), 0}, {true, RGB(10, 20, 30), RGB(10, 20, 30), 1}};
  for (const Case& c : cases) {
    ui::test::Advance(1000);  // each click a single one, not the second of a double click
    // Opens the popup afresh in each round, because both Cancel and a chosen colour end it.
    Input::Click(Input::At(button, 5, 5));
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    EXPECT_EQ(AsLong(Call(d, L"PopupChosenCell", {}, DISPATCH_PROPERTYGET)), -2)
        << "a colour not in the table marks the custom box";
    // The custom box sits below the grid: a row of the text's height under five rows of cells.
    RECT pr{};
    GetClientRect(popup, &pr);
    EXPECT_GT(pr.bottom, 2 * GetSystemMetrics(SM_CXEDGE) + 5 * 20);
    SetFocus(popup);
    Input::Key(VK_LEFT);  // from nothing hot: the custom box
    ASSERT_EQ(AsLong(Call(d, L"PopupHot", {}, DISPATCH_PROPERTYGET)), -2);
    // The colour dialog runs modally inside the Return key below, so its answer is lined up before
    // the key is sent.
    if (c.ok)
      ui::test::Modal().ExpectColor().AnswerColor(c.answer);
    else
      ui::test::Modal().ExpectColor().Cancel();
    Input::Key(VK_RETURN);
    ui::test::Modal().VerifyAndReset();
    EXPECT_EQ(AsLong(Call(d, L"LivePopups", {}, DISPATCH_PROPERTYGET)), 0);
    // A cancelled dialog leaves the colour and fires nothing; an answered one sets the colour and
    // fires one event. As the cancelled round comes first, the event count is also the running
    // total.
    EXPECT_EQ(static_cast<COLORREF>(AsLong(Call(d, L"GetColor"))), c.after) << c.ok;
    EXPECT_EQ(EventCount(1), c.changes) << c.ok;
  }
}

TEST_F(Module, ColourPopupMarksTheInitialCellAndTipsEachCell) {
  IDispatch* d = Make(L"COLORBUTTON.ColorButtonCtrl.1", RECT{10, 10, 60, 40});
  ASSERT_TRUE(d);
  HWND button = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  struct Case {
    COLORREF colour;
    const wchar_t* def;
    const wchar_t* custom;
    // The cell that is marked on opening. Blue is in the table at 13. The default colour marks the
    // default box if there is one, otherwise the custom box. A colour that is in no cell, with no
    // custom box to stand for it, marks nothing: -1.
    long chosen;
  } cases[] = {
      {RGB(0, 0, 255), L"", L"", 13},
      {0xFF000000, L"Automatic", L"More...", -3},
      {0xFF000000, L"", L"More...", -2},
      {RGB(1, 2, 3), L"", L"", -1},
  };
  for (const Case& c : cases) {
    Call(d, L"SetColor", {_variant_t(static_cast<long>(static_cast<std::int32_t>(c.colour)))});
    Call(d, L"SetDefaultText", {_variant_t(c.def)});
    Call(d, L"SetCustomText", {_variant_t(c.custom)});
    ui::test::Advance(1000);  // each click a single one, not the second of a double click
    Input::Click(Input::At(button, 5, 5));
    HWND popup = AsWindow(Call(d, L"PopupWindow", {}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(popup);
    EXPECT_EQ(AsLong(Call(d, L"PopupChosenCell", {}, DISPATCH_PROPERTYGET)), c.chosen) << c.colour;
    // One tip per colour cell.
    HWND tips = nullptr;
    // The tooltip is a top-level window owned by the popup and not its child, so it is searched
    // among the popup's siblings by comparing owners.
    for (HWND w = GetWindow(popup, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetWindow(w, GW_OWNER) == popup) tips = w;
    ASSERT_TRUE(tips);
    // 40 is eight columns by five rows; the boxes add no tips, as the count is the same in all the
    // cases.
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 40);
    SetFocus(popup);
    Input::Key(VK_ESCAPE);
  }
  EXPECT_EQ(EventCount(1), 0);
}

TEST_F(Module, EditSpinReportsUserActionsOnly) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 50});
  ASSERT_TRUE(d);
  HWND edit = AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET));
  HWND spin = AsWindow(Call(d, L"PartWindow", {_variant_t(203L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(edit && spin);
  // Sets the text from the program, which must not be reported. The typed character after it
  // changes the same field and has to fire exactly once.
  Call(d, L"SetText", {_variant_t(L"12")});
  EXPECT_EQ(EventCount(1), 0) << "SetText fires no OnChange";
  EXPECT_EQ(AsText(Call(d, L"GetText")), L"12");
  SetFocus(edit);
  Input::Type(L"3");
  EXPECT_EQ(EventCount(1), 1);
  RECT sr{};
  GetWindowRect(spin, &sr);
  Input::Click(POINT{(sr.left + sr.right) / 2, sr.top + 2});  // the up arrow proposes -1
  EXPECT_EQ(EventCount(2), 1);
  Input::Click(POINT{(sr.left + sr.right) / 2, sr.bottom - 2});
  EXPECT_EQ(EventCount(3), 1);
  _variant_t off(0L);
  // Hides the spinner after its clicks have been counted. The 32-bit 0 is accepted where a boolean
  // is meant, and the property reads back as 0.
  InvokeByName(d, L"SpinVisible", DISPATCH_PROPERTYPUT, &off, 1, nullptr);
  EXPECT_EQ(AsLong(Call(d, L"SpinVisible", {}, DISPATCH_PROPERTYGET)), 0);
  InvokeByName(d, L"Enabled", DISPATCH_PROPERTYPUT, &off, 1, nullptr);
  EXPECT_NE(AsLong(Call(d, L"Enabled", {}, DISPATCH_PROPERTYGET)), 0)
      << "the control's own window keeps its state";
  // Putting Enabled to false reaches the field inside, while the control's own window stays
  // enabled and the getter keeps answering true.
  EXPECT_FALSE(IsWindowEnabled(edit));
}

TEST_F(Module, EditSpinLayoutGivesTheSliderAQuarterOfTheHeight) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 50});
  ASSERT_TRUE(d);
  HWND edit = AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET));
  RECT er{};
  GetClientRect(GetParent(edit), &er);
  ASSERT_EQ(er.bottom, 40);
  GetWindowRect(edit, &er);
  EXPECT_EQ(er.bottom - er.top, 40) << "no strip: the edit takes the height";
  Call(d, L"ShowSlider", {_variant_t(1L)});
  HWND control = GetParent(edit);
  // The site gets 41 pixels and the control is then set to 40. The control has 40 already, and
  // without a real change of size no new layout would run to place the slider.
  MoveWindow(GetParent(control), 10, 10, 200, 41, TRUE);
  MoveWindow(control, 0, 0, 200, 40, TRUE);
  ui::test::Pump();
  HWND slider = AsWindow(Call(d, L"PartWindow", {_variant_t(1L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(slider);
  GetWindowRect(edit, &er);
  // The strip takes a quarter of the 40 pixels, which is 10, and the field keeps 30; the slider
  // must therefore begin at 30 in the control's coordinates.
  EXPECT_EQ(er.bottom - er.top, 30);
  RECT slr{};
  GetWindowRect(slider, &slr);
  POINT top{slr.left, slr.top};
  ScreenToClient(control, &top);
  EXPECT_EQ(top.y, 30);
  EXPECT_EQ(slr.bottom - slr.top, 10);
}

// The field's selection answered through the caller's references, the slider's steps, the
// strip's colour, and the picture of the three-picture form.
TEST_F(Module, EditSpinSelectionStepsStripColourAndPictures) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 50});
  ASSERT_TRUE(d);
  Call(d, L"SetText", {_variant_t(L"hello")});
  struct Sel {
    long start, end;
  } sels[] = {{1, 3}, {0, 5}, {2, 2}};
  for (const Sel& c : sels) {
    Call(d, L"SetSel", {_variant_t(c.start), _variant_t(c.end)});
    LONG start = -1, end = -1;
    VARIANT refs[2];
    // References to plain 32-bit numbers of the caller. Both start at -1, which no case expects,
    // so a value that was not written is noticed.
    refs[0].vt = refs[1].vt = VT_I4 | VT_BYREF;
    refs[0].plVal = &start;
    refs[1].plVal = &end;
    EXPECT_EQ(InvokeByName(d, L"GetSel", DISPATCH_METHOD, refs, 2, nullptr), S_OK);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  // Values where references belong are refused, not written anywhere.
  _variant_t plain[] = {_variant_t(0L), _variant_t(0L)};
  EXPECT_EQ(InvokeByName(d, L"GetSel", DISPATCH_METHOD, plain, 2, nullptr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(InvokeByName(d, L"GetSel", DISPATCH_METHOD, nullptr, 0, nullptr), DISP_E_TYPEMISMATCH);

  for (const wchar_t* step : {L"SliderLineSize", L"SliderPageSize"}) {
    for (long v : {1L, 7L, 0L}) {
      // 0 comes last and must be kept like any other value, not taken as a request for a default.
      _variant_t put(v);
      EXPECT_EQ(InvokeByName(d, step, DISPATCH_PROPERTYPUT, &put, 1, nullptr), S_OK);
      EXPECT_EQ(AsLong(Call(d, step, {}, DISPATCH_PROPERTYGET)), v) << platform::ToUtf8(step);
    }
  }

  // The strip's colour, set before and after the slider exists.
  HWND control = GetParent(AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET)));
  const COLORREF colours[] = {RGB(10, 20, 30), RGB(200, 100, 50)};
  // The first colour is set before the slider is made and the second while it exists, which are
  // two different ways for it to reach the strip.
  for (std::size_t k = 0; k < std::size(colours); ++k) {
    Call(d, L"SetBackgroundColor", {_variant_t(static_cast<long>(colours[k]))});
    if (k == 0) Call(d, L"ShowSlider", {_variant_t(1L)});
    // The height grows by k, 60 and then 61, so that each round brings a real size change and with
    // it a layout.
    MoveWindow(control, 0, 0, 200, 60 + static_cast<int>(k), TRUE);
    ui::test::Pump();
    HWND slider = AsWindow(Call(d, L"PartWindow", {_variant_t(1L)}, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(slider);
    RedrawWindow(slider, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const QImage img = gdi::RenderWindow(slider);
    ASSERT_FALSE(img.isNull());
    // The bottom row lies below the track and therefore shows the strip's own colour.
    const QRgb under = img.pixel(img.width() / 2, img.height() - 1);
    EXPECT_EQ(qRgb(qRed(under), qGreen(under), qBlue(under)),
              qRgb(GetRValue(colours[k]), GetGValue(colours[k]), GetBValue(colours[k])))
        << k;
  }

  // The three-picture form shows the first picture.
  const auto file = Folder() / "up.png";
  QImage pic(8, 8, QImage::Format_RGB32);
  pic.fill(qRgb(20, 160, 90));
  ASSERT_TRUE(pic.save(QString::fromStdString(file.string())));
  Call(d, L"ShowButton", {_variant_t(1L)});
  // The second path leads nowhere and the third is empty. Neither may keep the first picture from
  // being shown.
  Call(d, L"SetButtonBitmaps",
       {_variant_t(platform::WidePath(file).c_str()), _variant_t(L"/nonexistent/down.png"), _variant_t(L"")});
  HWND button = AsWindow(Call(d, L"PartWindow", {_variant_t(201L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(button);
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const QImage img = gdi::RenderWindow(button);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF, qRgb(20, 160, 90) & 0xFFFFFFu);
}

TEST_F(Module, EditSpinPictureButtonDrawsItsPictureCentredAndGreyWhenDisabled) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 34});
  ASSERT_TRUE(d);
  const auto dir = Folder();
  const auto file = dir / "depend.png";
  QImage pic(8, 8, QImage::Format_RGB32);
  pic.fill(qRgb(200, 40, 20));
  ASSERT_TRUE(pic.save(QString::fromStdString(file.string())));
  Call(d, L"ShowButton", {_variant_t(1L)});
  EXPECT_NE(AsLong(Call(d, L"SetButtonBitMap", {_variant_t(platform::WidePath(file).c_str())})), 0);
  HWND button = AsWindow(Call(d, L"PartWindow", {_variant_t(201L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(button);
  struct Case {
    bool enabled;
    QRgb centre;
  } cases[] = {{true, qRgb(200, 40, 20)}, {false, qRgb(86, 86, 86)}, {true, qRgb(200, 40, 20)}};
  for (const Case& c : cases) {
    EnableWindow(button, c.enabled);
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const QImage img = gdi::RenderWindow(button);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF, c.centre & 0xFFFFFF) << c.enabled;
    // Outside the picture the button's own face.
    EXPECT_NE(img.pixel(2, 2) & 0xFFFFFF, c.centre & 0xFFFFFF);
  }
  // An unreadable file draws no picture, and the call still answers true.
  std::ofstream(dir / "broken.png") << "not a picture";
  // Answers true although nothing can be drawn, so the answer does not tell whether a picture was
  // read. The old picture must be gone from the middle of the button.
  EXPECT_NE(AsLong(Call(d, L"SetButtonBitMap", {_variant_t(platform::WidePath(dir / "broken.png").c_str())})), 0);
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const QImage img = gdi::RenderWindow(button);
  EXPECT_NE(img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF, qRgb(200, 40, 20) & 0xFFFFFFu);
}

// The button is drawn off-screen at its own size and put on the DC it is given in one blit:
// a picture larger than the button, centred over it, leaves nothing outside the item rectangle,
// and each drawing gives back every object it made.
TEST_F(Module, EditSpinPictureButtonIsDrawnOffScreenAtItsOwnSize) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 34});
  ASSERT_TRUE(d);
  const auto dir = Folder();
  const auto file = dir / "large.png";
  QImage pic(30, 30, QImage::Format_RGB32);
  pic.fill(qRgb(200, 40, 20));
  ASSERT_TRUE(pic.save(QString::fromStdString(file.string())));
  Call(d, L"ShowButton", {_variant_t(1L)});
  ASSERT_NE(AsLong(Call(d, L"SetButtonBitMap", {_variant_t(platform::WidePath(file).c_str())})), 0);
  HWND button = AsWindow(Call(d, L"PartWindow", {_variant_t(201L)}, DISPATCH_PROPERTYGET));
  HWND control = GetWindow(site_, GW_CHILD);
  ASSERT_TRUE(button && control);
  // A 60 x 60 surface filled with a colour the button never draws; the item is 18 x 18 at (20, 20).
  constexpr COLORREF kUntouched = RGB(255, 0, 255);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 60, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  // Three states of the same button: normal, pressed and disabled. The disabled look is taken from
  // the window, which EnableWindow sets, as the item state passed in that case is 0.
  struct Case {
    bool enabled;
    UINT state;
    COLORREF centre;
  } cases[] = {
      {true, 0, RGB(200, 40, 20)},
      {true, ODS_SELECTED, RGB(200, 40, 20)},
      {false, 0, RGB(86, 86, 86)},
  };
  for (const Case& c : cases) {
    EnableWindow(button, c.enabled);
    // Refills the whole surface before each case, since the drawing of the last one would
    // otherwise hide a pixel that was newly touched or missed.
    const RECT all{0, 0, 60, 60};
    HBRUSH fill = CreateSolidBrush(kUntouched);
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    // Counted after the fill brush has been deleted, so that the number covers nothing but what
    // the drawing itself creates.
    const std::size_t objects = gdi::ObjectCount();
    // Plays the system's part: a draw request for button 201 on a memory DC, with the item away
    // from the origin, so that a drawing which ignores the rectangle's offset is caught.
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = 201;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = c.state;
    di.hwndItem = button;
    di.hDC = dc;
    di.rcItem = RECT{20, 20, 38, 38};
    EXPECT_EQ(SendMessageW(control, WM_DRAWITEM, 201, reinterpret_cast<LPARAM>(&di)), TRUE);
    EXPECT_EQ(gdi::ObjectCount(), objects) << c.enabled << " " << c.state;
    // The item covers 20 to 37 in both directions. The 30 pixel picture centred on it would reach
    // from 14 to 43, so it fills the item's corners, and the probes outside lie where its overhang
    // would be.
    EXPECT_EQ(GetPixel(dc, 29, 29), c.centre) << c.enabled << " " << c.state;
    EXPECT_EQ(GetPixel(dc, 20, 20), c.centre) << "the picture covers the whole button";
    EXPECT_EQ(GetPixel(dc, 37, 37), c.centre);
    // The picture reaches 6 pixels past each side of the button: none of it shows there.
    for (POINT p : {POINT{15, 15}, POINT{19, 29}, POINT{38, 29}, POINT{29, 19}, POINT{29, 38}, POINT{43, 43}})
      EXPECT_EQ(GetPixel(dc, p.x, p.y), kUntouched) << p.x << "," << p.y << " " << c.enabled;
  }
  // A bitmap can't be deleted while it is selected into a DC, so the former one goes back in
  // first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST_F(Module, EditSpinLaysOutOnePixelNarrowerUntilTheDeferredLayoutInColourModeZero) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 34});
  ASSERT_TRUE(d);
  HWND edit = AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET));
  HWND control = GetParent(edit);
  struct Case {
    long mode;
    int before_timer;  // the edit's width right after the resize, less the full width
  } cases[] = {{0, -1}, {2, 0}};
  for (const Case& c : cases) {
    _variant_t mode(c.mode);
    InvokeByName(d, L"TestColorMode", DISPATCH_PROPERTYPUT, &mode, 1, nullptr);
    // Two sizes in a row make sure that the second is a real change in both rounds, as the control
    // is already 200 wide when the second round begins.
    MoveWindow(control, 0, 0, 180, 24, TRUE);
    MoveWindow(control, 0, 0, 200, 24, TRUE);
    RECT er{};
    GetWindowRect(edit, &er);
    const int right_away = er.right - er.left;
    // Long enough for the deferred layout to run. The difference in widths is then -1 in mode 0,
    // where the first layout was one pixel short, and 0 in mode 2.
    ui::test::Advance(60);
    ui::test::Pump();
    GetWindowRect(edit, &er);
    const int settled = er.right - er.left;
    EXPECT_EQ(right_away - settled, c.before_timer) << c.mode;
  }
  _variant_t back(8L);
  InvokeByName(d, L"TestColorMode", DISPATCH_PROPERTYPUT, &back, 1, nullptr);
  // The field takes the control's own font when its parent gives none: the system message font.
  HFONT f = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  ASSERT_TRUE(f);
  LOGFONTW lf{};
  GetObjectW(f, sizeof lf, &lf);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(ncm.lfMessageFont.lfFaceName));
}

TEST_F(Module, EditSpinTipsShowTheFieldAndButtonTexts) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 34});
  ASSERT_TRUE(d);
  Call(d, L"ShowButton", {_variant_t(1L)});
  Call(d, L"SetButtonTip", {_variant_t(L"Inlet velocity")});
  Call(d, L"SetDepButtonTip", {_variant_t(L"Depends on")});
  HWND edit = AsWindow(Call(d, L"PartWindow", {_variant_t(202L)}, DISPATCH_PROPERTYGET));
  // No tooltip exists before the mouse has been over the control, although the texts have already
  // been set; the move below has to bring them together.
  EXPECT_EQ(AsWindow(Call(d, L"PartTips", {_variant_t(202L)}, DISPATCH_PROPERTYGET)), nullptr);
  Input::Move(Input::At(edit, 10, 5));
  ui::test::Pump();
  // Reads the text stored for a part, whether its tip is showing or not. A tool is identified by
  // the part's parent window together with the part's own handle, so both must be filled in
  // exactly as they were at registration.
  auto tip_text = [&](long id) {
    HWND tips = AsWindow(Call(d, L"PartTips", {_variant_t(id)}, DISPATCH_PROPERTYGET));
    HWND part = AsWindow(Call(d, L"PartWindow", {_variant_t(id)}, DISPATCH_PROPERTYGET));
    if (!tips || !part) return std::wstring(L"<none>");
    wchar_t buf[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = GetParent(part);
    ti.uId = reinterpret_cast<UINT_PTR>(part);
    ti.lpszText = buf;
    SendMessageW(tips, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    return std::wstring(buf);
  };
  struct Case {
    long part;
    const wchar_t* text;
  } cases[] = {{201, L"Depends on"}, {202, L"Inlet velocity"}, {203, L"Inlet velocity"}};
  // SetButtonTip names the text of the field and the spinner, and SetDepButtonTip that of the
  // button. One move over the field was enough to equip all three.
  for (const Case& c : cases) EXPECT_EQ(tip_text(c.part), c.text) << c.part;
  Call(d, L"SetButtonTip", {_variant_t(L"Outlet pressure")});
  // A later text reaches tips that already exist, and the button's own text is not touched by it.
  EXPECT_EQ(tip_text(202), L"Outlet pressure");
  EXPECT_EQ(tip_text(203), L"Outlet pressure");
  EXPECT_EQ(tip_text(201), L"Depends on");
}

TEST_F(Module, EditSpinComboTakesAQuarterAndReachesOverItsListInStyleOne) {
  IDispatch* d = Make(L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1", RECT{10, 10, 210, 34});
  ASSERT_TRUE(d);
  EXPECT_EQ(AsLong(Call(d, L"GetItemCountCombo")), 0) << "no combo yet";
  Call(d, L"ShowCombo", {_variant_t(1L)});
  HWND combo = AsWindow(Call(d, L"PartWindow", {_variant_t(3L)}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(combo);
  struct Case {
    long style;
    int items;
    int height;  // of the combo window
  } cases[] = {{0, 0, 24}, {1, 0, 24 + 100}};
  for (const Case& c : cases) {
    Call(d, L"SetDisplayStyle", {_variant_t(c.style)});
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.right - r.left, 50) << "a quarter of 200";
    // The height given to a drop-list combo is that of the field with its open list.
    EXPECT_EQ(AsLong(Call(d, L"ComboLayoutHeight", {}, DISPATCH_PROPERTYGET)), c.height) << c.style;
  }
  Call(d, L"AddItemCombo", {_variant_t(L"Steady"), _variant_t(L"")});
  Call(d, L"AddItemCombo", {_variant_t(L"Transient"), _variant_t(L"")});
  EXPECT_EQ(AsLong(Call(d, L"GetItemCountCombo")), 2);
  // The two items added above make index 1 valid. The selection can be read back, yet it fires
  // nothing, unlike the same change made by the user.
  Call(d, L"SetCurSelCombo", {_variant_t(1L)});
  EXPECT_EQ(AsLong(Call(d, L"GetCurSelCombo")), 1);
  EXPECT_EQ(EventCount(8), 0) << "a programmatic selection fires nothing";
}

// ---- progress bar, icon combo, palette combo, wheel, list, tree --------------------------------------

TEST_F(Module, ProgressBarAnswersPreviousValues) {
  IDispatch* d = Make(L"WIDGORA5.TEQProgressBarCtrl.1");
  ASSERT_TRUE(d);
  // A step of 0 is refused with -1 and not stored: the next call answers the previous step, and
  // that is still 10.
  EXPECT_EQ(AsLong(Call(d, L"StepSize", {_variant_t(short{0})})), -1);
  EXPECT_EQ(AsLong(Call(d, L"StepSize", {_variant_t(short{5})})), 10);
  EXPECT_EQ(AsLong(Call(d, L"SetPos", {_variant_t(40L)})), 0);
  // Answers the position before the step, 40, and moves on by the 5 set above; the next SetPos
  // then finds 45.
  EXPECT_EQ(AsLong(Call(d, L"StepMake")), 40);
  EXPECT_EQ(AsLong(Call(d, L"SetPos", {_variant_t(0L)})), 45);
}

TEST_F(Module, ProgressBarSitsInADialogThatFollowsTheControlsSize) {
  IDispatch* d = Make(L"WIDGORA5.TEQProgressBarCtrl.1", RECT{10, 10, 310, 40});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  HWND dialog = GetWindow(control, GW_CHILD);
  ASSERT_TRUE(dialog);
  // The bar is a dialog item with id 210 and one level deeper than in the other controls: control,
  // dialog, bar.
  HWND bar = GetDlgItem(dialog, 210);
  ASSERT_TRUE(bar);
  wchar_t cls[64] = {};
  GetClassNameW(bar, cls, 64);
  EXPECT_EQ(std::wstring(cls), L"msctls_progress32");
  struct Case {
    int w, h;
  } cases[] = {{300, 30}, {120, 16}, {400, 50}};
  for (const Case& c : cases) {
    MoveWindow(control, 0, 0, c.w, c.h, TRUE);
    ui::test::Pump();
    // Three levels are compared in each round: the dialog's outer size with the control's client
    // area, and the bar's with the client area of the dialog.
    RECT cr{}, dr{}, br{};
    GetClientRect(control, &cr);
    GetWindowRect(dialog, &dr);
    GetWindowRect(bar, &br);
    EXPECT_EQ(dr.right - dr.left, cr.right) << c.w;
    EXPECT_EQ(dr.bottom - dr.top, cr.bottom) << c.h;
    RECT dc{};
    GetClientRect(dialog, &dc);
    EXPECT_EQ(br.right - br.left, dc.right) << "the bar fills the dialog at " << c.w;
    EXPECT_EQ(br.bottom - br.top, dc.bottom) << c.h;
  }
  // Enter in the dialog ends nothing.
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(AsLong(Call(d, L"SetPos", {_variant_t(50L)})), 0);
  EXPECT_EQ(AsLong(Call(d, L"StepMake")), 50);
  // Read from the bar itself and not through the control: 50 plus one step of 10, the default here
  // as no StepSize was called.
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 60);
}

TEST_F(Module, IconComboItemsAreAsHighAsTheLargestPicture) {
  IDispatch* d = Make(L"TEQICONCOMBOBOX.TEQICONComboBoxCtrl.1", RECT{10, 10, 200, 40});
  ASSERT_TRUE(d);
  const auto small = Folder() / "small.png", big = Folder() / "big.png";
  WritePicture(small, 16, 10, "PNG");
  WritePicture(big, 32, 24, "PNG");
  struct Case {
    std::filesystem::path file;
    long height;
  } cases[] = {{small, 17}, {big, 26}, {small, 26}};
  for (const Case& c : cases) {
    Call(d, L"AddItem", {_variant_t(L"item"), _variant_t(platform::WidePath(c.file).c_str())});
    EXPECT_EQ(AsLong(Call(d, L"ItemHeight", {_variant_t(-1L)}, DISPATCH_PROPERTYGET)), c.height);
    EXPECT_EQ(AsLong(Call(d, L"ItemHeight", {_variant_t(0L)}, DISPATCH_PROPERTYGET)), c.height);
  }
  Call(d, L"SetCurSel", {_variant_t(1L)});
  EXPECT_EQ(AsLong(Call(d, L"GetCurSel")), 1);
}

TEST_F(Module, IconComboBoxKeepsItsPlaceWhenTheControlIsResized) {
  IDispatch* d = Make(L"TEQICONCOMBOBOX.TEQICONComboBoxCtrl.1", RECT{10, 10, 200, 40});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  HWND box = GetDlgItem(control, 1);
  ASSERT_TRUE(box);
  // The box's rectangle in the control's client coordinates.
  const auto place = [&] {
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT before = place();
  MoveWindow(control, 0, 0, 320, 90, TRUE);
  const RECT after = place();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(Module, PaletteComboDrawsTheSchemesBands) {
  IDispatch* d = Make(L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1", RECT{10, 10, 210, 40});
  ASSERT_TRUE(d);
  // The scheme is chosen before the number of bands; both have to be in effect at the redraw
  // below.
  Call(d, L"SetSelectedPaletteIndex", {_variant_t(4L)});
  EXPECT_EQ(AsLong(Call(d, L"GetSelectedPaletteIndex")), 4);
  Call(d, L"SetColorCountInPalette", {_variant_t(4L)});
  HWND combo = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(combo);
  RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Scheme 4 in four bands: blue at the left end, red in the last band before the button.
  const QImage img = gdi::RenderWindow(combo);
  ASSERT_FALSE(img.isNull());
  const QRgb left = img.pixel(8, img.height() / 2);
  EXPECT_EQ(qRed(left), 0);
  EXPECT_EQ(qBlue(left), 255);
  // The last band ends where the drop button begins.
  RECT r{};
  GetClientRect(combo, &r);
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  // Eight pixels to the left of the drop button, whose width is the system's scroll bar width, so
  // the sample falls into the last band and not on the button.
  const QRgb right = img.pixel(r.right - button - 8, img.height() / 2);
  EXPECT_EQ(qRed(right), 255);
  EXPECT_EQ(qBlue(right), 0);
}

// Right after creation: item 0 selected, one item per scheme, four bands; a scheme the list
// does not offer changes nothing.
TEST_F(Module, PaletteComboStartsWithFourBandsAndSchemeNumbers) {
  IDispatch* d = Make(L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1", RECT{10, 10, 210, 40});
  ASSERT_TRUE(d);
  HWND combo = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(combo);
  const auto& schemes = palette::GetOfferedPaletteSchemes();
  ASSERT_GT(schemes.size(), 0u);
  EXPECT_EQ(AsLong(Call(d, L"GetSelectedPaletteIndex")), static_cast<long>(schemes[0]));
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(schemes.size())) << "one item per scheme";
  // The list does not offer 21. The call does not fail, and the selection must still be the first
  // scheme.
  Call(d, L"SetSelectedPaletteIndex", {_variant_t(21L)});
  EXPECT_EQ(AsLong(Call(d, L"GetSelectedPaletteIndex")), static_cast<long>(schemes[0])) << "21 is not offered";
  // Four bands across the selection field: the colour changes three times along it.
  RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const QImage img = gdi::RenderWindow(combo);
  RECT r{};
  GetClientRect(combo, &r);
  const int end = r.right - GetSystemMetrics(SM_CXVSCROLL) - 4;
  // Counts how often the colour changes between neighbours along the middle row. Four bands have
  // three borders. The walk begins at 6 and ends 4 pixels before the button, to keep the frame out
  // of the count.
  int changes = 0;
  for (int x = 6; x + 1 < end; ++x)
    if (img.pixel(x, img.height() / 2) != img.pixel(x + 1, img.height() / 2)) ++changes;
  EXPECT_EQ(changes, 3);
  // Index -1 clears the selection in the box itself; the control then answers 0 for the missing
  // scheme.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(AsLong(Call(d, L"GetSelectedPaletteIndex")), 0) << "nothing selected";
}

// The box is child 15 across the control's width; its selection field fills the control's
// height and its list opens with room for twice its items.
TEST_F(Module, PaletteComboFillsTheControlAndDropsTwiceItsList) {
  IDispatch* d = Make(L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1", RECT{10, 10, 210, 40});
  ASSERT_TRUE(d);
  HWND control = GetWindow(site_, GW_CHILD);
  HWND combo = GetWindow(control, GW_CHILD);
  ASSERT_TRUE(combo);
  EXPECT_EQ(GetDlgCtrlID(combo), 15);
  RECT outer{}, box{};
  GetClientRect(control, &outer);
  GetWindowRect(combo, &box);
  EXPECT_EQ(box.right - box.left, outer.right);
  EXPECT_EQ(box.bottom - box.top, outer.bottom) << "the closed box is the control's height";
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  const LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  // Opens the list so that its real window can be measured. Its handle comes from GetComboBoxInfo,
  // as the list is no child of the box.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  EXPECT_EQ(list.top, box.bottom);
  // An upper limit and not an exact size: twice the items' total height, less the closed box,
  // which is counted in the height given to such a combo.
  EXPECT_LE(list.bottom - list.top, static_cast<int>(2 * count * item) - (box.bottom - box.top));
  EXPECT_GT(list.bottom - list.top, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(Module, ThumbWheelDragSignals) {
  IDispatch* d = Make(L"THUMBWHEEL.TeqThumbwheelCtrl.1", RECT{10, 10, 210, 40});
  ASSERT_TRUE(d);
  HWND wheel = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(wheel);
  // 20 pixels to the right in two moves. The exact number of change events is left open here, but
  // the completion must be reported once.
  Input::Drag({Input::At(wheel, 100, 10), Input::At(wheel, 110, 10), Input::At(wheel, 120, 10)});
  EXPECT_GE(EventCount(1), 1);
  EXPECT_EQ(EventCount(2), 1);
  EXPECT_NE(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), 0);
}

TEST_F(Module, ThumbWheelStepsEveryThreePixelsAndKeepsItsPhase) {
  IDispatch* d = Make(L"THUMBWHEEL.TeqThumbwheelCtrl.1", RECT{10, 10, 210, 32});
  ASSERT_TRUE(d);
  HWND wheel = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(wheel);
  struct Case {
    std::vector<int> xs;  // the drag's points from x = 100
    long position;        // after the drag
    int changes;          // OnChange events of the drag
    int completed;        // OnTrackingCompleted events of the drag
    long frame;           // frame shown after the drag
  } cases[] = {
      {{101, 102}, 0, 0, 0, 2},         // within the five pixels of position 0
      {{103, 106, 110}, 4, 3, 1, 0},    // from phase 2: 5, 8 and 12 pixels are positions 1, 2, 4
      {{95}, 2, 1, 1, 1},               // back 5 pixels from 12: 7 -> position 2, frame 1
      {{100}, 2, 0, 0, 1},              // a press without travel
  };
  for (const Case& c : cases) {
    const int changes = EventCount(1), completed = EventCount(2);
    std::vector<POINT> path{Input::At(wheel, 100, 10)};
    for (int x : c.xs) path.push_back(Input::At(wheel, x, 10));
    Input::Drag(path);
    RedrawWindow(wheel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Position and event counts are checked together: a drag that changes no position, like the
    // first and the last, must fire neither a change nor a completion.
    EXPECT_EQ(AsLong(Call(d, L"Position", {}, DISPATCH_PROPERTYGET)), c.position) << c.xs.back();
    EXPECT_EQ(EventCount(2) - completed, c.completed) << c.xs.back();
    EXPECT_EQ(AsLong(Call(d, L"DrawnFrame", {}, DISPATCH_PROPERTYGET)), c.frame) << c.xs.back();
    EXPECT_EQ(EventCount(1) - changes, c.changes) << c.xs.back();
  }
  // The grey strip of the default colour mode: a grey wheel, darker at its rounded ends.
  const QImage img = gdi::RenderWindow(wheel);
  ASSERT_FALSE(img.isNull());
  const QRgb mid = img.pixel(img.width() / 2 + 1, img.height() / 2);
  EXPECT_EQ(qRed(mid), qGreen(mid));
  EXPECT_EQ(qGreen(mid), qBlue(mid));
  EXPECT_GT(qRed(mid), qRed(img.pixel(2, img.height() / 2)));
}

TEST_F(Module, ListAndTreeHoldTheirItems) {
  IDispatch* list = Make(L"WIDGORA.TEQListBoxCtrl.1");
  ASSERT_TRUE(list);
  EXPECT_EQ(AsLong(Call(list, L"AddString", {_variant_t(L"one")})), 0);
  EXPECT_EQ(AsLong(Call(list, L"AddString", {_variant_t(L"two")})), 1);
  EXPECT_EQ(AsText(Call(list, L"GetText", {_variant_t(1L)})), L"two");
  // An index behind the last item answers an empty text without an error from the call.
  EXPECT_EQ(AsText(Call(list, L"GetText", {_variant_t(5L)})), L"");
  EXPECT_EQ(AsLong(Call(list, L"GetCount")), 2);
  SetFocus(GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD));
  Input::Key(VK_DOWN);
  // -602 is the standard DISPID for a key press, DISPID_KEYDOWN.
  EXPECT_EQ(EventCount(-602), 1) << "the list's keys reach the host";
  IDispatch* tree = Make(L"WIDGORA.TEQTreeCtrlCtrl.1", RECT{10, 120, 310, 300});
  ASSERT_TRUE(tree);
  _variant_t root = Call(tree, L"InsertItem", {_variant_t(L"root"), _variant_t(), _variant_t()});
  // The root's handle goes in as the parent, and that makes ItemHasChildren answer true below.
  Call(tree, L"InsertItem", {_variant_t(L"leaf"), root, _variant_t()});
  EXPECT_NE(AsLong(Call(tree, L"ItemHasChildren", {root})), 0);
  const int before = EventCount(1);  // the list's OnSetFocus shares the number
  Call(tree, L"SelectItem", {root});
  EXPECT_EQ(EventCount(1) - before, 1) << "OnSelchanged also for a programmatic selection";
}

TEST_F(Module, ListBoxMenuOffersDeletionsInTheHostsWords) {
  IDispatch* d = Make(L"WIDGORA.TEQListBoxCtrl.1");
  ASSERT_TRUE(d);
  HWND list = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(list);
  RECT lr{};
  GetWindowRect(list, &lr);
  const POINT at{lr.left + 30, lr.top + 5};
  struct Case {
    int items;
    long selected;  // -1: none
    const wchar_t* del;
    const wchar_t* del_all;
    bool enabled;
    // The command ids in the menu's order. Delete all comes first, and Delete is added only with a
    // selection. No menu at all opens for an empty list, for an empty Delete text or for a
    // disabled list.
    std::vector<UINT> menu;  // empty: no menu opens
  } cases[] = {
      {2, -1, L"Delete", L"Delete all", true, {227}},
      {2, 1, L"Delete", L"Delete all", true, {227, 226}},
      {0, -1, L"Delete", L"Delete all", true, {}},
      {2, 0, L"", L"Delete all", true, {}},
      {2, 0, L"Delete", L"Delete all", false, {}},
  };
  for (const Case& c : cases) {
    // Empties the list in each round, so that the item count and the selection are those of the
    // case.
    Call(d, L"ResetContent");
    for (int i = 0; i < c.items; ++i) Call(d, L"AddString", {_variant_t(L"item")});
    Call(d, L"PutCurrentSelection", {_variant_t(c.selected)});
    Call(d, L"InitRMBMenu", {_variant_t(c.del), _variant_t(c.del_all)});
    EnableWindow(list, c.enabled);
    // The expectation is set only where a menu should open, and it picks the last command: 227 in
    // the first case and 226 in the second, which gives one event of each kind.
    if (!c.menu.empty()) ui::test::Modal().ExpectMenu().Choose(c.menu.back());
    Input::RightClick(at);
    ui::test::Pump();
    // Taken before VerifyAndReset, which clears what was recorded.
    const auto records = ui::test::Modal().Records();
    ui::test::Modal().VerifyAndReset();
    if (c.menu.empty()) {
      EXPECT_TRUE(records.empty()) << c.items << " " << c.enabled;
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    std::vector<UINT> ids;
    for (const auto& item : records[0].items) ids.push_back(item.id);
    EXPECT_EQ(ids, c.menu) << c.selected;
    EXPECT_EQ(records[0].items.front().text, L"Delete all");
  }
  EnableWindow(list, TRUE);
  EXPECT_EQ(EventCount(4), 1) << "OnDelete for command 226";
  EXPECT_EQ(EventCount(5), 1) << "OnDeleteAll for command 227";
  // Both commands were chosen, and the two items of the last round are still there: the events are
  // a request to the host, which has to do the deleting.
  EXPECT_EQ(AsLong(Call(d, L"GetCount")), 2) << "the list deletes nothing itself";
}

TEST_F(Module, ListBoxKeysHelpTipAndColours) {
  IDispatch* d = Make(L"WIDGORA.TEQListBoxCtrl.1");
  ASSERT_TRUE(d);
  HWND list = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  for (const wchar_t* t : {L"a", L"b", L"c"}) Call(d, L"AddString", {_variant_t(t)});
  Call(d, L"PutCurrentSelection", {_variant_t(0L)});
  SetFocus(list);
  Input::Key(VK_DOWN);
  EXPECT_EQ(AsLong(Call(d, L"GetCurrentSelection")), 0) << "arrow keys do not move the selection";
  EXPECT_EQ(EventCount(-602), 1);
  // Help asked in the list goes up to the control, which reports it and lets it go on.
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  SendMessageW(list, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(EventCount(2), 1) << "OnHelp";
  // The tooltip is made by the first mouse move, with the text set before or after.
  EXPECT_EQ(AsWindow(Call(d, L"TipWindow", {}, DISPATCH_PROPERTYGET)), nullptr);
  // Set while no tooltip exists yet, so the control has to keep the text until the first mouse
  // move makes one. The second text is set later, with the tooltip in place.
  Call(d, L"SetTip", {_variant_t(L"pick one")});
  Input::Move(Input::At(list, 20, 20));
  ui::test::Pump();
  HWND tip = AsWindow(Call(d, L"TipWindow", {}, DISPATCH_PROPERTYGET));
  ASSERT_TRUE(tip);
  auto tip_text = [&] {
    wchar_t buf[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = list;
    ti.uId = reinterpret_cast<UINT_PTR>(list);
    ti.lpszText = buf;
    SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    return std::wstring(buf);
  };
  EXPECT_EQ(tip_text(), L"pick one");
  Call(d, L"SetTip", {_variant_t(L"another")});
  EXPECT_EQ(tip_text(), L"another");
  // Back colour while enabled, button face while disabled, whatever BackColor holds.
  _variant_t red(static_cast<long>(RGB(255, 0, 0)));
  ASSERT_EQ(InvokeByName(d, L"BackColor", DISPATCH_PROPERTYPUT, &red, 1, nullptr), S_OK);
  struct Case {
    bool enabled;
    COLORREF expect;
  } cases[] = {{true, RGB(255, 0, 0)}, {false, GetSysColor(COLOR_BTNFACE)}};
  for (const Case& c : cases) {
    _variant_t on(c.enabled);
    // Goes through the control's Enabled property and not through the list window, since the
    // control chooses the colour.
    InvokeByName(d, L"Enabled", DISPATCH_PROPERTYPUT, &on, 1, nullptr);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QImage img = gdi::RenderWindow(list);
    ASSERT_FALSE(img.isNull());
    const QRgb px = img.pixel(img.width() / 2, img.height() - 8);  // below the items
    EXPECT_EQ(RGB(qRed(px), qGreen(px), qBlue(px)), c.expect) << c.enabled;
  }
}

TEST_F(Module, TreeSetItemStateChangesOnlyTheMaskedBits) {
  IDispatch* tree = Make(L"WIDGORA.TEQTreeCtrlCtrl.1", RECT{10, 120, 310, 300});
  ASSERT_TRUE(tree);
  _variant_t item = Call(tree, L"InsertItem", {_variant_t(L"item"), _variant_t(), _variant_t()});
  // Looks for the tree view by its class, and takes the first child if there is none by that name,
  // so that the test does not depend on the order of the control's children.
  HWND view = FindWindowExW(GetWindow(site_, GW_CHILD), nullptr, WC_TREEVIEWW, nullptr);
  if (!view) view = GetWindow(GetWindow(site_, GW_CHILD), GW_CHILD);
  ASSERT_TRUE(view);
  // InsertItem answers the item's handle as a 64-bit number, which the window messages below take
  // as it is.
  const auto handle = reinterpret_cast<LPARAM>(static_cast<std::intptr_t>(item.llVal));
  struct Case {
    long state, mask;
    UINT expect;  // bold and cut bits after the call
  };
  // The cases build on one item: bold is set, then a cut bit outside the mask changes nothing,
  // then it is added under its mask, and at last bold is cleared while cut stays.
  const Case cases[] = {
      {static_cast<long>(TVIS_BOLD), static_cast<long>(TVIS_BOLD), TVIS_BOLD},
      {static_cast<long>(TVIS_CUT), 0, TVIS_BOLD},  // nothing under the mask: unchanged
      {static_cast<long>(TVIS_CUT), static_cast<long>(TVIS_CUT), TVIS_BOLD | TVIS_CUT},
      {0, static_cast<long>(TVIS_BOLD), TVIS_CUT},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(AsLong(Call(tree, L"SetItemState", {item, _variant_t(c.state), _variant_t(c.mask)})) != 0);
    EXPECT_EQ(static_cast<UINT>(SendMessageW(view, TVM_GETITEMSTATE, handle, TVIS_BOLD | TVIS_CUT)), c.expect)
        << c.state << "/" << c.mask;
  }
  // The item keeps its text.
  wchar_t buf[16] = {};
  // A state change that wrote more than the state could have wiped the text, so it is read back
  // straight from the tree window.
  TVITEMW it{};
  it.mask = TVIF_TEXT;
  it.hItem = reinterpret_cast<HTREEITEM>(handle);
  it.pszText = buf;
  it.cchTextMax = 16;
  SendMessageW(view, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(std::wstring(buf), L"item");
  _variant_t none;
  none.vt = VT_I8;
  // A zero handle names no item. The call must answer 0 and not apply the state to some other
  // item.
  none.llVal = 0;
  EXPECT_EQ(AsLong(Call(tree, L"SetItemState", {none, _variant_t(0L), _variant_t(0L)})), 0) << "no item";
  // Help asked in the tree reaches the host as OnHelp.
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  SendMessageW(view, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(EventCount(2), 1);
}

}  // namespace
