/*
 * Maps times to pixels and back on a scrolled axis, and paints the ruler band with its division
 * lines and cursor. The conversions work from the current step, and those for positions also from
 * the offset, so both must be set before drawing or hit testing. Going to pixels truncates while
 * going back snaps to a tenth of the step, so a round trip need not return the same time.
 */
#include "animation/time_ruler.h"

#include <cstdlib>

#include "platform/gdi/gdi.h"

namespace motiqa {

const std::array<CSysTime, 17>& TimeScaleSteps() {
  static const std::array<CSysTime, 17> steps{
      CSysTime(100),        CSysTime(200),        CSysTime(500),        CSysTime(1000),      CSysTime(2000),
      CSysTime(5000),       CSysTime(10000),      CSysTime(20000),      CSysTime(30000),     CSysTime(60000),
      CSysTime(120000),     CSysTime(300000),     CSysTime(600000),     CSysTime(1200000),   CSysTime(1800000),
      CSysTime(3600000),    CSysTime(7200000)};
  return steps;
}

// The table index has to match stepIndex, which the class starts at 4. The pens keep the system
// colours of this moment.
TimeRuler::TimeRuler(int height) : height(height), step(TimeScaleSteps()[4]) {
  thinPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  thickPen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_3DDKSHADOW));
}

TimeRuler::~TimeRuler() {
  if (thinPen) DeleteObject(thinPen);
  if (thickPen) DeleteObject(thickPen);
}

std::int64_t TimeRuler::PixelsFromDuration(const CSysTime& time) const {
  return time.TotalMilliseconds() * pixelsPerStep / step.TotalMilliseconds();
}

std::int64_t TimeRuler::XFromTime(const CSysTime& time) const {
  return margin + (time.TotalMilliseconds() - offset.TotalMilliseconds()) * pixelsPerStep / step.TotalMilliseconds();
}

// d is the margin expressed as time. With step 2000 and offset 0, x = 127 gives e = 2540 and d =
// 400, then (100 - 400 + 2540) / 200 * 200 = 2200. The step must be at least 10 ms, or tenth is 0
// and the division fails.
CSysTime TimeRuler::TimeFromX(std::int64_t x) const {
  const std::int64_t s = step.TotalMilliseconds();
  const std::int64_t e = offset.TotalMilliseconds() + x * s / pixelsPerStep;
  const std::int64_t d = std::int64_t{margin} * s / pixelsPerStep;
  if (e <= d) return CSysTime();
  const std::int64_t tenth = s / 10;
  return CSysTime((tenth / 2 - d + e) / tenth * tenth);
}

CSysTime TimeRuler::DurationFromPixels(std::int64_t dx) const {
  const std::int64_t s = step.TotalMilliseconds();
  const std::int64_t tenth = s / 10;
  const std::int64_t a = std::llabs(dx) * s / pixelsPerStep + tenth / 2;
  return CSysTime(a - a % tenth);
}

// A width of 800 spans 8 steps: for 20000 ms the 2 s step covers only 16000 and is passed over,
// the 5 s step covers 40000 and is taken.
void TimeRuler::FitStepToDuration(std::int64_t durationMs, const RECT& area) {
  const double span = (area.right - area.left) / double(pixelsPerStep);
  const auto& steps = TimeScaleSteps();
  for (int i = 0; i < 17; ++i) {
    stepIndex = i;
    step = steps[i];
    if (static_cast<double>(step.TotalMilliseconds()) * span > static_cast<double>(durationMs)) return;
  }
}

void TimeRuler::SmallerStep() {
  if (stepIndex > 0) step = TimeScaleSteps()[--stepIndex];
}

void TimeRuler::LargerStep() {
  if (stepIndex + 1 < 17) step = TimeScaleSteps()[++stepIndex];
}

void TimeRuler::Draw(HDC dc, const RECT& area) const {
  const std::int64_t s = step.TotalMilliseconds();
  const std::int64_t o = offset.TotalMilliseconds();
  CSysTime label((o / s) * s);
  RECT band{area.left, area.top, area.right, area.top + height};
  FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(dc, thinPen);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_3DDKSHADOW));
  // The first line may start left of the area: offset 5000 at step 2000 gives label 4000 and x =
  // area.left + 20 - 50.
  std::int64_t x = area.left + margin - ((pixelsPerStep * o / s) % pixelsPerStep);
  for (; x < area.right; x += pixelsPerStep, label += step) {
    const int ix = static_cast<int>(x);
    RECT text{ix + 2, band.top, ix + pixelsPerStep, band.bottom};
    const mfc::CString t = label.Format();
    DrawTextW(dc, t.GetString(), t.GetLength(), &text, DT_SINGLELINE);
    MoveToEx(dc, ix, area.top, nullptr);
    LineTo(dc, ix, area.bottom);
    for (int i = 1; i <= 9; ++i) {
      const int tx = ix + pixelsPerStep * i / 10;
      const int top = band.top + (i == 5 ? static_cast<int>(0.7 * height) : static_cast<int>(0.85 * height));
      MoveToEx(dc, tx, top, nullptr);
      LineTo(dc, tx, band.bottom);
    }
  }
  SelectObject(dc, thickPen);
  const std::int64_t mx = XFromTime(cursor) + 1;
  // Tested before the cast, so a far-off cursor cannot wrap into view as an int.
  if (mx > -100000 && mx < 100000) {
    MoveToEx(dc, static_cast<int>(mx), area.top, nullptr);
    LineTo(dc, static_cast<int>(mx), area.bottom);
  }
  SelectObject(dc, oldPen);
  SetTextColor(dc, oldText);
}

}  // namespace motiqa
