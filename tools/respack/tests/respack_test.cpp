// respack end to end: a resource library built from sources loads by its platform name and
// answers strings, templates, bitmaps and raw entries; bad sources are refused with a message.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/base/text.h"
#include "platform/resources/templates.h"
#include "platform/winapi/module.h"
// Packs include this one alone; with module.h in the same file, the two declarations must agree.
#include "platform/winapi/module_resources.h"
#include "platform/winapi/winapi.h"
#include "RespackDemo_res_res.h"

namespace {

// Checks the resource packer from two sides. One group of tests loads the already built
// RespackDemo_res library through the Windows-style resource calls and compares what comes back
// with the expected entries. The other group runs the packer as a child process on small input
// folders and judges it by its exit status and printed text. The name mapping test needs neither
// and calls its function directly.
struct RunResult {
  int code;
  std::string output;
};

RunResult Respack(const std::string& dir) {
  // The redirection at the end of the command matters: popen delivers only standard output, so
  // without it messages on standard error would never reach the output the tests search.
  std::string cmd = std::string(RESPACK_PATH) + " --input " + TESTS_DIR + "/" + dir +
                    "/resource.json --name T --pack " + TARNWELL_BINARY_DIR + "/respack_test.twrs 2>&1";
  RunResult r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 256> buf;
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  // pclose gives the wait status, not the plain exit code: an exit code of 1 arrives as 256 on
  // Linux. Callers therefore compare it with zero only.
  r.code = pclose(p);
  return r;
}

TEST(Respack, ResourceLibraryLoadsByItsPlatformName) {
  HMODULE m = LoadLibraryExW(L"RespackDemo_res.dll", nullptr, 0);
  ASSERT_TRUE(m);
  // The module is asked for in another letter case, so the lookup must ignore case and return the
  // same handle.
  EXPECT_EQ(GetModuleHandleW(L"respackdemo_res.DLL"), m);
  wchar_t buf[64];
  EXPECT_EQ(LoadStringW(m, 5058, buf, 64), 7);
  EXPECT_STREQ(buf, L"Refresh");
  EXPECT_EQ(LoadStringW(m, 5058, buf, 4), 3);  // truncated and terminated
  EXPECT_STREQ(buf, L"Ref");
  const wchar_t* direct = nullptr;
  // With a size of zero LoadStringW copies nothing: it stores a pointer to the resource's own text
  // in the argument, hence the cast, and returns the length. That text need not be terminated, so
  // the returned 32 characters bound the comparison below.
  EXPECT_EQ(LoadStringW(m, 5059, reinterpret_cast<LPWSTR>(&direct), 0), 32);
  EXPECT_EQ(std::wstring(direct, 32), L"Pressure drop across the \u00e9l\u00e9ment");
  // An id with no string gives 0.
  EXPECT_EQ(LoadStringW(m, 4242, buf, 64), 0);

  HRSRC d = FindResourceW(m, MAKEINTRESOURCEW(IDD_DEMO), RT_DIALOG);
  ASSERT_TRUE(d);
  auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(m, d)));
  std::string error;
  auto t = platform::resources::ParseDialog({data, SizeofResource(m, d)}, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->cx, 186);
  ASSERT_EQ(t->controls.size(), 3u);
  EXPECT_EQ(t->controls[0].id, IDC_NAME);
  EXPECT_EQ(t->style & 0x80000000u, 0x80000000u);  // names became bits

  EXPECT_TRUE(FindResourceW(m, MAKEINTRESOURCEW(IDM_CONTEXT), RT_MENU));
  EXPECT_TRUE(FindResourceW(m, MAKEINTRESOURCEW(IDB_LOGO), RT_BITMAP));
  EXPECT_TRUE(LoadCursorW(m, MAKEINTRESOURCEW(IDC_GRAB)));  // a cursor, of the cursor type only
  EXPECT_FALSE(FindResourceW(m, MAKEINTRESOURCEW(IDC_GRAB), RT_BITMAP));
  EXPECT_FALSE(LoadCursorW(m, MAKEINTRESOURCEW(IDB_LOGO)));
  EXPECT_TRUE(FindResourceW(m, L"glyph", L"PNG"));
  EXPECT_TRUE(FindResourceW(m, L"GLYPH_16", L"PNG"));
  EXPECT_TRUE(FindResourceW(m, L"GLYPH_24", L"PNG"));
  HRSRC x = FindResourceW(m, MAKEINTRESOURCEW(101), L"XMLDATA");
  ASSERT_TRUE(x);
  // A raw entry has no terminator to rely on, so its size sets the string's length.
  EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(m, x))), SizeofResource(m, x)),
            "<notes/>");
  EXPECT_EQ(LoadLibraryExW(L"NoSuchModule_res.dll", nullptr, 0), nullptr);
}

// A resource URL names the module by its path, then the type (a page when left out) and the id.
TEST(Respack, ResourceUrlsReadAnEntryOfTheModuleTheyName) {
  HMODULE m = LoadLibraryExW(L"RespackDemo_res.dll", nullptr, 0);
  ASSERT_TRUE(m);
  EXPECT_TRUE(FindResourceW(m, MAKEINTRESOURCEW(102), RT_HTML));
  wchar_t path[4096] = {};
  ASSERT_GT(GetModuleFileNameW(m, path, 4096), 0u);
  // The cases are built on the path the loader reports, so they hold in whatever folder the build
  // lies.
  const std::wstring module = path;
  struct Case {
    std::wstring url;
    bool found;
    std::string bytes;
  };
  // Type 23 is the number of RT_HTML, so /23/102 and /102 reach the same page, and a leading #
  // before the number changes nothing. Entry 101 exists under XMLDATA, so asking for it without a
  // type looks among the pages and fails.
  const Case cases[] = {
      {L"res://" + module + L"/102", true, "<page>two</page>"},
      {L"RES://" + module + L"/#102", true, "<page>two</page>"},
      {L"res://" + module + L"/23/102", true, "<page>two</page>"},
      {L"res://" + module + L"/XMLDATA/101", true, "<notes/>"},
      {L"res://" + module + L"/xmldata/#101", true, "<notes/>"},
      {L"res://" + module + L"/101", false, ""},  // not a page
      {L"res://" + module + L"/103", false, ""},
      {L"res://" + module + L"/", false, ""},
      {L"res://" + module, false, ""},
      {L"res://" + module + L".missing/102", false, ""},
      {L"file://" + module + L"/102", false, ""},
      {L"res://", false, ""},
  };
  for (const Case& c : cases) {
    // The marker text proves that a failed read leaves the caller's string as it was.
    std::string bytes = "untouched";
    EXPECT_EQ(platform::winapi::ReadResourceUrl(c.url, &bytes), c.found) << platform::ToUtf8(c.url);
    EXPECT_EQ(bytes, c.found ? c.bytes : "untouched") << platform::ToUtf8(c.url);
  }
}

TEST(Respack, NameMapping) {
  EXPECT_EQ(platform::winapi::SharedObjectName(L"Motiqa_res.dll"), "libMotiqa_res.so");
  // The extension is matched in any letter case, and only the stem is kept between lib and .so; a
  // name that already ends in .so passes unchanged.
  EXPECT_EQ(platform::winapi::SharedObjectName(L"qjcres.DLL"), "libqjcres.so");
  EXPECT_EQ(platform::winapi::SharedObjectName(L"libz.so"), "libz.so");
}

TEST(Respack, RefusesDuplicateIdsAndAlphaBitmaps) {
  RunResult dup = Respack("dup");
  EXPECT_NE(dup.code, 0);
  EXPECT_NE(dup.output.find("duplicate id #7"), std::string::npos) << dup.output;
  RunResult alpha = Respack("alpha");
  EXPECT_NE(alpha.code, 0);
  EXPECT_NE(alpha.output.find("alpha"), std::string::npos) << alpha.output;
  // The control case: the same command line succeeds on a good input, so the two refusals above
  // come from their inputs.
  RunResult good = Respack("good");
  EXPECT_EQ(good.code, 0) << good.output;
}

}  // namespace
