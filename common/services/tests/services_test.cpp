// The panels' shared services as tables: search lists of the module loader and its refusal of
// folders others may write, help and placeholders, settings and both results-font forms, DPI
// cases, tab-separated parsing, the property-tree helpers, the scope guard and the command states.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "common/services/help_strings.h"
#include "common/services/module_loader.h"
#include "common/services/panel_helpers.h"
#include "common/services/product_identity.h"
#include "common/services/product_settings.h"
#include "common/services/shared_constants.h"
#include "common/services/text_helpers.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;
using namespace services;

namespace {

// Captures message boxes for the life of the object.
struct CapturedBoxes {
  std::vector<platform::MessageBoxRequest> seen;
  platform::MessageBoxSink previous;
  CapturedBoxes() {
    // The sink holds this object's address, so the object must stay where it was made until the
    // destructor puts the previous sink back. Nested captures then unwind in reverse order.
    previous = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      seen.push_back(r);
      return IDOK;
    });
  }
  ~CapturedBoxes() { platform::SetMessageBoxSink(previous); }
};

// A folder of its own under the system's temporary folder, removed afterwards.
struct ScratchFolder {
  fs::path path;
  explicit ScratchFolder(const char* tag) {
    // The process id keeps test programs running side by side apart. Two folders alive in one
    // process need different tags, or the second constructor would empty the first one's folder.
    path = fs::temp_directory_path() / ("services-" + std::string(tag) + "-" + std::to_string(::getpid()));
    // A crashed earlier run with the same process id may have left files here.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    // A test may have changed the folder's permissions, so the owner gets full rights back before
    // the removal. The error-code forms report failures without throwing, which matters in a
    // destructor.
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
};

// Sets an environment variable for the life of the object, or removes it when the value is null,
// and then restores what was there before.
struct EnvVar {
  std::string name;
  // Empty means the variable did not exist, which differs from existing with an empty text: the
  // destructor unsets it in the first case and sets it again in the second.
  std::optional<std::string> old;
  EnvVar(const char* n, const char* value) : name(n) {
    // The old text is copied before the variable changes, because the pointer from getenv may not
    // outlast a setenv or unsetenv.
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      ::setenv(n, value, 1);
    else
      ::unsetenv(n);
  }
  ~EnvVar() {
    if (old)
      ::setenv(name.c_str(), old->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

// A registry of the test's own: a fresh store folder for the life of the object.
struct OwnRegistry {
  // The folder must be declared before the variable: the variable's value is read from the
  // folder's path. Destruction runs the other way round, so the variable is restored before the
  // folder disappears.
  ScratchFolder folder;
  EnvVar dir;
  explicit OwnRegistry(const char* tag) : folder(tag), dir("TARNWELL_REGISTRY_DIR", folder.path.c_str()) {}
};

}  // namespace

TEST(ModuleLoader, JoinAndStripTables) {
  struct Join {
    const wchar_t *a, *b, *want;
  };
  // Exactly one separator ends up between the parts: a backslash already there is kept, otherwise
  // a slash is added. An empty part adds no separator, and a trailing slash on the second part
  // survives.
  for (const Join& c : {Join{L"dir\\", L"\\x.dll", L"dir\\x.dll"}, Join{L"dir", L"x.dll", L"dir/x.dll"},
                        Join{L"dir/", L"x.dll", L"dir/x.dll"}, Join{L"", L"x.dll", L"x.dll"},
                        Join{L"dir", L"", L"dir"}, Join{L"/opt/P/bin", L"/bin/", L"/opt/P/bin/bin/"}})
    EXPECT_EQ(JoinPath(c.a, c.b), c.want) << platform::ToUtf8(c.a) << " + " << platform::ToUtf8(c.b);
  struct Strip {
    const wchar_t* path;
    int n;
    const wchar_t* want;
  };
  // A trailing slash is not a component of its own, so one step up from /opt/P/bin/ is /opt/P.
  // Four steps drop bin, code, win_b64 and x. A path with too few components comes back unchanged,
  // as a/b does for three.
  for (const Strip& c :
       {Strip{L"/opt/P/bin/m.so", 1, L"/opt/P/bin"}, Strip{L"/opt/P/bin/", 1, L"/opt/P"},
        Strip{L"/w/out/x/win_b64/code/bin", 4, L"/w/out"}, Strip{L"a/b", 3, L"a/b"}, Strip{L"/a", 1, L"/a"}})
    EXPECT_EQ(StripPathComponents(c.path, c.n), c.want) << platform::ToUtf8(c.path);
}

TEST(ModuleLoader, SearchListTable) {
  using L = std::vector<std::wstring>;
  struct Case {
    const char* what;
    LibrarySearchInputs in;
    L want;
  };
  // The inputs are the module's folder, the anchor folder and the text of the path variable. Each
  // wanted list opens with an empty entry, followed by the module's folder. In the build-tree
  // case, four components are stripped from /w/out/x/win_b64/code/bin, leaving /w/out, to which
  // /bin/ is joined. In the duplicates case the anchor differs from the module's folder only in
  // case, so it adds nothing, and /X yields to the earlier /x.
  const Case cases[] = {
      {"variable pieces after the anchor",
       {L"/opt/P/lib", L"/opt/P/anchor", L";a;;b;"},
       L{L"", L"/opt/P/lib", L"/opt/P/anchor", L"a", L"b"}},
      {"module below a bin folder", {L"/P/bin/plug", L"", L""}, L{L"", L"/P/bin/plug", L"/P/bin/"}},
      {"module directly in bin", {L"/P/bin", L"", L""}, L{L"", L"/P/bin"}},
      {"duplicates by case tried once, first place",
       {L"/opt/P/lib", L"/OPT/p/LIB", L"/x;/X;/opt/p/lib"},
       L{L"", L"/opt/P/lib", L"/x"}},
      {"installed code folder gets its common twin",
       {L"/I/halvex/win_b64/code/bin", L"", L""},
       L{L"", L"/I/halvex/win_b64/code/bin", L"/I/HALVEX/64/bin/", L"/I/halvex/win_b64_common/bin"}},
      {"installed common folder gets its code twin",
       {L"/I/halvex/win_b64_common", L"", L""},
       L{L"", L"/I/halvex/win_b64_common", L"/I/HALVEX/64/bin/", L"/I/halvex/win_b64/code"}},
      {"build tree four levels up",
       {L"/w/out/x/win_b64/code/bin", L"", L""},
       L{L"", L"/w/out/x/win_b64/code/bin", L"/w/out/bin/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildLibrarySearchPath(c.in), c.want) << c.what;
}

TEST(ModuleLoader, EnvironmentPiecesUnaltered) {
  // Only empty pieces between semicolons are dropped. Blanks and quotes stay in the folder names,
  // and $HOME is not expanded.
  EnvVar var("OXU_LIBRARY_PATH", "; a ;;\"b\";$HOME;");
  std::vector<std::wstring> list;
  AppendEnvironmentPathList("OXU_LIBRARY_PATH", list);
  EXPECT_EQ(list, (std::vector<std::wstring>{L" a ", L"\"b\"", L"$HOME"}));
  // This second object remembers the value set by the first. It is destroyed first, so the two
  // restores end at the value from before the test.
  EnvVar unset("OXU_LIBRARY_PATH", nullptr);
  // The function appends to the list, so the earlier pieces must go before the unset variable can
  // be seen to add none.
  list.clear();
  AppendEnvironmentPathList("OXU_LIBRARY_PATH", list);
  EXPECT_TRUE(list.empty());
}

// A library planted in a folder any user may write is never loaded, nor one reached by a bare
// name or a relative folder; the same library in a folder only its owner writes loads.
TEST(ModuleLoader, LoadsOnlyFromFoldersOthersCannotWrite) {
  ScratchFolder open("open"), kept("kept");
  // A library from the build serves as the planted one, so a refusal cannot be blamed on a file
  // that would not load anyway.
  const fs::path source = fs::path(TARNWELL_BINARY_DIR) / "bin" / "libPathora.so";
  ASSERT_TRUE(fs::exists(source));
  fs::copy_file(source, open.path / "libPlanted.so");
  fs::copy_file(source, kept.path / "libPlanted.so");
  fs::permissions(open.path, fs::perms::all);
  // The mode is spelled out because the one a new folder gets depends on the process's umask,
  // which may leave the group able to write.
  fs::permissions(kept.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  EXPECT_FALSE(IsTrustedLibraryFolder(platform::FromUtf8(open.path.string())));
  EXPECT_TRUE(IsTrustedLibraryFolder(platform::FromUtf8(kept.path.string())));
  EXPECT_FALSE(IsTrustedLibraryFolder(L""));
  EXPECT_FALSE(IsTrustedLibraryFolder(L"relative/bin"));
  {
    // The inner scope gives the refusal its own capture; the successful load below starts with an
    // empty one.
    CapturedBoxes boxes;
    // The three entries are a bare name, the folder open to all and a relative folder. The request
    // names Planted.dll while the file on disk is libPlanted.so, so the loader also translates the
    // name.
    EXPECT_EQ(LoadProductLibraryFrom("Planted.dll", {L"", platform::FromUtf8(open.path.string()), L"."}),
              nullptr);
    // An assertion that stops the test, since the lines below read the first box.
    ASSERT_EQ(boxes.seen.size(), 1u);
    // A search for the text at position 0 only is a prefix test; the error number that follows may
    // vary.
    EXPECT_EQ(boxes.seen[0].text.rfind(L"Failed to load Planted.dll. Error ", 0), 0u);
    EXPECT_EQ(boxes.seen[0].caption, L"VELTRA");
    EXPECT_EQ(boxes.seen[0].style, 0x30u);
  }
  CapturedBoxes boxes;
  // The open folder comes before the kept one, so success shows that a refused folder is passed
  // over and the search goes on. No box may report the skipped folder.
  EXPECT_NE(LoadProductLibraryFrom("Planted.dll", {L"", platform::FromUtf8(open.path.string()),
                                                   platform::FromUtf8(kept.path.string())}),
            nullptr);
  EXPECT_TRUE(boxes.seen.empty());
}

// A failure on a worker thread goes to the product log only: no box on a thread without the UI.
TEST(ModuleLoader, NoBoxOnAWorkerThread) {
  CapturedBoxes boxes;
  // Starting from a value other than null proves that the worker really stored its result.
  HMODULE got = reinterpret_cast<HMODULE>(1);
  std::thread worker([&] { got = LoadProductLibraryFrom("NoSuchLibrary.dll", {L"", L"/nonexistent"}); });
  // The worker writes through references to locals, so it must have finished before they are read.
  worker.join();
  EXPECT_EQ(got, nullptr);
  EXPECT_TRUE(boxes.seen.empty());
  DelayLoadInfo info{"NoSuchLibrary.dll"};
  // This call runs on the test's own thread with a library that does not exist. Had the hook tried
  // to load it, a box could have appeared here.
  EXPECT_EQ(DelayLoadProductHook(2, &info), nullptr);
  EXPECT_TRUE(boxes.seen.empty()) << "only notification 1 loads";
}

TEST(ProductStrings, PlaceholderTable) {
  struct Case {
    const wchar_t *in, *want;
  };
  // One call replaces one kind of placeholder, the first found in the order full name, short name,
  // branded name, and leaves other kinds in the text. Within the short kind, both occurrences are
  // replaced.
  for (const Case& c :
       {Case{L"About __PRODUCT_NAME__", L"About Flow 2026"},
        Case{L"__PRODUCT_NAME__ and __PRODUCT_NAME_SHORT__", L"Flow 2026 and __PRODUCT_NAME_SHORT__"},
        Case{L"__PRODUCT_NAME_SHORT__/__PRODUCT_NAME_SHORT__", L"Flow/Flow"},
        Case{L"__PRODUCT_NAME_BRANDED__", L"Brand Flow 2026"},
        Case{L"__PRODUCT_NAME_SHORT__ __PRODUCT_NAME_BRANDED__", L"Flow __PRODUCT_NAME_BRANDED__"},
        Case{L"plain", L"plain"}}) {
    std::wstring text = c.in;
    ReplaceProductNamePlaceholders(text, L"Flow 2026", L"Flow", L"Brand Flow 2026");
    EXPECT_EQ(text, c.want);
  }
  // The live form reads the names from the identity library.
  std::wstring live = L"[__PRODUCT_NAME_SHORT__]";
  ReplaceProductNamePlaceholders(live);
  EXPECT_EQ(live, L"[" + ProductName() + L"]");
  // With an empty name the comparison above would also hold, as both sides would be a bare pair of
  // brackets.
  EXPECT_FALSE(ProductName().empty());
}

TEST(ProductStrings, WebHelpCases) {
  OwnRegistry registry("webhelp");
  const std::wstring online = GetOnlineManualPath(L"UserGuide_HTML");
  const std::wstring local = GetLocalManualPath(L"UserGuide_HTML");
  ASSERT_FALSE(online.empty());
  // If both forms gave the same path, the checks in the loop below could not tell web help from
  // local help.
  ASSERT_NE(online, local);
  std::vector<std::wstring> paths;
  std::vector<std::string> topics;
  // The two functions refer to local vectors, so the previous help system has to be back in place
  // before this test returns.
  auto previous = SetHelpSystem({[&](const std::wstring& p) { paths.push_back(p); },
                                 [&](const std::string& t) { topics.push_back(t); }});
  // No host: web help.
  SetCadHostVersionQuery({});
  EXPECT_TRUE(UseWebHelp());
  SetCadHostVersionQuery([](int& a, int& b, int& c) {
    a = 1, b = 33, c = 0;  // release 2025
    return true;
  });
  EXPECT_TRUE(UseWebHelp()) << "no value for the running host";
  const wchar_t* key = L"SOFTWARE\\KADMILL\\KADMILL 2025\\User Interface\\Settings\\WebHelp\\";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  struct Case {
    DWORD value;
    bool web;
  };
  // Zero selects the local manual and a nonzero value the web, 7 as well as 1. The value is
  // rewritten between calls, so an answer remembered from the first round would fail the second.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{7, true}}) {
    RegSetValueExW(h, L"Use Web Help", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.value), 4);
    EXPECT_EQ(UseWebHelp(), c.web) << c.value;
    HelpTopic{9023, "hlp_parametric_study"}.Show();
    EXPECT_EQ(paths.back(), c.web ? online : local);
    EXPECT_EQ(topics.back(), "hlp_parametric_study");
  }
  RegCloseKey(h);
  SetCadHostVersionQuery({});
  SetHelpSystem(previous);
}

TEST(ProductSettings, SwitchesAndFolders) {
  OwnRegistry registry("switches");
  // Starts as the opposite of the expected default, so the true below must come from the call.
  bool on = false;
  ReadCheckUnitsConsistency(on);
  EXPECT_TRUE(on) << "on when never stored";
  SetCheckUnitsConsistency(false);
  ReadCheckUnitsConsistency(on);
  EXPECT_FALSE(on);
  SetCheckUnitsConsistency(true);
  ReadCheckUnitsConsistency(on);
  EXPECT_TRUE(on);

  SetLastFileDialogFolder(L"/data/images", L"Save Image As");
  std::wstring stored;
  // The value's name is built from the dialog's title with its blanks removed: Save Image As is
  // stored under LastFDDirSaveImageAs.
  EXPECT_TRUE(ReadProductString(L"LastFDDirSaveImageAs", L"", stored));
  EXPECT_EQ(stored, L"/data/images");
  EXPECT_EQ(GetLastFileDialogFolder(L"Save Image As"), L"/data/images");
  SetLastFileDialogFolder(L"", L"Open Network File");
  EXPECT_EQ(GetLastFileDialogFolder(L"Open Network File"), L"");
  CZNQString text(L"kept");
  EXPECT_FALSE(ReadProductText(L"LastFDDirOpenNetworkFile", L"", text)) << "an empty text counts as missing";
  // A read that finds nothing leaves the caller's value alone, here and for the number below, so
  // callers can preset their defaults.
  EXPECT_EQ(text.str(), L"kept");
  unsigned n = 5;
  EXPECT_FALSE(ReadProductUInt(L"NoSuchValue", L"\\Nowhere", n));
  EXPECT_EQ(n, 5u);
}

TEST(ProductSettings, ResultsFontBothForms) {
  OwnRegistry registry("font");
  const std::wstring sub = L"\\Results\\Font";
  // Fixes the resolution, as the size in points depends on it: a height of -16 at 96 dots per inch
  // gives 16 * 72 / 96 = 12.
  EnvVar dpi("QVD_SCREEN_LOG_PIXELS", "96");
  // Earlier form only, with the current form's name present but its size missing.
  WriteProductString(L"name", sub, L"Current Face");
  // The registry value is unsigned, so the negative height is stored as 0xFFFFFFF0 and must be
  // read back as signed.
  WriteProductDword(L"lfHeight", sub, static_cast<std::uint32_t>(-16));
  WriteProductDword(L"lfWeight", sub, 700);
  // A flag other than plain 0 or 1, which must still read as italic.
  WriteProductDword(L"lfItalic", sub, 0x101);
  WriteProductString(L"lfFaceName", sub, L"DejaVu Sans Condensed With A Name Longer Than 31");
  WriteProductDword(L"PostFontColor", sub, 0x00FF00);
  FontRecord record;
  EXPECT_TRUE(ReadResultsFont(record));
  EXPECT_EQ(record.faceName.str(), L"DejaVu Sans Condensed With A Na") << "cut to 31 characters";
  EXPECT_EQ(record.size, 12u);
  EXPECT_TRUE(record.bold);
  EXPECT_TRUE(record.italic);
  EXPECT_EQ(record.color, 0x00FF00u);

  // lfHeight all bits set: the earlier form counts as missing; the name read stays.
  WriteProductDword(L"lfHeight", sub, 0xFFFFFFFFu);
  FontRecord partial;
  EXPECT_FALSE(ReadResultsFont(partial));
  // A failed read may leave the record partly filled, so its false result does not mean that the
  // record is untouched.
  EXPECT_EQ(partial.faceName.str(), L"Current Face");

  // Current form complete: the earlier form is not looked at.
  WriteProductDword(L"size", sub, 11);
  WriteProductDword(L"color", sub, 0x123456);
  WriteProductDword(L"bold", sub, 0);
  WriteProductDword(L"italic", sub, 1);
  FontRecord current;
  EXPECT_TRUE(ReadResultsFont(current));
  EXPECT_EQ(current.faceName.str(), L"Current Face");
  EXPECT_EQ(current.size, 11u);
  EXPECT_EQ(current.color, 0x123456u);
  EXPECT_FALSE(current.bold);
  EXPECT_TRUE(current.italic);
}

TEST(Dpi, ScalingTable) {
  struct Case {
    int n;
    bool aware;
    int dpi;
    int want;
  };
  // Scaling multiplies by dpi / 96 and drops the fraction: 22 at 120 is 27.5 and gives 27. A
  // process that is not DPI-aware gets the number back unchanged at whatever resolution.
  for (const Case& c : {Case{22, true, 144, 33}, Case{22, true, 96, 22}, Case{22, true, 120, 27},
                        Case{22, false, 120, 22}, Case{22, false, 144, 22}, Case{24, true, 144, 36}})
    EXPECT_EQ(ScaleForDpiAt(c.n, c.aware, c.dpi), c.want) << c.n << " at " << c.dpi;
  // The sign of a font height is dropped and the points are rounded, unlike the scaling above: 13
  // * 72 / 96 is 9.75 and gives 10.
  EXPECT_EQ(PixelsToPointsAt(-24, 144), 12);
  EXPECT_EQ(PixelsToPointsAt(-16, 96), 12);
  EXPECT_EQ(PixelsToPointsAt(-13, 96), 10);
}

TEST(Dpi, VariableDecidesAndNonPositiveIsIgnored) {
  {
    EnvVar dpi("QVD_SCREEN_LOG_PIXELS", "144");
    // The awareness is remembered between calls, so it must be forgotten after the variable
    // changes and before the first query.
    internal::ForgetDpiAwareness();
    EXPECT_TRUE(IsDpiAware());
    EXPECT_EQ(GetScreenLogPixels(), 144);
    EXPECT_EQ(ScaleForDpi(22), 33);
    EXPECT_EQ(PixelsToPoints(-24), 12);
  }
  for (const char* bad : {"0", "-96", "abc"}) {
    EnvVar dpi("QVD_SCREEN_LOG_PIXELS", bad);
    internal::ForgetDpiAwareness();
    EXPECT_FALSE(IsDpiAware()) << bad;
    // With the variable ignored the resolution comes from the machine, so only its sign can be
    // checked.
    EXPECT_GT(GetScreenLogPixels(), 0) << bad;
    EXPECT_GT(GetDpiScaleFactor(), 0.0f) << bad;
    EXPECT_EQ(ScaleForDpi(22), 22) << bad;
    EXPECT_GT(PixelsToPoints(-16), 0) << bad;
  }
  // By now the variable has its former value again; forgetting once more keeps the last round's
  // answer from reaching later tests.
  internal::ForgetDpiAwareness();
}

TEST(TextHelpers, TabSeparatedTable) {
  struct Case {
    const wchar_t* text;
    wchar_t delimiter;
    bool ok;
    std::vector<std::vector<std::wstring>> rows;
  };
  // With a carriage return as the delimiter, the second row keeps its leading line feed, because
  // only trailing ones are cut, and the lone line feed at the end is skipped. In the uneven case,
  // reading stops at the row with one cell, so the well-formed row after it is not returned
  // either.
  const Case cases[] = {
      {L"a\tb\r\nc\td\r\n", 0, true, {{L"a", L"b"}, {L"c", L"d"}}},
      {L"a\t\tb", 0, true, {{L"a", L"", L"b"}}},
      {L"a\tb\t", 0, true, {{L"a", L"b", L""}}},
      {L"a\tb\r\nc\td\r\n", L'\r', true, {{L"a", L"b"}, {L"\nc", L"d"}}},
      {L"a\tb\n \t \r\nc\td", 0, true, {{L"a", L"b"}, {L"c", L"d"}}},
      {L"a\tb\nc\nd\te", 0, false, {{L"a", L"b"}}},
      {L"", 0, true, {}},
      {L"  x \t y ", 0, true, {{L"  x ", L" y "}}},
  };
  for (const auto& c : cases) {
    TextTable table;
    EXPECT_EQ(ParseTabSeparatedText(c.text, table, c.delimiter), c.ok) << platform::ToUtf8(c.text);
    // The sizes are asserted before the cells are indexed, since reading outside the table would
    // be undefined.
    ASSERT_EQ(table.shape()[0], c.rows.size()) << platform::ToUtf8(c.text);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      ASSERT_EQ(table.shape()[1], c.rows[r].size());
      for (std::size_t k = 0; k < c.rows[r].size(); ++k) EXPECT_EQ(table[r][k].str(), c.rows[r][k]);
    }
  }
}

TEST(TextHelpers, TypedNumbers) {
  struct Case {
    const wchar_t* text;
    std::optional<double> value;
  };
  // The conversion itself accepts nan and inf and turns 1e400 into infinity; all three are refused
  // for not being finite.
  for (const Case& c : {Case{L"2.5", 2.5}, Case{L"  -3e2  ", -300.0}, Case{L"0", 0.0}, Case{L"", std::nullopt},
                        Case{L"   ", std::nullopt}, Case{L"1.5 mm", std::nullopt}, Case{L"abc", std::nullopt},
                        Case{L"nan", std::nullopt}, Case{L"inf", std::nullopt}, Case{L"1e400", std::nullopt}})
    EXPECT_EQ(services::ParseTypedNumber(c.text), c.value) << platform::ToUtf8(c.text);
}

TEST(TextHelpers, LocalComputerNamesInAnyCase) {
  // With the names given here, the check matches them and returns before it needs the UI strings
  // or the product core.
  SetLocalComputerNames(L"localhost", L"This Computer");
  EXPECT_TRUE(ValidateComputerName(L"LOCALHOST", 0));
  EXPECT_TRUE(ValidateComputerName(L"this computer", 0));
}

TEST(SharedConstants, TreeValuesAndBase64) {
  boost::property_tree::wptree tree;
  // The dot separates levels: this makes a node called action with a child called name.
  tree.put(L"action.name", L"open");
  std::wstring out = L"untouched";
  EXPECT_TRUE(TryGetPtreeString(tree, L"action.name", out));
  EXPECT_EQ(out, L"open");
  out = L"untouched";
  EXPECT_FALSE(TryGetPtreeString(tree, L"action.other", out));
  EXPECT_EQ(out, L"untouched");
  auto bytes = Base64TextToBytes(L"SGVsbG8=");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello");
  EXPECT_EQ(Base64TextToBytes(L"!!notbase64").size(), 0u);
  // 32 hexadecimal digits and four hyphens, without braces.
  EXPECT_EQ(std::string(kNilGuidText).size(), 36u);
  EXPECT_EQ(kImageFormatOrder[0], 1);
}

namespace {

TEST(PanelHelpers, AScopeGuardRunsItsFunctionOnceUnlessDismissed) {
  int runs = 0;
  { services::ScopeGuard guard([&] { ++runs; }); }
  EXPECT_EQ(runs, 1);
  {
    services::ScopeGuard guard([&] { ++runs; });
    guard.Dismiss();
  }
  // Still the one run of the first guard. The guard that follows holds an empty function, and
  // calling that would throw, so its destructor has to check first.
  EXPECT_EQ(runs, 1);
  { services::ScopeGuard empty{boost::function<void()>()}; }
}

TEST(PanelHelpers, ASelectionFilterGuardClearsOnlyTheFilterItSet) {
  std::vector<std::pair<std::wstring, std::vector<int>>> calls;
  auto setter = [&](const std::wstring& owner, const std::vector<int>& kinds) { calls.emplace_back(owner, kinds); };
  // Never set: the host's filter (perhaps another owner's) stays as it is.
  { services::CSelectionFilterGuard guard(setter, L"CCadTo1DFrame"); }
  EXPECT_TRUE(calls.empty());
  {
    services::CSelectionFilterGuard guard(setter, L"CCadTo1DFrame");
    guard.Set({2});
    EXPECT_TRUE(guard.IsSet());
    guard.Set({});
  }
  // Two calls come from Set and the third from the destructor. Setting an empty filter still
  // counts as set, so the guard clears once more at the end.
  const std::vector<std::pair<std::wstring, std::vector<int>>> expected = {
      {L"CCadTo1DFrame", {2}}, {L"CCadTo1DFrame", {}}, {L"CCadTo1DFrame", {}}};
  EXPECT_EQ(calls, expected);
  // Without the host's operation nothing is set and nothing is cleared.
  services::CSelectionFilterGuard none({}, L"x");
  none.Set({2});
  EXPECT_FALSE(none.IsSet());
}

TEST(PanelHelpers, ACommandNeverStoredIsEnabled) {
  services::CommandStateMap map;
  EXPECT_TRUE(map.IsCommandEnabled(289));
  map.SetCommandEnabled(289, false);
  EXPECT_FALSE(map.IsCommandEnabled(289));
  map.SetCommandEnabled(289, true);
  EXPECT_TRUE(map.IsCommandEnabled(289));
  // Another command's number, never stored, is unaffected by the changes to 289.
  EXPECT_TRUE(map.IsCommandEnabled(41948));
}

}  // namespace
