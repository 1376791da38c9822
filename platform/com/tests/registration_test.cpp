// Registration of the trivial control into the test's own classes root: the exact keys, the
// self-registration step order, exact unregistration, creation by ProgID, the registrar's
// refusals and type information that needs a registered library.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/tests/test_support.h"
#include "platform/com/tests/trivial_control.h"
#include "platform/com/typelib.h"

namespace comtest {
namespace {

using ::testing::ElementsAreArray;

// Adds two helpers to ComTest. Dump makes a listing of the classes root comparable across
// machines, and SetText plants entries through the plain registry API, so that a test can tell
// what registration wrote from what was there before.
class Registration : public ComTest {
 protected:
  // The dump with the module's path shown as %MODULE%.
  static std::vector<std::string> Dump() {
    // The module's path depends on where the library was built, so the expected lists could not
    // spell it out.
    const std::string module = platform::ToUtf8(ControlModule());
    auto lines = DumpClasses();
    // A line can hold the path more than once, so each search starts again from the front until
    // nothing is found. This ends only if the path is not empty, since an empty one would match at
    // position 0 forever.
    for (auto& l : lines)
      for (std::size_t at; (at = l.find(module)) != std::string::npos;)
        l.replace(at, module.size(), "%MODULE%");
    return lines;
  }
  // Creates the key below the test's classes root, or opens it if it exists, and sets one string
  // value. An empty name means the key's default value. The assertion returns from this helper
  // only; the calling test carries on after a failure here.
  static void SetText(const std::wstring& key, const wchar_t* name, const wchar_t* text) {
    HKEY k;
    const auto root = platform::com::GetClassesRoot();
    ASSERT_EQ(RegCreateKeyExW(root.hive, (root.path + L"\\" + key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: "kept" gives (4 + 1) * 2 = 10. Without the
    // + 1 the stored string would lack its end.
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((std::wcslen(text) + 1) * 2));
    RegCloseKey(k);
  }
};

// Compares the whole dump and not single keys, so an extra key, a missing one or a changed value
// count fails as well.
TEST_F(Registration, WritesExactlyTheClassKeys) {
  ASSERT_EQ(RegisterControl(), S_OK);
  // The order matters, because ElementsAreArray compares position by position. The first entry is
  // the root itself with an empty path; keys that only hold other keys show 0 values. Long entries
  // are two adjacent literals joined by the compiler, so a comma belongs only after the second
  // half.
  const std::vector<std::string> expected = {
      " (0 values)",
      "AppID (0 values)",
      "AppID\\{6E0A4C35-52B7-4F0D-9A61-3C2711D48E05} [@=Trivial] (1 values)",
      "CLSID (0 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05} [@=Trivial Control] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\Control (0 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\InprocServer32 [@=%MODULE%] [ThreadingModel=Apartment] "
      "(2 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\MiscStatus [@=0] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\MiscStatus\\1 [@=131473] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\ProgID [@=TarnwellTest.Trivial.1] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\Programmable (0 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\ToolboxBitmap32 [@=%MODULE%, 1] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\TypeLib [@={6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}] "
      "(1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\Version [@=1.0] (1 values)",
      "CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}\\VersionIndependentProgID [@=TarnwellTest.Trivial] (1 "
      "values)",
      "CLSID\\{6E0A4C32-52B7-4F0D-9A61-3C2711D48E05} [@=Trivial helper] (1 values)",
      "CLSID\\{6E0A4C32-52B7-4F0D-9A61-3C2711D48E05}\\InprocServer32 [@=%MODULE%] [ThreadingModel=Both] (2 "
      "values)",
      "CLSID\\{6E0A4C32-52B7-4F0D-9A61-3C2711D48E05}\\ProgID [@=TarnwellTest.Helper.1] (1 values)",
      "Interface (0 values)",
      "Interface\\{6E0A4C33-52B7-4F0D-9A61-3C2711D48E05} [@=ITrivial] (1 values)",
      "Interface\\{6E0A4C33-52B7-4F0D-9A61-3C2711D48E05}\\TypeLib [@={6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}] "
      "[Version=1.0] (2 values)",
      "Interface\\{6E0A4C34-52B7-4F0D-9A61-3C2711D48E05} [@=_TrivialEvents] (1 values)",
      "Interface\\{6E0A4C34-52B7-4F0D-9A61-3C2711D48E05}\\TypeLib [@={6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}] "
      "[Version=1.0] (2 values)",
      "TarnwellTest.Helper.1 [@=Trivial helper] (1 values)",
      "TarnwellTest.Helper.1\\CLSID [@={6E0A4C32-52B7-4F0D-9A61-3C2711D48E05}] (1 values)",
      "TarnwellTest.Trivial [@=Trivial Control] (1 values)",
      "TarnwellTest.Trivial\\CLSID [@={6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}] (1 values)",
      "TarnwellTest.Trivial\\CurVer [@=TarnwellTest.Trivial.1] (1 values)",
      "TarnwellTest.Trivial.1 [@=Trivial Control] (1 values)",
      "TarnwellTest.Trivial.1\\CLSID [@={6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}] (1 values)",
      "TypeLib (0 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05} (0 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}\\1.0 [@=TrivialLib] (1 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}\\1.0\\0 (0 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}\\1.0\\0\\win64 [@=%MODULE%] (1 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}\\1.0\\FLAGS [@=0] (1 values)",
      "TypeLib\\{6E0A4C30-52B7-4F0D-9A61-3C2711D48E05}\\1.0\\HELPDIR [@=] (1 values)",
  };
  EXPECT_THAT(Dump(), ElementsAreArray(expected));
  // Registering again changes nothing.
  ASSERT_EQ(RegisterControl(), S_OK);
  EXPECT_THAT(Dump(), ElementsAreArray(expected));
}

// Puts foreign entries in place, takes a dump, then registers and unregisters. The two dumps match
// only if unregistration removes its own values and keys and leaves a shared key standing when
// something else still lives in it.
TEST_F(Registration, UnregistrationRemovesExactlyWhatItWrote) {
  // Things registration did not write, some inside keys it writes to.
  SetText(L"CLSID\\{11111111-2222-3333-4444-555555555555}", L"", L"Another class");
  // A foreign subkey inside the control's own ProgID key: the key must survive for the sake of
  // Extra, yet lose its default value, CLSID and CurVer.
  SetText(L"TarnwellTest.Trivial\\Extra", L"", L"kept");
  // AppID is a key that registration creates without values of its own, so this foreign value is
  // the only reason for it to stay.
  SetText(L"AppID", L"Note", L"kept too");
  const auto before = Dump();
  ASSERT_EQ(RegisterControl(), S_OK);
  // Without this check a registration that did nothing would pass the comparison below.
  EXPECT_NE(Dump(), before);
  ASSERT_EQ(UnregisterControl(), S_OK);
  EXPECT_THAT(Dump(), ElementsAreArray(before));
}

TEST_F(Registration, UnregisterStopsWhenTheTypeLibraryIsNotRegistered) {
  // The key carries the control's own ProgID, so an unregistration that went on past the failure
  // would be likely to touch it and change the dump.
  SetText(L"TarnwellTest.Trivial.1", L"", L"left by someone");
  const auto before = Dump();
  EXPECT_EQ(UnregisterControl(), SELFREG_E_TYPELIB);
  EXPECT_THAT(Dump(), ElementsAreArray(before));
}

// Runs the register and unregister sequences with callbacks that only record their call, one of
// which can be told to fail. That checks the order, the point where a sequence stops, the result
// code and the thread locale without touching the registry.
TEST_F(Registration, SelfRegistrationStepOrder) {
  struct Case {
    const char* name;
    bool unregister;
    const char* failing;  // the step that fails, or null
    HRESULT expect;
    // The steps that ran, joined by spaces. Script and object map carry + when called to register
    // and - when called to unregister.
    const char* order;
  };
  // Registering goes on after a failed type library or factories step and still returns S_OK,
  // while a script or object map failure ends it with that step's own code. Unregistering stops at
  // the first failure, turns the first two into SELFREG codes, and takes the object map before the
  // script, the reverse of registering.
  const Case cases[] = {
      {"register", false, nullptr, S_OK, "typelib factories script+ objmap+"},
      {"register, type library fails", false, "typelib", S_OK, "typelib factories script+ objmap+"},
      {"register, factories fail", false, "factories", S_OK, "typelib factories script+ objmap+"},
      {"register, script fails", false, "script", E_ACCESSDENIED, "typelib factories script+"},
      {"register, object map fails", false, "objmap", E_ACCESSDENIED, "typelib factories script+ objmap+"},
      {"unregister", true, nullptr, S_OK, "typelib factories objmap- script-"},
      {"unregister, type library fails", true, "typelib", SELFREG_E_TYPELIB, "typelib"},
      {"unregister, factories fail", true, "factories", SELFREG_E_CLASS, "typelib factories"},
      {"unregister, object map fails", true, "objmap", E_ACCESSDENIED, "typelib factories objmap-"},
      {"unregister, script fails", true, "script", E_ACCESSDENIED, "typelib factories objmap- script-"},
  };
  for (const auto& c : cases) {
    std::string order;
    std::vector<LCID> locales;
    // Logs the step before deciding its result, so a failing step appears in the order too. The
    // failure is matched on the bare name: "script" fails for both script+ and script-.
    auto step = [&](const char* name, const char* mark = "") {
      if (!order.empty()) order += ' ';
      order += std::string(name) + mark;
      // The locale has to be read during the call, since it is put back before the sequence
      // returns.
      locales.push_back(GetThreadLocale());
      return c.failing && std::string(c.failing) == name ? E_ACCESSDENIED : S_OK;
    };
    platform::com::SelfRegistration s;
    s.register_type_library = [&] { return step("typelib"); };
    s.unregister_type_library = [&] { return step("typelib"); };
    s.register_factories = [&] { return step("factories"); };
    s.unregister_factories = [&] { return step("factories"); };
    s.script = [&](bool reg) { return step("script", reg ? "+" : "-"); };
    s.object_map = [&](bool reg) { return step("objmap", reg ? "+" : "-"); };
    // A locale other than LOCALE_SYSTEM_DEFAULT, so that both the switch for the later steps and
    // the return to the old value can be seen.
    SetThreadLocale(0x0407);
    const HRESULT hr =
        c.unregister ? platform::com::RunUnregisterServer(s) : platform::com::RunRegisterServer(s);
    EXPECT_EQ(hr, c.expect) << c.name;
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(GetThreadLocale(), 0x0407u) << c.name << ": the locale comes back";
    // The scripts and the object map run under the system locale; the first two steps do not.
    for (std::size_t i = 0; i < locales.size(); ++i)
      EXPECT_EQ(locales[i], i < 2 ? 0x0407u : LOCALE_SYSTEM_DEFAULT) << c.name << " step " << i;
  }
  // The thread locale outlives this test, so it is reset for whatever runs next on the same
  // thread.
  SetThreadLocale(LOCALE_USER_DEFAULT);
}

// Follows the control through its life: unknown before registration, found by name, created, asked
// for type information, its library held and let go, and finally used without its type library.
TEST_F(Registration, CreatedByProgIdFromItsLibrary) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"TarnwellTest.Trivial.1", &clsid), CO_E_CLASSSTRING) << "not registered yet";
  // clsid only lends its storage for the out pointer here. The call is expected to fail, and clsid
  // is cleared before it is compared with anything.
  EXPECT_EQ(
      CoCreateInstance(kTrivialClsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&clsid)),
      REGDB_E_CLASSNOTREG);
  ASSERT_EQ(RegisterControl(), S_OK);
  // Three accepted spellings: the versioned ProgID, the version-independent one in lower case,
  // since registry key names ignore case, and the class id in braces.
  for (const wchar_t* id :
       {L"TarnwellTest.Trivial.1", L"tarnwelltest.trivial", L"{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}"}) {
    // Cleared each time round, so that the id found for the previous spelling cannot make this one
    // pass.
    clsid = CLSID{};
    EXPECT_EQ(CLSIDFromProgID(id, &clsid), S_OK) << platform::ToUtf8(id);
    EXPECT_EQ(clsid, kTrivialClsid) << platform::ToUtf8(id);
  }
  // Whichever spelling was used for the lookup, the way back gives the versioned ProgID. The
  // string is allocated for the caller, who frees it with CoTaskMemFree.
  LPOLESTR prog = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kTrivialClsid, &prog), S_OK);
  EXPECT_STREQ(prog, L"TarnwellTest.Trivial.1");
  CoTaskMemFree(prog);
  EXPECT_EQ(CLSIDFromProgID(L"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  // After registration a key with exactly this path exists, so a lookup that merely appended the
  // text to the root would get further than it should.
  EXPECT_EQ(CLSIDFromProgID(L"CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}", &clsid), CO_E_CLASSSTRING);

  {
    IDispatchPtr control;
    ASSERT_EQ(control.CreateInstance(L"TarnwellTest.Trivial"), S_OK);
    _variant_t caption;
    ASSERT_EQ(platform::com::InvokeByName(control, L"caption", DISPATCH_PROPERTYGET, nullptr, 0, &caption),
              S_OK);
    EXPECT_EQ(static_cast<_bstr_t>(caption).str(), L"Trivial");
    // Type information is there once the library is registered.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, 0, &info), S_OK);
    // GetNames gives the member's own name first and its parameters after it. There is room for
    // three, and a count of 2 shows that Bump has the single parameter "by". The caller owns the
    // strings returned.
    BSTR names[3] = {};
    UINT count = 0;
    ASSERT_EQ(info->GetNames(kDispBump, names, 3, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], L"Bump");
    EXPECT_STREQ(names[1], L"by");
    for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
    info->Release();
    // A locked server does not unload.
    IClassFactory* f = nullptr;
    // The helper class comes from the same module, so its factory can hold the library after the
    // control is gone.
    ASSERT_EQ(CoGetClassObject(kHelperClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&f)),
              S_OK);
    // Locked before the control is released, so that the module is in use without a break and the
    // S_FALSE below is due to the factory and its lock, not to the control.
    f->LockServer(TRUE);
    control = nullptr;
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, which proves that
    // creating the control loaded this very file. The handle also keeps the code mapped while
    // can_unload is called, up to dlclose.
    void* module = dlopen(COM_TEST_CONTROL_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto can_unload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(can_unload, nullptr);
    EXPECT_EQ(can_unload(), S_FALSE);
    f->LockServer(FALSE);
    f->Release();
    // S_OK requires the lock, the factory, the control and the type information to have been given
    // back; one leaked reference that the module counts would keep it at S_FALSE.
    EXPECT_EQ(can_unload(), S_OK);
    dlclose(module);
  }
  // Type information fails once the library is no longer registered.
  ASSERT_EQ(UnRegisterTypeLib(kLibid, 1, 0, 0, SYS_WIN64), S_OK);
  // Only the type library was unregistered. The class keys are still there, so creation works and
  // just GetTypeInfo fails.
  IDispatchPtr again;
  ASSERT_EQ(again.CreateInstance(kTrivialClsid), S_OK);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(again->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(UnRegisterTypeLib(kLibid, 1, 0, 0, SYS_WIN64), TYPE_E_LIBNOTREGISTERED);
}

// A refused script must leave no trace, so each case checks the error code, the message and an
// empty classes root.
TEST_F(Registration, RegistrarRefusesScriptsOutsideTheRootOrMalformed) {
  // In order: two foreign roots, an unclosed string, an unknown type letter, a number above the
  // 32-bit limit of 4294967295, an unknown replacement, a backslash in a key name, a missing
  // closing brace, and a good block followed by a foreign root. The last shows that the whole
  // script is checked before anything is written.
  const wchar_t* bad[] = {
      L"HKLM { Software { X = s 'y' } }",
      L"HKEY_CURRENT_USER { Software { X = s 'y' } }",
      L"HKCR { Key = s 'unclosed }",
      L"HKCR { Key = q 'bad type' }",
      L"HKCR { Key { val V = d '99999999999' } }",
      L"HKCR { Key = s '%UNKNOWN%' }",
      L"HKCR { 'a\\b' = s 'nested name' }",
      L"HKCR { Key { Sub = s 'x' }",
      L"HKCR { Key = s 'fine' } HKLM { Other = s 'refused as a whole' }",
  };
  for (const wchar_t* script : bad) {
    // A new registrar for each script, so that an error text left from the previous one cannot
    // satisfy the check.
    platform::com::Registrar r;
    r.AddReplacement(L"MODULE", L"/opt/Tarnwell/bin/libX.so");
    EXPECT_EQ(r.StringRegister(script), DISP_E_EXCEPTION) << platform::ToUtf8(script);
    EXPECT_FALSE(r.error().empty());
    // An empty dump is stricter than a bare root, which would still give the one line " (0
    // values)".
    EXPECT_TRUE(DumpClasses().empty()) << platform::ToUtf8(script) << ": nothing written";
  }
  // A ProgID is one key name: one that would reach into another key is refused.
  platform::com::ClassRegistration sneaky;
  sneaky.clsid = kHelperClsid;
  sneaky.type_name = L"x";
  sneaky.prog_id = L"CLSID\\{6E0A4C31-52B7-4F0D-9A61-3C2711D48E05}";
  EXPECT_EQ(platform::com::RegisterClassKeys(sneaky), E_INVALIDARG);
  EXPECT_TRUE(DumpClasses().empty());
  // A replacement holding quotes and braces stays one value.
  platform::com::Registrar r;
  // If the text were pasted into the script before parsing, the quote would end the string after
  // "/opt/it" and the braces would open a block.
  r.AddReplacement(L"MODULE", L"/opt/it's {odd}/lib.so");
  // K gets both a default string and a named number N, which also shows that d accepts
  // hexadecimal.
  ASSERT_EQ(r.StringRegister(L"HKCR { K = s '%MODULE%' { val N = d '0x10' } }"), S_OK);
  std::wstring v;
  ASSERT_TRUE(platform::com::ReadClassesString(L"K", L"", &v));
  EXPECT_EQ(v, L"/opt/it's {odd}/lib.so");
  ASSERT_EQ(r.StringUnregister(L"HKCR { K = s '%MODULE%' { val N = d '0x10' } }"), S_OK);
  // Unregistering with the same script takes K away. The root itself was created by the write and
  // remains, hence one line and not none.
  EXPECT_EQ(DumpClasses(), std::vector<std::string>{" (0 values)"});
}

}  // namespace
}  // namespace comtest
