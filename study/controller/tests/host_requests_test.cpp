// Host data requests end to end with a scripted host: temporary names, failures reported,
// the units state applied once, and the validation outcome for run and not for run.
#include "study/controller/host_requests.h"
#include "platform/units/units_converter.h"
#include "study/model/base64.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Wraps a units state the way the host sends it, as base64 in the Units value. Base64 text is
// plain ASCII, so narrowing the wide characters one by one loses nothing.
std::string UnitsFile(const znq_shared_array<unsigned char>& state) {
  CZNQString text;
  Base64Encode(state, text);
  // A named copy, because begin and end must come from the same string.
  std::wstring w = text.c_str();
  return SettingsText("<Units value=\"" + std::string(w.begin(), w.end()) + "\"/>\n");
}

znq_shared_array<unsigned char> Bytes(const std::string& s) {
  return znq_shared_array<unsigned char>(std::vector<unsigned char>(s.begin(), s.end()));
}

}  // namespace

// A scripted host that writes hostText to whatever path is asked for. Both hostText and
// hostAnswers are read at each request, so a test can change the answer between calls.
class HostRequestTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    context.requestHostDataFile = [this](int code, const fs::path& file) {
      // Noted before the refusal, so files.back() names the path even when nothing was written to
      // it.
      codes.push_back(code);
      files.push_back(file);
      if (!hostAnswers) return false;
      std::ofstream(file, std::ios::binary) << hostText;
      return true;
    };
  }
  HostDataContext context;
  bool hostAnswers = true;
  std::string hostText;
  std::vector<int> codes;
  std::vector<fs::path> files;
};

// The read callback runs only after the host has written its file, and the file is gone afterwards
// in all three outcomes, including a failed read.
TEST_F(HostRequestTest, OutcomesAndTheFileIsAlwaysDeleted) {
  CHostDataReader reader(context);
  const struct {
    const char* name;
    bool answers;
    // Has no effect in the refused row, where the callback never runs.
    bool readOk;
    HostRequestOutcome expected;
  } table[] = {{"done", true, true, HostRequestOutcome::Done},
               {"refused", false, true, HostRequestOutcome::Refused},
               {"reader failed", true, false, HostRequestOutcome::ReaderFailed}};
  for (const auto& row : table) {
    hostAnswers = row.answers;
    hostText = SettingsText("");
    // Stays false unless the callback runs and finds the file, so it tells the refused row from
    // the other two.
    bool sawFile = false;
    const auto result = RunHostRequest(reader, context, L"PSVALIDATE", 3083, [&](const fs::path& f) {
      sawFile = fs::exists(f);
      return row.readOk;
    });
    EXPECT_EQ(result.outcome, row.expected) << row.name;
    EXPECT_EQ(result.ok(), row.expected == HostRequestOutcome::Done) << row.name;
    if (!result.ok()) {
      EXPECT_FALSE(result.why.empty()) << row.name;
    }
    EXPECT_EQ(sawFile, row.answers) << row.name;
    EXPECT_FALSE(fs::exists(files.back())) << row.name;
    EXPECT_EQ(files.back().filename().string().rfind("PSVALIDATE", 0), 0u) << row.name;
  }
  // One request for each row: neither a refusal nor a failed read is tried again.
  EXPECT_EQ(codes, (std::vector<int>{3083, 3083, 3083}));
}

// Follows one converter pointer through four requests: created for the first state, kept for the
// same state, dropped for a state it refuses, and still null when the host refuses.
TEST_F(HostRequestTest, UnitsStateAppliedOnceRefusedStateDropsTheConverter) {
  CHostDataReader reader(context);
  UnitsConverterPtr converter;
  int made = 0, refreshed = 0;
  auto create = [&] {
    ++made;
    return znq_units::MakeUnitsConverter();
  };
  auto refresh = [&] { ++refreshed; };

  // A state in Fahrenheit: a new converter takes it and rows are refreshed.
  auto source = znq_units::MakeUnitsConverter();
  znq_shared_array<unsigned char> state;
  ASSERT_EQ(source->GetState(state), 0);
  std::string json(state.begin(), state.end());
  // The degree sign is the two UTF-8 bytes C2 B0. The literal is split because a C directly after
  // \xB0 would be read as another hex digit.
  const auto at = json.find(
      "\xC2\xB0"
      "C");
  ASSERT_NE(at, std::string::npos);
  // Three bytes are replaced: two for the degree sign and one for the letter.
  json.replace(at, 3,
               "\xC2\xB0"
               "F");
  hostText = UnitsFile(Bytes(json));
  std::wstring why;
  EXPECT_EQ(RequestUnitsState(reader, context, converter, create, refresh, why), 0);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(refreshed, 1);
  ASSERT_TRUE(converter);

  // The same state again: nothing refreshed.
  EXPECT_EQ(RequestUnitsState(reader, context, converter, create, refresh, why), 0);
  EXPECT_EQ(refreshed, 1);

  // An unknown unit: refused, the converter dropped.
  hostText = UnitsFile(Bytes("{\"d\":{},\"s\":\"SI\",\"u\":{\"20\":\"bogus\"},\"v\":1}"));
  // A refused state gives 3 and leaves the pointer null, so no caller can go on with units that
  // were not applied.
  EXPECT_EQ(RequestUnitsState(reader, context, converter, create, refresh, why), 3);
  EXPECT_FALSE(converter);

  // The host refuses: a failure with a reason, not a silent success.
  hostAnswers = false;
  // Emptied so that the text found below belongs to this request and not to the refusal before it.
  why.clear();
  EXPECT_EQ(RequestUnitsState(reader, context, converter, create, refresh, why), 3);
  EXPECT_NE(why.find(L"request 32"), std::wstring::npos);
  EXPECT_EQ(codes.back(), 32);
}

// The second Width of Fin is listed once, and the order is that of the first addition. The status
// text depends on what is missing: 32290 for parameters, 32291 for goals, 32292 for both and 0 for
// neither.
TEST(Validation, ReportListsEachNameOnceAfterTheHeading) {
  CValidationProblems problems;
  problems.AddMissingParameter(L"Width", L"Fin");
  problems.AddMissingParameter(L"Height", L"Fin");
  problems.AddMissingParameter(L"Width", L"Fin");
  EXPECT_EQ(problems.StatusTextId(), 32290);
  const std::wstring report = problems.Report().c_str();
  // The list is compared from its first bullet on, which keeps the heading's wording out of the
  // test.
  const auto cut = report.find(L"\n - ");
  ASSERT_NE(cut, std::wstring::npos);
  EXPECT_EQ(report.substr(cut), L"\n - Width(Fin)\n - Height(Fin)");
  problems.AddMissingGoal(L"T max");
  EXPECT_EQ(problems.StatusTextId(), 32292);
  CValidationProblems goals;
  goals.AddMissingGoal(L"T max");
  EXPECT_EQ(goals.StatusTextId(), 32291);
  EXPECT_EQ(CValidationProblems().StatusTextId(), 0);
}

// Result 0 lets the work go on and 3 stops it. Outside a run the problems fill the report and no
// question is asked. For a run the user is asked instead: yes removes what is missing and gives 0,
// while no or closing the box gives 3 and removes nothing.
TEST(Validation, FinishTable) {
  CValidationProblems problems;
  problems.AddMissingGoal(L"T max");
  const struct {
    const char* name;
    bool any, forRun;
    // Matters only in rows where the question is asked; elsewhere it is a filler.
    ZNQMessageBoxResults_e answer;
    long result;
    bool asked, removed, reportFilled;
  } table[] = {
      {"valid", false, true, mbrYes, 0, false, false, false},
      {"not for run", true, false, mbrYes, 3, false, false, true},
      {"run yes", true, true, mbrYes, 0, true, true, false},
      {"run no", true, true, mbrNo, 3, true, false, false},
      {"run closed", true, true, mbrCancel, 3, true, false, false},
  };
  for (const auto& row : table) {
    CZNQString report;
    bool asked = false, removed = false;
    const long result = FinishValidation(
        row.any ? problems : CValidationProblems(), row.forRun, report,
        [&](const CZNQString& text) {
          asked = true;
          // The question shows the list followed by a blank line, which sets it apart from the
          // text after it.
          EXPECT_NE(std::wstring(text.c_str()).find(L"\n - T max\n\n"), std::wstring::npos);
          return row.answer;
        },
        [&] { removed = true; });
    EXPECT_EQ(result, row.result) << row.name;
    EXPECT_EQ(asked, row.asked) << row.name;
    EXPECT_EQ(removed, row.removed) << row.name;
    EXPECT_EQ(!report.IsEmpty(), row.reportFilled) << row.name;
  }
  // When the request itself fails, the report has to carry the reason, here recognised by its
  // request number.
  HostRequestResult failed{HostRequestOutcome::Refused, L"the host did not write its data (request 3083)"};
  EXPECT_NE(std::wstring(ValidationRequestFailedReport(failed).c_str()).find(L"3083"), std::wstring::npos);
}
