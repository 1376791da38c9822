// The thermal-transient library's sessions (see qlarlib.h for formats and meanings).
#include "platform/qlarlib/qlarlib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/qlarlib/rc_network.h"

// One transient and what is computed from it. NewSession fills it, after which times is never
// empty, strictly increasing and as long as values. The getters that need curves call Derive
// first.
struct qlarlib_session {
  std::vector<double> times;   // s, non-decreasing, one sample per time
  std::vector<double> values;  // temperature
  // The first sample's value, taken at opening. A correction changes the values but leaves this
  // alone.
  double baseline = 0;         // the temperature the rise is counted from
  double power = 0;
  // Only handed back to the caller; the rise is counted from baseline instead.
  double initialTemperature = 0;
  int perDecade = 20;
  int maxPoints = 1000;
  // Derived lazily, dropped when the samples change.
  bool derived = false;
  std::vector<double> zthTimes, zth;
  std::vector<qlarlib::RcStage> foster, cauer;
  // Backs the pointer qlarlib_get_spice_model returns, so that text lasts until the next model is
  // built or the session is closed.
  std::string model;
  // A measurement's own correction, made and applied when its file was opened.
  bool corrected = false;
  // Meaningful only while corrected is true.
  qlarlib_initial_correction correction{};
};

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr std::size_t kMaxRecords = 1000000;
// The structure function comes from a ladder of at most this many stages; longer continued
// fractions lose their digits.
constexpr int kStructureStages = 10;

// A finite decimal number filling the field, blanks around it allowed; whatever the locale.
bool ParseNumber(std::string_view field, double& value) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  // from_chars does not accept a leading plus, so it is dropped here.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be used up, so "12,5" fails at the comma. "inf" and "nan" do parse, and
  // the last test turns them away. A false return may still have changed value.
  return ec == std::errc() && end == field.data() + field.size() && std::isfinite(value);
}

// Empty fields are kept: "a", two tabs and "b" give three fields, and an empty line gives one. The
// views point into the caller's line and go stale when it is read into again.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool ValidConstants(int perDecade, int maxPoints) {
  // The lower limit of 2 on maxPoints is relied on in Derive, where it is the upper bound of a
  // clamp starting at 2 and n - 1 is a divisor.
  return perDecade >= 1 && perDecade <= 1000 && maxPoints >= 2 && maxPoints <= 100000;
}

// Sorted samples with one value per time (the later sample of equal times wins); false when
// the times go back or a number is not finite.
bool Normalise(std::vector<double>& times, std::vector<double>& values) {
  std::vector<double> t, v;
  t.reserve(times.size());
  v.reserve(values.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!std::isfinite(times[i]) || !std::isfinite(values[i])) return false;
    if (!t.empty() && times[i] < t.back()) return false;
    if (!t.empty() && times[i] == t.back()) {
      // Times 0, 1, 1, 2 with values 20, 21, 22, 23 become 0, 1, 2 with 20, 22, 23.
      v.back() = values[i];
      continue;
    }
    t.push_back(times[i]);
    v.push_back(values[i]);
  }
  times.swap(t);
  values.swap(v);
  // Refusing an empty list lets NewSession read values.front().
  return !times.empty();
}

qlarlib_session* NewSession(std::vector<double> times, std::vector<double> values, double power,
                            double initialTemperature, int perDecade, int maxPoints) {
  // Written as !(power > 0) so that NaN is refused along with zero and negative power; the rise is
  // later divided by it.
  if (!ValidConstants(perDecade, maxPoints) || !(power > 0) || !std::isfinite(power)) return nullptr;
  if (!Normalise(times, values)) return nullptr;
  auto* s = new (std::nothrow) qlarlib_session;
  if (!s) return nullptr;
  // Read after Normalise, which may replace the first value, and before values is moved away.
  s->baseline = values.front();
  s->times = std::move(times);
  s->values = std::move(values);
  s->power = power;
  s->initialTemperature = initialTemperature;
  s->perDecade = perDecade;
  s->maxPoints = maxPoints;
  return s;
}

double RiseAt(const qlarlib_session& s, double t) {
  // Linear in log time between the samples around t (times are positive here).
  const auto& ts = s.times;
  auto it = std::lower_bound(ts.begin(), ts.end(), t);
  // Past the last sample the curve holds its last value.
  if (it == ts.end()) return s.values.back() - s.baseline;
  const std::size_t i = static_cast<std::size_t>(it - ts.begin());
  // No interpolation on an exact hit, before the first sample, or when the earlier time is not
  // positive and so has no logarithm.
  if (*it == t || i == 0 || !(ts[i - 1] > 0)) return s.values[i] - s.baseline;
  // With rises of 2 at 1 s and 6 at 100 s, t = 10 s gives w = 0.5 and a rise of 4.
  const double w = std::log(t / ts[i - 1]) / std::log(ts[i] / ts[i - 1]);
  return s.values[i - 1] + w * (s.values[i] - s.values[i - 1]) - s.baseline;
}

// Fills the impedance curve and both ladders once. When there are fewer than two distinct positive
// times it leaves them empty, which the getters report as size 0.
void Derive(qlarlib_session& s) {
  if (s.derived) return;
  s.derived = true;
  s.zthTimes.clear();
  s.zth.clear();
  s.foster.clear();
  s.cauer.clear();
  // Times at or below zero have no place on a logarithmic axis, so the curve starts at the first
  // positive one.
  const auto first = std::upper_bound(s.times.begin(), s.times.end(), 0.0);
  if (first == s.times.end()) return;
  const double t0 = *first, t1 = s.times.back();
  if (!(t1 > t0)) return;
  const double decades = std::log10(t1 / t0);
  // From 1 s to 100 s is two decades; at 20 a decade that makes 41 points, fewer if maxPoints is
  // lower.
  const int n = std::clamp(static_cast<int>(std::floor(decades * s.perDecade)) + 1, 2, s.maxPoints);
  for (int k = 0; k < n; ++k) {
    // The last point is t1 itself, so rounding in pow cannot put it beside the last sample.
    const double t = k == n - 1 ? t1 : t0 * std::pow(10.0, decades * k / (n - 1));
    s.zthTimes.push_back(t);
    s.zth.push_back(RiseAt(s, t) / s.power);
  }
  s.foster = qlarlib::FitFoster(s.zthTimes, s.zth);
  // Only the Cauer ladder is built from the reduced stages; foster keeps the full fit, which the
  // SPICE model reduces by its own count.
  s.cauer = qlarlib::FosterToCauer(qlarlib::ReduceFoster(s.foster, kStructureStages));
}

// Least squares of rise = a + b sqrt(t) over the samples in [start, end]; false with fewer than two.
bool FitSqrt(const qlarlib_session& s, double start, double end, double& a, double& b, double& rms) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < s.times.size(); ++i) {
    if (s.times[i] < start || s.times[i] > end) continue;
    const double x = std::sqrt(std::max(0.0, s.times[i])), y = s.values[i] - s.baseline;
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // Zero when all the samples share one x, as when none has a positive time; no slope exists then,
  // and a and b are left as they were.
  const double d = n * sxx - sx * sx;
  if (n < 2 || !(d > 0)) return false;
  b = (n * sxy - sx * sy) / d;
  // Rises of 3 at 1 s and 5 at 4 s have x = 1 and 2, so d = 1, b = 2 and a = 1.
  a = (sy - b * sx) / n;
  double e = 0;
  for (std::size_t i = 0; i < s.times.size(); ++i) {
    if (s.times[i] < start || s.times[i] > end) continue;
    const double r = s.values[i] - s.baseline - a - b * std::sqrt(std::max(0.0, s.times[i]));
    e += r * r;
  }
  rms = std::sqrt(e / n);
  return std::isfinite(a) && std::isfinite(b);
}

void AppendNumber(std::string& out, double v) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal mark is always a point, as the netlist needs.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendElement(std::string& out, char kind, std::size_t index, const std::string& a, const std::string& b,
                   double value) {
  out += kind;
  out += std::to_string(index);
  // Kind R, index 1, nodes junction and n1 and value 0.25 give "R1 junction n1 0.25".
  out += ' ' + a + ' ' + b + ' ';
  AppendNumber(out, value);
  out += '\n';
}

// Measures the correction without changing the samples. Every early return after the reset leaves
// the zeroed result, whose kind 0 the apply function takes as nothing to do.
void ComputeCorrection(qlarlib_session* session, qlarlib_initial_correction* correction) {
  if (!correction) return;
  *correction = qlarlib_initial_correction{};
  if (!session) return;
  // The window is the first decade after the first sample of the heating.
  const auto first = std::upper_bound(session->times.begin(), session->times.end(), 0.0);
  if (first == session->times.end()) return;
  const double start = *first;
  double end = start;
  int inside = 0;
  // end stops at the last sample inside the decade: a first time of 1 s admits samples up to 10 s.
  for (auto it = first; it != session->times.end() && *it <= start * 10; ++it, ++inside) end = *it;
  double a = 0, b = 0, rms = 0;
  // Two samples would fit any line exactly, so at least three are asked for.
  if (inside < 3 || !FitSqrt(*session, start, end, a, b, rms)) return;
  *correction = {1, 0, start, end, a, b, rms};
}

}  // namespace

extern "C" {

qlarlib_session* qlarlib_open_session_from_fileW(const wchar_t* path, int perDecade, int maxPoints) {
  if (!path || !ValidConstants(perDecade, maxPoints)) return nullptr;
  // An exception must not leave a C function, so a failed allocation or read error also ends as
  // null.
  try {
    const std::filesystem::path file = platform::PathFromWide(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    double power = 0, initial = 0;
    bool hasPower = false, hasInitial = false;
    long timeColumn = -1, valueColumn = -1;
    std::vector<double> times, values;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      const auto fields = SplitTabs(line);
      // Until the header is found, each line is a key with its value or the header itself.
      // Afterwards every line that is not blank must be a sample.
      if (timeColumn < 0) {
        const auto t = std::find(fields.begin(), fields.end(), "PhysTime");
        const auto v = std::find(fields.begin(), fields.end(), "Value");
        // The two columns may stand in any order and among others, whose contents are ignored.
        if (t != fields.end() && v != fields.end()) {
          timeColumn = static_cast<long>(t - fields.begin());
          valueColumn = static_cast<long>(v - fields.begin());
        } else if (fields.size() == 2 && fields[0] == "Power") {
          if (!ParseNumber(fields[1], power)) return nullptr;
          hasPower = true;
        } else if (fields.size() == 2 && fields[0] == "InitialTemperature") {
          if (!ParseNumber(fields[1], initial)) return nullptr;
          hasInitial = true;
        } else {
          return nullptr;  // neither a known key nor the header
        }
        continue;
      }
      double t = 0, v = 0;
      // The length test comes first because it guards the two index reads after it.
      if (static_cast<long>(fields.size()) <= std::max(timeColumn, valueColumn) ||
          !ParseNumber(fields[timeColumn], t) || !ParseNumber(fields[valueColumn], v))
        return nullptr;
      // Counts rows as read, before equal times are merged.
      if (times.size() == kMaxRecords) return nullptr;
      times.push_back(t);
      values.push_back(v);
    }
    if (timeColumn < 0 || !hasPower || times.empty()) return nullptr;
    if (!hasInitial) initial = values.front();
    qlarlib_session* s =
        NewSession(std::move(times), std::move(values), power, initial, perDecade, maxPoints);
    if (s) {
      // A measurement comes corrected; simulated transients get the same correction applied.
      ComputeCorrection(s, &s->correction);
      qlarlib_apply_initial_correction(s, &s->correction);
      s->corrected = true;
    }
    return s;
  } catch (...) {
    return nullptr;
  }
}

// Copies the caller's arrays and applies no correction; the caller can fetch one and apply it.
qlarlib_session* qlarlib_open_session(int count, const double* times, const double* values, double power,
                                      int perDecade, int maxPoints) {
  if (count < 1 || !times || !values) return nullptr;
  try {
    std::vector<double> t(times, times + count), v(values, values + count);
    const double initial = v.front();
    return NewSession(std::move(t), std::move(v), power, initial, perDecade, maxPoints);
  } catch (...) {
    return nullptr;
  }
}

// Null is allowed. Closing also ends the life of the last model text.
void qlarlib_close_session(qlarlib_session* session) { delete session; }

int qlarlib_get_zth_size(qlarlib_session* session) {
  if (!session) return 0;
  Derive(*session);
  return static_cast<int>(session->zth.size());
}

int qlarlib_get_zth(qlarlib_session* session, int n, double* times, double* zth) {
  if (!session || !times || !zth) return 0;
  Derive(*session);
  // n must be exactly what qlarlib_get_zth_size returns; otherwise nothing is written.
  if (session->zth.empty() || n != static_cast<int>(session->zth.size())) return 0;
  std::copy(session->zthTimes.begin(), session->zthTimes.end(), times);
  std::copy(session->zth.begin(), session->zth.end(), zth);
  return 1;
}

double qlarlib_get_power(qlarlib_session* session) { return session ? session->power : 0.0; }

double qlarlib_get_initial_temperature(qlarlib_session* session) {
  return session ? session->initialTemperature : 0.0;
}

double qlarlib_get_measurement_time(qlarlib_session* session) {
  return session ? session->times.back() - session->times.front() : 0.0;
}

int qlarlib_get_sf_size(qlarlib_session* session) {
  if (!session) return 0;
  Derive(*session);
  return static_cast<int>(session->cauer.size());
}

int qlarlib_get_sf(qlarlib_session* session, int m, double* rth, double* s, double* cth) {
  if (!session || !rth || !s || !cth) return 0;
  Derive(*session);
  if (session->cauer.empty() || m != static_cast<int>(session->cauer.size())) return 0;
  double r = 0, c = 0;
  for (std::size_t k = 0; k < session->cauer.size(); ++k) {
    r += session->cauer[k].r;
    c += session->cauer[k].c;
    rth[k] = r;
    cth[k] = c;
    // rth and cth are running sums, while s is the stage's own ratio. Stages of r 2, c 4 and r 3,
    // c 3 give rth 2, 5, cth 4, 7 and s 2, 1.
    s[k] = session->cauer[k].c / session->cauer[k].r;
  }
  return 1;
}

void qlarlib_get_initial_correction(qlarlib_session* session, qlarlib_initial_correction* correction) {
  // A session from a file answers with the correction stored at opening; measuring again would see
  // samples already corrected.
  if (correction && session && session->corrected)
    *correction = session->correction;
  else
    ComputeCorrection(session, correction);
}

int qlarlib_apply_initial_correction(qlarlib_session* session, const qlarlib_initial_correction* correction) {
  if (!session || !correction) return 0;
  const double start = correction->windowStart, end = correction->windowEnd;
  if (correction->kind == 0 || start == end) return 1;
  if (correction->kind != 1 || !std::isfinite(start) || !std::isfinite(end) || !(start < end)) return 0;
  double a = 0, b = 0, rms = 0;
  // Only the kind and the window are taken from the argument; the line is fitted afresh to the
  // session's samples.
  if (!FitSqrt(*session, start, end, a, b, rms)) return 0;
  for (std::size_t i = 0; i < session->times.size(); ++i) {
    // Samples before the window's end are replaced by the fitted line, then all are lowered by a.
    // With baseline 25, a = 2 and b = 3, the sample at 4 s becomes 31, and a later 45 becomes 43.
    if (session->times[i] < end)
      session->values[i] = session->baseline + a + b * std::sqrt(std::max(0.0, session->times[i]));
    session->values[i] -= a;
  }
  // The next getter rebuilds the curves, whose size may have been read before this call.
  session->derived = false;
  return 1;
}

const char* qlarlib_get_spice_model(qlarlib_session* session, int kind, int stages, double extent) {
  if (!session || (kind != 1 && kind != 2) || stages < 1 || !std::isfinite(extent)) return nullptr;
  try {
    Derive(*session);
    if (session->foster.empty()) return nullptr;
    std::vector<qlarlib::RcStage> net = qlarlib::ReduceFoster(session->foster, stages);
    if (kind == 2) {
      net = qlarlib::FosterToCauer(net);
      if (net.empty()) return nullptr;
      if (extent > 0) {
        double r = 0;
        for (std::size_t k = 0; k < net.size(); ++k) {
          r += net[k].r;
          // Stages past the extent are folded into the one that reaches it, so the totals stay the
          // same. Resistances 1, 2, 3, 4 with extent 2.5 stop at the second stage and become 1 and
          // 9.
          if (r >= extent && k + 1 < net.size()) {
            for (std::size_t j = k + 1; j < net.size(); ++j) {
              net[k].r += net[j].r;
              net[k].c += net[j].c;
            }
            net.resize(k + 1);
            break;
          }
        }
      }
    }
    std::string& out = session->model;
    out = kind == 1 ? "* Thermal RC network, Foster, " : "* Thermal RC network, Cauer, ";
    out += std::to_string(net.size()) + " stages; R in K/W, C in J/K\n";
    out +=
        kind == 1 ? ".SUBCKT THERMAL_FOSTER junction ambient\n" : ".SUBCKT THERMAL_CAUER junction ambient\n";
    // Three stages run junction, n1, n2, ambient.
    auto node = [&](std::size_t k) {
      if (k == 0) return std::string("junction");
      if (k == net.size()) return std::string("ambient");
      return "n" + std::to_string(k);
    };
    for (std::size_t k = 0; k < net.size(); ++k) {
      // In the Foster form R and C lie in parallel between the same two nodes; in the Cauer form
      // each C goes to ambient and the R leads on to the next node.
      if (kind == 1) {
        AppendElement(out, 'R', k + 1, node(k), node(k + 1), net[k].r);
        AppendElement(out, 'C', k + 1, node(k), node(k + 1), net[k].c);
      } else {
        AppendElement(out, 'C', k + 1, node(k), "ambient", net[k].c);
        AppendElement(out, 'R', k + 1, node(k), node(k + 1), net[k].r);
      }
    }
    out += ".ENDS\n";
    return out.c_str();
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
