// The time axis of the timeline: a left margin, 100-pixel divisions each one zoom step long
// (one of 17 steps from 100 ms to 2 h), a scrolled offset and the time marker; conversions
// between times and pixels, and the ruler band's painting. All arithmetic is 64-bit, so that
// long animations (hours at the finest step) neither overflow nor wrap.
#pragma once

#include <array>
#include <cstdint>

#include "animation/sys_time.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace motiqa {

/// The ruler's zoom steps, finest first: 100 ms, 200 ms, 500 ms, 1 s, 2 s, 5 s, 10 s, 20 s,
/// 30 s, 1 min, 2 min, 5 min, 10 min, 20 min, 30 min, 1 h, 2 h.
const std::array<CSysTime, 17>& TimeScaleSteps();

class CTimeRuler {
 public:
  static constexpr int kMargin = 20;
  static constexpr int kDivision = 100;
  /// Zoom index 4 (2 s), offset and marker 0.
  explicit CTimeRuler(int height);
  ~CTimeRuler();
  CTimeRuler(const CTimeRuler&) = delete;
  CTimeRuler& operator=(const CTimeRuler&) = delete;

  /// margin + (time - offset) x division / step, truncated toward zero.
  std::int64_t XOfTime(const CSysTime& time) const;
  /// time x division / step.
  std::int64_t Span(const CSysTime& time) const;
  /// margin + Span(time).
  std::int64_t SpanFromMargin(const CSysTime& time) const { return kMargin + Span(time); }
  /// The time at x snapped to the nearest tenth of the step (halves up); 0 at or left of the
  /// time area's start.
  CSysTime TimeOfX(std::int64_t x) const;
  /// |px| x step / division rounded to a tenth of the step.
  CSysTime SpanOfPixels(std::int64_t px) const;
  /// The first (finest) step at which the rectangle's width shows more than the duration; the
  /// coarsest when none does.
  void FitZoom(std::int64_t durationMs, const RECT& rect);
  void ZoomIn();
  void ZoomOut();
  int ZoomIndex() const { return zoom_; }
  const CSysTime& GetStep() const { return step_; }
  const CSysTime& GetMarker() const { return marker_; }
  void SetMarker(const CSysTime& t) { marker_ = t; }
  const CSysTime& GetOffset() const { return offset_; }
  void SetOffset(const CSysTime& t) { offset_ = t; }
  int Height() const { return height_; }
  /// The band (labels, division lines, ticks) over rect and the marker line.
  void Draw(HDC dc, const RECT& rect) const;

 private:
  int height_;
  int zoom_ = 4;
  CSysTime step_;
  CSysTime offset_;
  CSysTime marker_;
  HPEN scalePen_ = nullptr;
  HPEN markerPen_ = nullptr;
};

}  // namespace motiqa
