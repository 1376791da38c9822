// The document reader's refusals and the feed reader's line rules.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/json_text.h"
#include "standin/feed.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// One name held by two documents makes a bare reference to it ambiguous, and the reader refuses
// the whole document instead of picking one of the two.
TEST(Model, AmbiguousNamesAreRefusedUntilQualified) {
  Json d = ExampleDocument();
  // Goal 1 of the example refers to {FinCount} without an owner, so a second FinCount under
  // Lid.part leaves that reference with two candidates.
  d["dimensions"].push_back({{"document", "Lid.part"}, {"name", "FinCount"}, {"kind", 72}, {"value", 3}});
  std::string error;
  EXPECT_FALSE(standin::StandinModel::FromJson(d, error));
  EXPECT_NE(error.find("ambiguous"), std::string::npos) << error;
  // Written with its owner, the same name is fine.
  std::string expr = d["goals"][1]["expr"];
  // Ten is the length of "{FinCount}", braces included. The goal's formula must hold exactly that
  // text: with no match, find gives npos and replace throws std::out_of_range.
  expr.replace(expr.find("{FinCount}"), 10, "{Heatsink.part/FinCount}");
  d["goals"][1]["expr"] = expr;
  // Cleared because it still holds the first refusal, which would otherwise be printed as the
  // reason if the second read failed.
  error.clear();
  EXPECT_TRUE(standin::StandinModel::FromJson(d, error)) << error;
}

TEST(Model, RefusalsSayWhy) {
  // Each row breaks one thing in a fresh example; "says" is a fragment the refusal must contain,
  // so the wording around it can change without touching the table.
  const struct {
    const char* what;
    std::function<void(Json&)> edit;
    const char* says;
  } cases[] = {
      {"bad formula", [](Json& d) { d["goals"][0]["expr"] = "1 +"; }, "goal 'Max Temperature (CPU)'"},
      {"unknown material", [](Json& d) { d["features"][0]["items"][0]["parameters"][0]["value"] = "X"; },
       "material"},
      {"iterations", [](Json& d) { d["solver"]["iterations"] = 2000000; }, "iterations"},
      {"value", [](Json& d) { d["variables"][0]["value"] = "twelve"; }, "not a number"},
      // Sections and settings of the wrong shape are refused, never thrown out of the reader.
      {"goals not a list", [](Json& d) { d["goals"] = 7; }, "goals has the wrong type"},
      {"goal not an object", [](Json& d) { d["goals"][0] = "x"; }, "an entry of goals"},
      {"history not an object", [](Json& d) { d["goals"][0]["history"] = 3; }, "history"},
      {"fault flag not a bool", [](Json& d) { d["coreFaults"]["copyFails"] = "yes"; }, "copyFails"},
      {"free bytes negative", [](Json& d) { d["coreFaults"]["freeBytes"] = -1; }, "freeBytes"},
      {"configuration not a text", [](Json& d) { d["document"]["configurations"][1] = 2; }, "configurations"},
      {"stages not a list", [](Json& d) { d["goals"][2]["history"]["stages"] = 5; }, "malformed"},
      {"solver not an object", [](Json& d) { d["solver"] = "fast"; }, "solver"},
      {"arm area",
       [](Json& d) {
         // Json::array keeps the outer list an array, while the inner braces of name and value
         // pairs become one object. The result is a list holding a single arm.
         d["arms"] = Json::array({{{"name", "A"}, {"area", -1}}});
       },
       "area"},
      {"arm flow",
       [](Json& d) {
         // The expected text is the arm's own name, so a formula that fails must be reported
         // together with the arm that holds it.
         d["arms"] = Json::array({{{"name", "A"}, {"massFlow", "{Nope}*2"}}});
       },
       "arm 'A'"},
      {"fault without anything", [](Json& d) { d["faults"] = Json::array({Json::object()}); },
       "fault 1 has no condition"},
      {"fault without a condition",
       [](Json& d) {
         // A fault with an outcome is named by it in the message. The empty object above has none,
         // so it is named by its position counted from one: index 0 gives "fault 1".
         d["faults"] = Json::array({{{"outcome", "diverged"}}});
       },
       "fault 'diverged' has no condition"},
      {"fault condition unreadable",
       [](Json& d) {
         // Here the condition is present but lacks its right-hand side, so only the fault's name
         // is expected and not the "has no condition" wording.
         d["faults"] = Json::array({{{"outcome", "diverged"}, {"when", "1 <"}}});
       },
       "fault 'diverged'"},
  };
  for (const auto& c : cases) {
    // A new copy for each row keeps the edits from piling up; otherwise a later row could be
    // refused for an earlier row's damage.
    Json d = ExampleDocument();
    c.edit(d);
    std::string error;
    EXPECT_FALSE(standin::StandinModel::FromJson(d, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Model, WholeNumbersMustBeIntsOrTheDocumentIsRefused) {
  // Every place the core reads as a whole number; the example (with an arm and a solver limit
  // added) holds a sound one there, which is also accepted written as a fraction-less float.
  Json base = ExampleDocument();
  base["document"]["solverLimit"] = 4;
  base["arms"] = Json::array({{{"name", "Inlet"}, {"id", 1}, {"kind", 200}, {"boundaryType", 201}}});
  // These are JSON pointers, in which a number is an index into a list. Each must lead to an
  // integer in the base document, because the loop below reads the sound value from there and
  // get<int> throws on a missing one.
  const char* const places[] = {"/document/solverLimit",
                                "/coreFaults/setupStatus",
                                "/solver/iterations",
                                "/solver/msPerIteration",
                                "/solver/startDelayMs",
                                "/goals/0/kind",
                                "/faults/0/at",
                                "/variables/0/kind",
                                "/dimensions/0/kind",
                                "/designTable/0/kind",
                                "/userParameters/0/kind",
                                "/userParameters/0/type",
                                "/userParameters/0/visible",
                                "/features/1/type",
                                "/features/1/items/0/parameters/0/type",
                                "/features/1/items/0/parameters/0/kind",
                                "/features/1/items/0/parameters/0/visible",
                                "/features/1/items/0/parameters/0/valueType",
                                "/arms/0/id",
                                "/arms/0/kind",
                                "/arms/0/boundaryType"};
  // The values fail in different ways: 1.5 has a fraction, 3000000000 lies above the int maximum
  // of 2147483647, -2147483649 is one below the minimum, and the exponent forms are whole but far
  // out of range.
  const char* const bad[] = {"1e10", "-1e10", "1.5", "3000000000", "-2147483649", "1e300"};
  // Puts the number into the document as raw text, so the parser meets the exact spelling, such as
  // 4.0 or 1e10. The place is first set to "@", which is dumped as three characters with its
  // quotes, and those three are then replaced. The first match is taken, so no other value in the
  // document may be "@". The base is copied and stays unchanged.
  const auto with = [&](const char* place, const std::string& number) {
    Json d = base;
    d[Json::json_pointer(place)] = "@";
    std::string text = platform::DumpJson(d);
    text.replace(text.find("\"@\""), 3, number);
    return platform::ParseJson<Json>(text);
  };
  for (const char* place : places) {
    // The document's own value is the sound one: for /document/solverLimit that is 4, tried as "4"
    // and as "4.0".
    const std::string sound = std::to_string(base[Json::json_pointer(place)].get<int>());
    for (const std::string& number : {sound, sound + ".0"}) {
      std::string error;
      EXPECT_TRUE(standin::StandinModel::FromJson(with(place, number), error))
          << place << " = " << number << ": " << error;
    }
    // The part after the last slash is the key the message must name, so
    // /features/1/items/0/parameters/0/kind gives "kind".
    const std::string key = std::string(place).substr(std::string(place).rfind('/') + 1);
    for (const char* number : bad) {
      std::string error;
      EXPECT_FALSE(standin::StandinModel::FromJson(with(place, number), error)) << place << " = " << number;
      EXPECT_NE(error.find(key + " is not a whole number within range"), std::string::npos)
          << place << " = " << number << ": " << error;
    }
  }
  std::string error;
  // This document has nothing but an arm, and the whole message is compared, which also fixes the
  // "arm." prefix that the search above does not look at.
  EXPECT_FALSE(
      standin::StandinModel::FromJson(platform::ParseJson<Json>(R"({"arms":[{"kind":1e10}]})"), error));
  EXPECT_EQ(error, "arm.kind is not a whole number within range");
}

TEST(Model, UnsafeNamesAndPaths) {
  // Two dots in a row are refused even inside a name, as in "x..y", while the single dot of "a.b"
  // below is accepted. Both kinds of slash are refused, as are control characters such as the
  // newline and 0x7f.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "../x", "x..y", "a\nb", "\x7f"})
    EXPECT_FALSE(standin::IsSafeName(bad)) << bad;
  // The µ is not ASCII, so a check that treated bytes outside ASCII as control characters would
  // break this case.
  for (const char* good : {"heatsink", "Variant 2", "µ-test", "a.b"})
    EXPECT_TRUE(standin::IsSafeName(good)) << good;
  EXPECT_TRUE(standin::IsBelow("/a/b/c", "/a/b"));
  // A folder counts as below itself, and a trailing slash on the root makes no difference.
  EXPECT_TRUE(standin::IsBelow("/a/b", "/a/b/"));
  // The comparison goes by whole path parts: "/a/bc" begins with the text "/a/b" but is a sibling.
  // In the next check ".." is folded first, which turns the path into /a/c.
  EXPECT_FALSE(standin::IsBelow("/a/bc", "/a/b"));
  EXPECT_FALSE(standin::IsBelow("/a/b/../c", "/a/b"));
}

// The resolved form of a path is the one a part-by-part walk gives: links of existing parts
// followed (".." after a link goes up from where it points), a missing rest folded by text.
TEST(Model, TheCanonicalFormOfAPathIsTheWalksAndLinksOutOfARootAreCaught) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer and the string
  // then holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "canonical-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // Resolved at once, so that a temporary folder reached through a link does not add a second
  // difference to the comparisons.
  const fs::path dir = fs::weakly_canonical(pattern);
  fs::create_directories(dir / "root/inner");
  fs::create_directories(dir / "outside/deep");
  std::ofstream(dir / "root/file.txt") << "x";
  // The link leads out of the root, so ".." after it goes up from the target: root/away/../x/y
  // becomes outside/x/y and not root/x/y.
  fs::create_directory_symlink(dir / "outside/deep", dir / "root/away");
  // The target is never created, which covers a link that exists while the place it names does
  // not.
  fs::create_symlink(dir / "root/missing-target", dir / "root/dangling");
  const std::vector<fs::path> cases = {
      dir / "root",
      dir / "root/",
      dir / "root/inner/../file.txt",
      dir / "root/away",
      dir / "root/away/..",
      dir / "root/away/../x/y",
      dir / "root/away/new/../other",
      dir / "root/dangling",
      dir / "root/dangling/below",
      dir / "root/file.txt/below",
      dir / "root/./inner//x",
      dir / "no/such/../folder",
      "relative/part",
  };
  for (const fs::path& p : cases) {
    std::error_code ours, theirs;
    const fs::path got = standin::CanonicalForm(p, ours);
    // Made absolute first, because weakly_canonical can leave a relative path relative when none
    // of it exists, as with "relative/part".
    const fs::path want = fs::weakly_canonical(fs::absolute(p), theirs);
    // Only whether each call failed is compared, not which error it gave.
    EXPECT_EQ(!!ours, !!theirs) << p;
    EXPECT_EQ(got.lexically_normal(), want.lexically_normal()) << p;
  }
  EXPECT_TRUE(standin::IsBelow(dir / "root/inner/new", dir / "root"));
  // The link is followed before comparing, so this is really outside/deep/file; the next path ends
  // at outside/x. The root is resolved the same way, which is why outside/deep/x counts as below
  // root/away.
  EXPECT_FALSE(standin::IsBelow(dir / "root/away/file", dir / "root"));
  EXPECT_FALSE(standin::IsBelow(dir / "root/away/../x", dir / "root"));
  EXPECT_TRUE(standin::IsBelow(dir / "outside/deep/x", dir / "root/away"));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(Model, AFileThatOpensButCannotBeReadIsRefusedNotThrown) {
  // A folder opens and then fails its first read, as a /proc file of a process that has just
  // ended does; both used to throw out of the reader.
  const auto dir = std::filesystem::temp_directory_path();
  // Starts with content so that the empty check proves a failed read clears the caller's string.
  std::string text = "before";
  EXPECT_FALSE(standin::ReadWholeFile(dir, text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(standin::ReadWholeFile(dir / "no such file here", text));
}

TEST(Feed, LinesAreCheckedByType) {
  // The rows pair a raw feed line with whether it must parse. A step needs all its members and
  // takes null as a goal's value but not text; an unknown type or a top-level list is refused.
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":5,"values":{"a":1.5,"b":null}})", true},
      {R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":5,"values":{"a":"x"}})", false},
      {R"({"type":"step","it":1})", false},
      {R"({"type":"end","outcome":"solved","finish":0})", true},
      {R"({"type":"info","id":33,"text":"hello"})", true},
      {R"({"type":"warp"})", false},
      {R"([1,2])", false},
      {R"({"type":"log","text":"mesh reused"})", true},
      {"not json", false},
      // A goal's display: optional, each member of its type when present.
      {R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20}]})", true},
      {R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20,)"
       R"("unitText":"°C","scale":1,"offset":-273.15}]})",
       true},
      {R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20,"unitText":5}]})",
       false},
      {R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20,"scale":"x"}]})",
       false},
      {R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20,"offset":null}]})",
       false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(standin::ParseFeedLine(c.line, error).has_value(), c.ok) << c.line;
    // A refused line must also leave a reason behind, whatever its wording.
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(Feed, SplitterJoinsPiecesAndDropsOverlongLines) {
  standin::FeedSplitter s;
  // Nothing comes out until a newline arrives; the piece is kept and joined to the next one,
  // giving {"a":1}.
  EXPECT_TRUE(s.Append("{\"a\"").empty());
  // Two newlines finish two lines, and the lone "{" after them stays buffered as the start of a
  // third.
  auto lines = s.Append(":1}\n{\"b\":2}\n{");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{\"a\":1}");
  // Together with the buffered "{" this exceeds the limit with no newline in sight.
  const std::string big(standin::kMaxFeedLineBytes + 10, 'x');
  lines = s.Append(big);
  EXPECT_TRUE(lines.empty());
  // "tail" still belongs to the overlong line and goes with it up to its newline, after which
  // splitting resumes with "next".
  lines = s.Append("tail\nnext\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "next");
  // Counted once per line, although this one arrived in three pieces.
  EXPECT_EQ(s.dropped(), 1u);
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

// One row of a lookup table: object and number together form the key, and method is the name they
// stand for.
struct Ordinal {
  const char* object;
  int number;
  const char* method;
};
// The included list is expanded through the macro, whose # turns names into text: ORDINAL(Project,
// 74, WriteDataFile) becomes {"Project", 74, "WriteDataFile"}. The macro is undefined afterwards
// so the next table can define it anew.
const Ordinal kStudyOrdinals[] = {
#define ORDINAL(object, number, method) {#object, number, #method},
#include "platform/core/ordinals_8146.inc"
#undef ORDINAL
};
const Ordinal kMonitorOrdinals[] = {
#define ORDINAL(object, number, method) {#object, number, #method},
#include "platform/core/ordinals_28.inc"
#undef ORDINAL
};

// Compares the object by its text, since comparing the pointers would not be reliable. A missing
// key gives an empty string and not null, so a failed lookup shows up as a plain mismatch in the
// test.
const char* Find(const Ordinal* table, std::size_t n, const char* object, int number) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::string(table[i].object) == object && table[i].number == number) return table[i].method;
  return "";
}

TEST(Ordinals, EachFamilyMapsItsNumbersToOneNamedMethod) {
  constexpr std::size_t ns = std::size(kStudyOrdinals), nm = std::size(kMonitorOrdinals);
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Project", 74), "WriteDataFile");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Project", 66), "ApplyParameterFile");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Document", 23), "CopyProject");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Calculation", 12), "WriteIdentity");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Project", 4), "GetConfiguration");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Project", 59), "PrepareRun");
  EXPECT_STREQ(Find(kStudyOrdinals, ns, "Manager", 42), "ConfigurationByName");
  // The same number means something else to the monitor's callers.
  EXPECT_STREQ(Find(kMonitorOrdinals, nm, "Project", 13), "CurrentCalculation");
  EXPECT_STREQ(Find(kMonitorOrdinals, nm, "Calculation", 19), "CurrentRun");
  EXPECT_STREQ(Find(kMonitorOrdinals, nm, "Monitor", 25), "OnPointsAdding");
  // Starting j after i compares each pair once and no row with itself. A repeated key would matter
  // because Find returns the first match and would hide the second.
  for (std::size_t i = 0; i < ns; ++i)
    for (std::size_t j = i + 1; j < ns; ++j)
      EXPECT_FALSE(std::string(kStudyOrdinals[i].object) == kStudyOrdinals[j].object &&
                   kStudyOrdinals[i].number == kStudyOrdinals[j].number)
          << kStudyOrdinals[i].object << " " << kStudyOrdinals[i].number;
}

}  // namespace
}  // namespace standin_test
