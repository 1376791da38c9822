// Time values of the animation view: key frames, durations, the ruler's step, offset and marker,
// in hours, minutes, seconds and milliseconds, with normalising arithmetic and the text form
// "mm:ss.mmm" (hours folded into the minutes).
#pragma once

#include <cstdint>

#include "platform/mfc/types.h"

namespace motiqa {

class CSysTime {
 public:
  CSysTime() = default;
  /// The four fields as given, not normalised.
  CSysTime(int hours, int minutes, int seconds, int milliseconds)
      : hours_(hours), minutes_(minutes), seconds_(seconds), milliseconds_(milliseconds) {}
  /// From a total in milliseconds, normalised (a negative total gives non-positive fields).
  explicit CSysTime(std::int64_t totalMs);
  CSysTime(const CSysTime&) = default;
  CSysTime& operator=(const CSysTime&) = default;
  virtual ~CSysTime() = default;

  int Hours() const { return hours_; }
  int Minutes() const { return minutes_; }
  int Seconds() const { return seconds_; }
  int Milliseconds() const { return milliseconds_; }
  std::int64_t TotalMinutes() const { return std::int64_t{hours_} * 60 + minutes_; }
  std::int64_t TotalSeconds() const { return TotalMinutes() * 60 + seconds_; }
  /// The total in milliseconds, in 64 bits: hours grow without an upper bound.
  std::int64_t TotalMilliseconds() const { return TotalSeconds() * 1000 + milliseconds_; }

  void AddMilliseconds(std::int64_t n);
  void AddSeconds(std::int64_t n);
  void AddMinutes(std::int64_t n);
  void AddHours(std::int64_t n);
  void SubtractMilliseconds(std::int64_t n) { AddMilliseconds(-n); }
  void SubtractSeconds(std::int64_t n) { AddSeconds(-n); }
  void SubtractMinutes(std::int64_t n) { AddMinutes(-n); }
  void SubtractHours(std::int64_t n) { AddHours(-n); }

  CSysTime& operator+=(const CSysTime& o);
  CSysTime& operator-=(const CSysTime& o);
  CSysTime operator+(const CSysTime& o) const { return CSysTime(*this) += o; }
  CSysTime operator-(const CSysTime& o) const { return CSysTime(*this) -= o; }
  /// The value made from the total times x, truncated toward zero.
  CSysTime operator*(double x) const;
  /// The value made from the total divided by n (truncating); unchanged when n is 0.
  CSysTime operator/(int n) const;
  bool operator<(const CSysTime& o) const { return TotalMilliseconds() < o.TotalMilliseconds(); }
  bool operator>(const CSysTime& o) const { return TotalMilliseconds() > o.TotalMilliseconds(); }
  bool operator==(const CSysTime& o) const { return TotalMilliseconds() == o.TotalMilliseconds(); }

  /// "%02d:%02d.%03d" of total minutes, seconds and milliseconds, or "%02d:%02d" when the
  /// milliseconds are 0.
  mfc::CString Format() const;

 private:
  int hours_ = 0, minutes_ = 0, seconds_ = 0, milliseconds_ = 0;
};

}  // namespace motiqa
