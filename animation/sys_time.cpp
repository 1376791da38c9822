/*
 * Sums are taken in 64 bits in one unit; the remainder stays in that unit's field and the quotient
 * is carried to the next larger one, ending in the hours, where the limit applies. Multiplying and
 * dividing go through the millisecond total and build a new value from it.
 */
#include "animation/sys_time.h"

#include <cmath>
#include <limits>

namespace motiqa {
namespace {

int Narrow(std::int64_t v) {
  // Fields hold what a 32-bit total would give; beyond that the hours saturate rather than wrap.
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

CSysTime::CSysTime(std::int64_t totalMs) { AddMilliseconds(totalMs); }

void CSysTime::AddMilliseconds(std::int64_t n) {
  // With 59,950 ms held, adding 100 gives 60,050: 50 stays here and 60 seconds are carried,
  // becoming one minute.
  const std::int64_t t = TotalMilliseconds() + n;
  // The total already includes these fields, so they are cleared before the carry refills them.
  hours_ = minutes_ = seconds_ = 0;
  milliseconds_ = static_cast<int>(t % 1000);
  AddSeconds(t / 1000);
}

void CSysTime::AddSeconds(std::int64_t n) {
  const std::int64_t t = TotalSeconds() + n;
  hours_ = minutes_ = 0;
  seconds_ = static_cast<int>(t % 60);
  AddMinutes(t / 60);
}

void CSysTime::AddMinutes(std::int64_t n) {
  const std::int64_t t = TotalMinutes() + n;
  hours_ = 0;
  minutes_ = static_cast<int>(t % 60);
  AddHours(t / 60);
}

void CSysTime::AddHours(std::int64_t n) { hours_ = Narrow(std::int64_t{hours_} + n); }

CSysTime& CSysTime::operator+=(const CSysTime& o) {
  AddMilliseconds(o.milliseconds_);
  AddSeconds(o.seconds_);
  AddMinutes(o.minutes_);
  AddHours(o.hours_);
  return *this;
}

CSysTime& CSysTime::operator-=(const CSysTime& o) {
  SubtractMilliseconds(o.milliseconds_);
  SubtractSeconds(o.seconds_);
  SubtractMinutes(o.minutes_);
  SubtractHours(o.hours_);
  return *this;
}

CSysTime CSysTime::operator*(double x) const {
  const double v = std::trunc(static_cast<double>(TotalMilliseconds()) * x);
  // Written as a negation so that NaN is caught too, ending on the positive side. Either limit
  // saturates the hours.
  if (!(std::fabs(v) < 9.0e18)) return CSysTime(v < 0 ? std::numeric_limits<std::int64_t>::min() / 2
                                                      : std::numeric_limits<std::int64_t>::max() / 2);
  return CSysTime(static_cast<std::int64_t>(v));
}

CSysTime CSysTime::operator/(int n) const {
  // This path returns the fields as they are, while a real division also normalises them.
  if (n == 0) return *this;
  return CSysTime(TotalMilliseconds() / n);
}

mfc::CString CSysTime::Format() const {
  mfc::CString s;
  // One hour, 5 minutes and 3 seconds print as 65:03.
  const long long minutes = TotalMinutes();
  if (milliseconds_ != 0)
    s.Format(L"%02lld:%02d.%03d", minutes, seconds_, milliseconds_);
  else
    s.Format(L"%02lld:%02d", minutes, seconds_);
  return s;
}

}  // namespace motiqa
