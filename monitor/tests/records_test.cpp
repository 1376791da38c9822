// The dialogs' records: substances, features with their bindings, presets and recent projects,
// dotted paths and creation dates under two time zones and locales.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale>

#include "monitor/panelor/records.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using Panelor::Json;

// Results are compared as dumped text, so the order of the members counts as well as their values.
// A name that is not text and an input that is not an object both throw.
TEST(Records, SubstanceAndFeature) {
  EXPECT_EQ(platform::DumpJson(Panelor::MakeSubstanceRecord(Json{{"Name", "Water"}})),
            R"({"title":"Water","icon":"liquid.svg"})");
  EXPECT_THROW(Panelor::MakeSubstanceRecord(Json{{"Name", 5}}), Json::exception);
  EXPECT_THROW(Panelor::MakeSubstanceRecord(Json::array()), Json::exception);
  // Type 0 picks parameter 108, so the value path, the name Velocity and the unit 17 in the
  // expected record come from that member of the collection.
  const Json entry = platform::ParseJson<Json>(R"({"GUID": "g-1", "Name": "Inlet", "FlowConditionsTypes": 0,
    "ExcelParameterCollection": {"108": {"ExcelParameterValue": 2.5,
      "ExcelParameterGuiProperties": {"Name": "Velocity", "UnitId": 17}}}})");
  // The pointer says where the entry sits in the project model; the record keeps it as dotted text
  // with a member's name behind it.
  const auto at = Json::json_pointer("/Features/Features_BC/2");
  const Json record = Panelor::MakeFeatureRecord(entry, at, "Features_BC");
  EXPECT_EQ(platform::DumpJson(record),
            R"({"feature_uuid":"g-1","presetType":"Features_BC","header":{"title":"Inlet","checked":)"
            R"({"source":"projectModel","sourcePath":"Features.Features_BC.2.annotation_visible"}},)"
            R"("selector":{"activeSelectionInput":false,"items":[],"expand":false},)"
            R"("param":{"value":{"source":"projectModel","sourcePath":)"
            R"("Features.Features_BC.2.ExcelParameterCollection.108.ExcelParameterValue"},)"
            R"("parameterName":"Velocity","unitType":17}})");
  Json other = entry;
  other["FlowConditionsTypes"] = 5;  // parameter 3 is missing
  EXPECT_THROW(Panelor::MakeFeatureRecord(other, at, "Features_BC"), Json::exception);
  // A code written as a float: a whole value in range reads as that integer; one beyond a
  // 64-bit integer, a fraction or text is a wrong type (converting it was undefined).
  other["FlowConditionsTypes"] = 0.0;
  EXPECT_EQ(platform::DumpJson(Panelor::MakeFeatureRecord(other, at, "Features_BC")), platform::DumpJson(record));
  for (const Json& bad : {Json(6.6e25), Json(-1e300), Json(0.5), Json("0")}) {
    other["FlowConditionsTypes"] = bad;
    EXPECT_THROW(Panelor::MakeFeatureRecord(other, at, "Features_BC"), Json::exception) << bad.dump();
  }
}

TEST(Records, ParameterCodes) {
  // Types 0, 1 and 202 have codes of their own and six others share 4. The last three, a negative
  // one among them, fall to 3 rather than raise an error.
  const std::pair<int, int> codes[] = {{0, 108}, {1, 109}, {2, 4},   {4, 4},   {100, 4}, {101, 4},
                                       {103, 4}, {200, 4}, {202, 7}, {5, 3},    {201, 3}, {-1, 3}};
  for (const auto& [type, code] : codes) EXPECT_EQ(Panelor::ParameterCode(type), code) << type;
}

TEST(Records, AmbientParametersMustExist) {
  // The three parameters are required but do not reach the record, whose list stays empty. With
  // just 100 present the call throws.
  const Json ambient =
      platform::ParseJson<Json>(R"({"ExcelParameterCollection": {"100": {}, "101": {}, "102": {}}})");
  EXPECT_EQ(platform::DumpJson(Panelor::MakeAmbientParametersRecord(ambient)),
            R"({"parameters":[],"visible":false})");
  EXPECT_THROW(Panelor::MakeAmbientParametersRecord(
                   platform::ParseJson<Json>(R"({"ExcelParameterCollection": {"100": {}}})")),
               Json::exception);
}

TEST(Records, DottedPathsEscapeAndComeBack) {
  // A dot separates tokens, so a dot inside one is written ~2, beside the JSON Pointer escapes ~0
  // for a tilde and ~1 for a slash. The token ~2 becomes ~02, which cannot be taken for an escaped
  // dot.
  struct Case {
    std::vector<std::string> tokens;
    const char* dotted;
  } cases[] = {
      {{}, ""},
      {{"Features", "Features_BC", "0", "annotation_visible"}, "Features.Features_BC.0.annotation_visible"},
      {{"a/b", "c~d"}, "a~1b.c~0d"},
      {{"v1.2", "x"}, "v1~22.x"},
      {{"~2"}, "~02"},
      {{""}, ""},
  };
  for (const auto& c : cases) {
    Json::json_pointer p;
    // The token is appended raw, so a/b stays one token instead of splitting in two.
    for (const auto& t : c.tokens) p /= t;
    EXPECT_EQ(Panelor::PointerToDottedPath(p), c.dotted);
    // No tokens and one empty token both give an empty text, so the way back is tried just for the
    // other cases.
    if (!c.tokens.empty() && !c.tokens[0].empty()) {
      EXPECT_EQ(Panelor::DottedPathToPointer(c.dotted), p) << c.dotted;
    }
  }
  // Two different pointers never share a dotted path.
  EXPECT_NE(Panelor::PointerToDottedPath(Json::json_pointer("/a.b")),
            Panelor::PointerToDottedPath(Json::json_pointer("/a/b")));
}

TEST(Records, PresetAndProjectEntries) {
  // The old text shows whether the call really sets or clears the id.
  std::string id = "stale";
  EXPECT_EQ(platform::DumpJson(Panelor::MakePresetEntryRecord(Json{{"id", "p1"}, {"name", "Fan"}}, id)),
            R"({"title":"Fan","description":"","id":"p1","favourite":false,"preview_image":""})");
  EXPECT_EQ(id, "p1");
  // A missing favourite reads as false, but one of the wrong type spoils the entry, as does a
  // missing or non-text id or a missing name.
  const Json bad[] = {Json{{"id", "p1"}, {"name", "Fan"}, {"favourite", "yes"}}, Json{{"name", "Fan"}},
                      Json{{"id", 3}, {"name", "Fan"}}, Json{{"id", "p"}}, Json::array()};
  for (const auto& entry : bad) {
    id = "stale";
    EXPECT_TRUE(Panelor::MakePresetEntryRecord(entry, id).is_null()) << platform::DumpJson(entry);
    EXPECT_EQ(id, "");
  }
  id = "stale";
  EXPECT_TRUE(Panelor::MakeProjectEntryRecord(Json{{"id", "r"}, {"name", "R"}}, id).is_null());
  EXPECT_EQ(id, "");
  const Json record = Panelor::MakeProjectEntryRecord(
      Json{{"id", "r"}, {"name", "R"}, {"creation_date", 0}, {"favourite", true}}, id);
  // The entry says true, yet a project's record does not take it over.
  EXPECT_EQ(record["favourite"], false);
  // The text depends on the machine's time zone and locale, so it is compared with the formatter's
  // own result.
  EXPECT_EQ(record["creation_date"], Panelor::FormatCreationDate(0));
  // A date no 64-bit tick count holds keeps the entry, with the date unknown.
  for (const double ticks : {1.6e32, -1.6e32, 9.3e18}) {
    const Json far = Panelor::MakeProjectEntryRecord(Json{{"id", "r"}, {"name", "R"}, {"creation_date", ticks}}, id);
    EXPECT_EQ(far["creation_date"], "") << ticks;
    EXPECT_EQ(id, "r");
  }
  Json target = Json::object();
  EXPECT_TRUE(Panelor::CopyMemberIfPresent(target, Json{{"a", 1}}, "a"));
  EXPECT_FALSE(Panelor::CopyMemberIfPresent(target, Json{{"b", 1}}, "a2"));
  EXPECT_EQ(platform::DumpJson(target), R"({"a":1})");
}

/// Sets the time zone and the global locale for the scope.
struct LocaleScope {
  // A constructor that throws gets no destructor call, so nothing would put back a zone changed
  // before the throw.
  LocaleScope(const char* tz, const char* locale) : wanted_(locale) {
    // The locale is made first: a missing one throws before anything was changed.
    const char* old = std::getenv("TZ");
    had_tz_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    if (old) old_tz_ = old;
    setenv("TZ", tz, 1);
    tzset();
    old_locale_ = std::locale();
    std::locale::global(wanted_);
  }
  ~LocaleScope() {
    if (had_tz_)
      setenv("TZ", old_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    std::locale::global(old_locale_);
  }
  std::locale wanted_;
  bool had_tz_ = false;
  std::string old_tz_;
  std::locale old_locale_;
};

TEST(Records, CreationDatesUnderTwoZonesAndLocales) {
  {
    LocaleScope scope("UTC", "C");
    EXPECT_EQ(Panelor::FormatCreationDate(0), "01/01/70 - 00:00");
    EXPECT_EQ(Panelor::FormatCreationDate(9999999), "01/01/70 - 00:00");
    // Ten million ticks make a second: this is 1,600,000,000 seconds after the start of 1970, or
    // 12:26:40, with the seconds dropped.
    EXPECT_EQ(Panelor::FormatCreationDate(16000000000000000LL), "09/13/20 - 12:26");
  }
  try {
    LocaleScope scope("Asia/Tokyo", "de_DE.UTF-8");
    // Tokyo is nine hours ahead of UTC, and the German date form has a four-digit year.
    EXPECT_EQ(Panelor::FormatCreationDate(0), "01.01.1970 - 09:00");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
}

}  // namespace
}  // namespace panelor_test
