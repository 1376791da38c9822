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

CTimeRuler::CTimeRuler(int height) : height_(height), step_(TimeScaleSteps()[4]) {
  scalePen_ = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  markerPen_ = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_3DDKSHADOW));
}

CTimeRuler::~CTimeRuler() {
  if (scalePen_) DeleteObject(scalePen_);
  if (markerPen_) DeleteObject(markerPen_);
}

std::int64_t CTimeRuler::Span(const CSysTime& time) const {
  return time.TotalMilliseconds() * kDivision / step_.TotalMilliseconds();
}

std::int64_t CTimeRuler::XOfTime(const CSysTime& time) const {
  return kMargin + (time.TotalMilliseconds() - offset_.TotalMilliseconds()) * kDivision / step_.TotalMilliseconds();
}

CSysTime CTimeRuler::TimeOfX(std::int64_t x) const {
  const std::int64_t s = step_.TotalMilliseconds();
  const std::int64_t e = offset_.TotalMilliseconds() + x * s / kDivision;
  const std::int64_t d = std::int64_t{kMargin} * s / kDivision;
  if (e <= d) return CSysTime();
  const std::int64_t tenth = s / 10;
  return CSysTime((tenth / 2 - d + e) / tenth * tenth);
}

CSysTime CTimeRuler::SpanOfPixels(std::int64_t px) const {
  const std::int64_t s = step_.TotalMilliseconds();
  const std::int64_t tenth = s / 10;
  const std::int64_t a = std::llabs(px) * s / kDivision + tenth / 2;
  return CSysTime(a - a % tenth);
}

void CTimeRuler::FitZoom(std::int64_t durationMs, const RECT& rect) {
  const double span = (rect.right - rect.left) / double(kDivision);
  const auto& steps = TimeScaleSteps();
  for (int i = 0; i < 17; ++i) {
    zoom_ = i;
    step_ = steps[i];
    if (static_cast<double>(step_.TotalMilliseconds()) * span > static_cast<double>(durationMs)) return;
  }
}

void CTimeRuler::ZoomIn() {
  if (zoom_ > 0) step_ = TimeScaleSteps()[--zoom_];
}

void CTimeRuler::ZoomOut() {
  if (zoom_ + 1 < 17) step_ = TimeScaleSteps()[++zoom_];
}

void CTimeRuler::Draw(HDC dc, const RECT& rect) const {
  const std::int64_t s = step_.TotalMilliseconds();
  const std::int64_t o = offset_.TotalMilliseconds();
  CSysTime label((o / s) * s);
  RECT band{rect.left, rect.top, rect.right, rect.top + height_};
  FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(dc, scalePen_);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_3DDKSHADOW));
  std::int64_t x = rect.left + kMargin - ((kDivision * o / s) % kDivision);
  for (; x < rect.right; x += kDivision, label += step_) {
    const int ix = static_cast<int>(x);
    RECT text{ix + 2, band.top, ix + kDivision, band.bottom};
    const mfc::CString t = label.Format();
    DrawTextW(dc, t.GetString(), t.GetLength(), &text, DT_SINGLELINE);
    MoveToEx(dc, ix, rect.top, nullptr);
    LineTo(dc, ix, rect.bottom);
    for (int i = 1; i <= 9; ++i) {
      const int tx = ix + kDivision * i / 10;
      const int top = band.top + (i == 5 ? static_cast<int>(0.7 * height_) : static_cast<int>(0.85 * height_));
      MoveToEx(dc, tx, top, nullptr);
      LineTo(dc, tx, band.bottom);
    }
  }
  SelectObject(dc, markerPen_);
  const std::int64_t mx = XOfTime(marker_) + 1;
  if (mx > -100000 && mx < 100000) {
    MoveToEx(dc, static_cast<int>(mx), rect.top, nullptr);
    LineTo(dc, static_cast<int>(mx), rect.bottom);
  }
  SelectObject(dc, oldPen);
  SetTextColor(dc, oldText);
}

}  // namespace motiqa
