// The module's core data and its units service.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"

namespace stabivo {
namespace {

// Covers one shared object and the number texts made through it. The object behind
// SCoreData::Instance() outlives a single test, so the tests that touch it call Destroy() before
// their first use and again at the end. The units test gives the object a project whose converter
// does the conversion, then sends values out through FormatValue and FormatDifference and back
// through ParseValue and ParseDifference.
TEST(CoreData, OneObjectUntilDestroyed) {
  SCoreData::Destroy();
  SCoreData* a = SCoreData::Instance();
  EXPECT_EQ(a, SCoreData::Instance());
  // Both fields leave their defaults here, so the checks after Destroy() can tell a new object
  // from the old one. Comparing addresses would not do, because a new object may land at the same
  // address.
  a->restrictedMode = true;
  a->analysisByte = 7;
  SCoreData::Destroy();
  SCoreData* b = SCoreData::Instance();
  EXPECT_FALSE(b->restrictedMode);
  EXPECT_EQ(b->analysisByte, 0);
  EXPECT_EQ(b->project, nullptr);
  SCoreData::Destroy();
}

TEST(CoreData, GroupingOfKind72) {
  // Groups count from the right: seven digits leave one in front, while three or six leave none
  // and must not begin with a blank.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"1234567", L"1 234 567"}, {L"123", L"123"}, {L"12", L"12"}, {L"1234", L"1 234"}, {L"123456", L"123 456"}, {L"", L""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(GroupDigits(in), out) << std::wstring(in).size();
}

TEST(CoreData, NumbersDoNotDependOnTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The text is copied because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string keep = previous ? previous : "C";
  // A locale with a decimal comma, when the machine has one; the texts must not change.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(FormatGeneral(0.5), L"0.5");
  // Six significant digits are kept, so 1234567 becomes 1.23457e+06. Small values stay plain down
  // to 0.0001 and take an exponent from 1e-05 on.
  EXPECT_EQ(FormatGeneral(1234567.0), L"1.23457e+06");
  EXPECT_EQ(FormatGeneral(0.0001), L"0.0001");
  EXPECT_EQ(FormatGeneral(1e-5), L"1e-05");
  double v = 0;
  EXPECT_TRUE(ParsePlainNumber(L" 2.5 ", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(ParsePlainNumber(L"2,5", v));
  EXPECT_FALSE(ParsePlainNumber(L"", v));
  // 1e999 is beyond the range of a double and is refused rather than read as infinity.
  EXPECT_FALSE(ParsePlainNumber(L"1e999", v));
  std::setlocale(LC_NUMERIC, keep.c_str());
  if (!comma) GTEST_LOG_(INFO) << "no de_DE locale here: checked in the C locale only";
}

TEST(CoreData, UnitsServiceThroughTheProjectsConverter) {
  SCoreData::Destroy();
  auto project = std::make_shared<stabivo_test::FakeProject>();
  project->units = stabivo_test::CelsiusConverter();
  SCoreData& core = *SCoreData::Instance();
  core.project = project;
  EXPECT_DOUBLE_EQ(core.ToDisplayUnits(300.0, 20), 300.0 - 273.15);
  EXPECT_EQ(core.FormatValue(300.0, 20, false), L"26.85");
  EXPECT_NE(core.FormatValue(300.0, 20, true).find(L"°C"), std::wstring::npos);
  // Kind 72 groups its digits and reads them back.
  const std::wstring grouped = core.FormatValue(1234567.0, 72, false);
  EXPECT_EQ(grouped, L"1 234 567") << "a count keeps all its digits";
  EXPECT_EQ(core.FormatValue(-1234.0, 72, false), L"-1 234");
  EXPECT_EQ(core.FormatValue(0.5, 72, false), L"0.5");
  double v = 0;
  ASSERT_TRUE(core.ParseValue(grouped, 72, v));
  EXPECT_EQ(v, 1234567.0);
  EXPECT_FALSE(core.ParseDifference(grouped, 72, v)) << "differences remove no blanks";
  // A difference of 10 K is 10 °C, without the offset, and reads back as 10 K.
  const std::wstring diff = core.FormatDifference(10.0, 20);
  // Only the start is compared, which leaves open what follows the number.
  EXPECT_EQ(diff.substr(0, 2), L"10");
  ASSERT_TRUE(core.ParseDifference(diff, 20, v));
  EXPECT_NEAR(v, 10.0, 1e-9);
  double untouched = 5;
  EXPECT_FALSE(core.ParseValue(L"warm", 20, untouched));
  // A refused text leaves the caller's variable as it was.
  EXPECT_EQ(untouched, 5);
  SCoreData::Destroy();
}

}  // namespace
}  // namespace stabivo
