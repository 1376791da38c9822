// The time axis of the timeline: a left margin, 100-pixel divisions each one step long
// (one of 17 steps from 100 ms to 2 h), a scrolled offset and the cursor; conversions
// between times and pixels, and the ruler band's painting. All arithmetic is 64-bit, so that
// long animations (hours at the finest step) neither overflow nor wrap.
#pragma once

#include <array>
#include <cstdint>

#include "animation/sys_time.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace motiqa {

/// The ruler's steps, finest first: 100 ms, 200 ms, 500 ms, 1 s, 2 s, 5 s, 10 s, 20 s,
/// 30 s, 1 min, 2 min, 5 min, 10 min, 20 min, 30 min, 1 h, 2 h.
const std::array<CSysTime, 17>& TimeScaleSteps();

class TimeRuler {
 public:
  /// Pixels from the ruler's left edge to time zero.
  static constexpr int margin = 20;
  static constexpr int pixelsPerStep = 100;
  /// Step index 4 (2 s), offset and cursor 0.
  explicit TimeRuler(int height);
  ~TimeRuler();
  TimeRuler(const TimeRuler&) = delete;
  TimeRuler& operator=(const TimeRuler&) = delete;

  /// The first (finest) step at which the area's width shows more than the duration; the
  /// coarsest when none does.
  void FitStepToDuration(std::int64_t durationMs, const RECT& area);
  void SmallerStep();
  void LargerStep();
  /// margin + PixelsFromDuration(time).
  std::int64_t XFromDuration(const CSysTime& time) const { return margin + PixelsFromDuration(time); }
  /// time x pixelsPerStep / step.
  std::int64_t PixelsFromDuration(const CSysTime& time) const;
  /// margin + (time - offset) x pixelsPerStep / step, truncated toward zero.
  std::int64_t XFromTime(const CSysTime& time) const;
  /// The time at x snapped to the nearest tenth of the step (halves up); 0 at or left of the
  /// time area's start.
  CSysTime TimeFromX(std::int64_t x) const;
  /// |dx| x step / pixelsPerStep rounded to a tenth of the step.
  CSysTime DurationFromPixels(std::int64_t dx) const;
  /// The band (labels, step lines, ticks) over area and the cursor line.
  void Draw(HDC dc, const RECT& area) const;
  const CSysTime& GetStepTime() const { return step; }
  void SetStepTime(const CSysTime& t) { step = t; }
  const CSysTime& GetOffset() const { return offset; }
  void SetOffset(const CSysTime& t) { offset = t; }

  int StepIndex() const { return stepIndex; }
  /// The time marker (the cursor line).
  const CSysTime& GetMarker() const { return cursor; }
  void SetMarker(const CSysTime& t) { cursor = t; }
  int Height() const { return height; }

 private:
  int height;
  int stepIndex = 4;
  CSysTime step;
  CSysTime offset;
  CSysTime cursor;
  HPEN thinPen = nullptr;
  HPEN thickPen = nullptr;
};

}  // namespace motiqa
