// Time values and the timeline's ruler: the normalising arithmetic and text form, and the
// conversions between times and pixels at short and long durations (hours at the finest zoom
// step, where 32-bit products overflow). Built a second time under UBSan, which turns any
// overflow left in these conversions into a failure.
#include <gtest/gtest.h>

#include "animation/time_ruler.h"

namespace motiqa {
namespace {

std::wstring Text(const CSysTime& t) { return t.Format().GetString(); }

TEST(SysTime, NormalisesCarriesAndFormats) {
  struct Case {
    CSysTime value;
    const wchar_t* text;
  } cases[] = {
      {CSysTime(0, 0, 59, 999) + CSysTime(1), L"01:00"},
      {CSysTime(2, 0, 0, 0), L"120:00"},
      {CSysTime(1500), L"00:01.500"},
      {CSysTime(1, 5, 7, 0), L"65:07"},
      {CSysTime(4166), L"00:04.166"},
      {CSysTime(60000), L"01:00"},
      {CSysTime(1000) - CSysTime(2500), L"00:-2.500"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text);
  const CSysTime t = CSysTime(0, 0, 59, 999) + CSysTime(1);
  EXPECT_EQ(t.Hours(), 0);
  EXPECT_EQ(t.Minutes(), 1);
  EXPECT_EQ(t.Seconds(), 0);
  EXPECT_EQ(t.Milliseconds(), 0);
  EXPECT_EQ((CSysTime(1000) / 0).TotalMilliseconds(), 1000);
  EXPECT_EQ((CSysTime(1000) / 3).TotalMilliseconds(), 333);
  EXPECT_EQ((CSysTime(1000) * 1.1).TotalMilliseconds(), 1100);
  // Past the range of a 32-bit total (596 h) the hours still carry.
  const CSysTime long_time = CSysTime(600, 0, 0, 0) + CSysTime(3600000);
  EXPECT_EQ(long_time.TotalMilliseconds(), 601LL * 3600000);
}

TEST(TimeRuler, TablesAtShortDurations) {
  TimeRuler r(24);
  EXPECT_EQ(r.GetStepTime().TotalMilliseconds(), 2000);
  struct {
    std::int64_t ms, x;
  } xs[] = {{0, 20}, {1000, 70}, {2000, 120}, {60000, 3020}, {-2000, -80}};
  for (const auto& c : xs) EXPECT_EQ(r.XFromTime(CSysTime(c.ms)), c.x) << c.ms;
  struct {
    std::int64_t x, ms;
  } ts[] = {{-500, 0}, {0, 0}, {20, 0}, {24, 0}, {25, 200}, {29, 200}, {120, 2000}, {124, 2000}, {125, 2200}};
  for (const auto& c : ts) EXPECT_EQ(r.TimeFromX(c.x).TotalMilliseconds(), c.ms) << c.x;
  EXPECT_EQ(r.DurationFromPixels(100).TotalMilliseconds(), 2000);
  EXPECT_EQ(r.DurationFromPixels(-37).TotalMilliseconds(), 800);
  EXPECT_EQ(r.PixelsFromDuration(CSysTime(5000)), 250);
  EXPECT_EQ(r.XFromDuration(CSysTime(5000)), 270);
  r.SetOffset(CSysTime(4000));
  EXPECT_EQ(r.XFromTime(CSysTime(4000)), 20);
  EXPECT_EQ(r.TimeFromX(20).TotalMilliseconds(), 4000);
}

TEST(TimeRuler, FitStepToDurationPicksTheFirstStepThatShowsTheDuration) {
  TimeRuler r(24);
  const RECT area{0, 0, 600, 100};  // six divisions
  struct {
    std::int64_t duration;
    int index;
  } cases[] = {{500, 0}, {600, 1}, {10000, 4}, {60000, 7}, {7200000, 14}, {43199999, 16}, {999999999, 16}};
  for (const auto& c : cases) {
    r.FitStepToDuration(c.duration, area);
    EXPECT_EQ(r.StepIndex(), c.index) << c.duration;
    EXPECT_EQ(r.GetStepTime().TotalMilliseconds(), TimeScaleSteps()[c.index].TotalMilliseconds());
  }
  r.FitStepToDuration(0, area);
  r.SmallerStep();
  EXPECT_EQ(r.StepIndex(), 0);
  for (int i = 0; i < 20; ++i) r.LargerStep();
  EXPECT_EQ(r.StepIndex(), 16);
}

TEST(TimeRuler, LongDurationsAtTheFinestStepDoNotOverflow) {
  TimeRuler r(24);
  r.FitStepToDuration(0, RECT{0, 0, 600, 10});  // 100 ms a division: one pixel a millisecond
  ASSERT_EQ(r.GetStepTime().TotalMilliseconds(), 100);
  // 6 h: 21.6 million ms, times 100 is past 2^31.
  EXPECT_EQ(r.XFromTime(CSysTime(6, 0, 0, 0)), 21600020);
  EXPECT_EQ(r.PixelsFromDuration(CSysTime(6, 0, 0, 0)), 21600000);
  EXPECT_EQ(r.TimeFromX(21600020).TotalMilliseconds(), 21600000);
  // 1000 h: beyond 32-bit totals; the offset far along the axis.
  r.SetOffset(CSysTime(999, 0, 0, 0));
  EXPECT_EQ(r.XFromTime(CSysTime(1000, 0, 0, 0)), 20 + 3600000LL);
  EXPECT_EQ(r.TimeFromX(20).TotalMilliseconds(), 999LL * 3600000);
  // At 2 h a division, x times the step passes 2^32 already at x = 600.
  for (int i = 0; i < 16; ++i) r.LargerStep();
  r.SetOffset(CSysTime(10, 0, 0, 0));
  EXPECT_EQ(r.TimeFromX(1000).TotalMilliseconds(), 106560000);
  EXPECT_EQ(r.DurationFromPixels(700000).TotalMilliseconds(), 50400000000LL);
}

}  // namespace
}  // namespace motiqa
