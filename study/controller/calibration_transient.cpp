/*
 * Gets transient curves and SPICE models from qlarlib, which is loaded at run time. A session is
 * opened either from a measurement file or from a goal history read here, then optionally
 * corrected, then asked for its curves or its model text, and closed by ScopedSession on each way
 * out. The correction has to come before the queries, since these read the session as it stands.
 * Failures are logged where they occur and reach the caller as false or a null session.
 */
#include "study/controller/calibration_transient.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/base/c_locale.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace {

// A goal history is one line per solver step; these bounds keep a damaged file harmless.
constexpr std::uintmax_t kMaxHistoryBytes = 64u << 20;
// Counts accepted records only. It also keeps the point count, with the starting point added, well
// inside the int that the library call takes.
constexpr std::size_t kMaxHistoryRecords = 1000000;
// Zth points per decade and the largest number of Zth points, as the library expects them.
constexpr int kPointsPerDecade = 20;
constexpr int kMaxPoints = 1000;

void Log(std::wstring_view text) { platform::WriteProductLog(platform::kLogProblem, text); }
void Log(std::string_view text) { platform::WriteProductLog(platform::kLogProblem, text); }

// The library's exports, bound by name at the first call of any of them.
struct Library {
  // decltype takes each slot's type from the library header without linking to the function. dlsym
  // checks nothing but the name, so that header must match the installed library.
  decltype(&qlarlib_open_session_from_fileW) openFromFile = nullptr;
  decltype(&qlarlib_open_session) open = nullptr;
  decltype(&qlarlib_close_session) close = nullptr;
  decltype(&qlarlib_get_zth_size) zthSize = nullptr;
  decltype(&qlarlib_get_zth) zth = nullptr;
  decltype(&qlarlib_get_power) power = nullptr;
  decltype(&qlarlib_get_initial_temperature) initialTemperature = nullptr;
  decltype(&qlarlib_get_measurement_time) measurementTime = nullptr;
  decltype(&qlarlib_get_sf_size) sfSize = nullptr;
  decltype(&qlarlib_get_sf) sf = nullptr;
  decltype(&qlarlib_get_initial_correction) getCorrection = nullptr;
  decltype(&qlarlib_apply_initial_correction) applyCorrection = nullptr;
  decltype(&qlarlib_get_spice_model) spice = nullptr;
  // True only when all the exports were found; the pointers may be called only then.
  bool loaded = false;
};

// The static is initialised once, even with several threads calling, and a failed load is
// remembered too: it is not tried again until the process restarts. The handle is not closed, so
// the pointers stay valid.
const Library& Qlarlib() {
  static const Library library = [] {
    Library l;
    constexpr const char* kName = "libqlarlib.so";
    // Beside the module that holds this code (the installation's lib folder), else by run path.
    void* handle = nullptr;
    Dl_info self{};
    // dladdr finds the file that contains this very function, which gives the folder to look in
    // first.
    if (dladdr(reinterpret_cast<const void*>(&Qlarlib), &self) && self.dli_fname) {
      const fs::path beside = fs::path(self.dli_fname).parent_path() / kName;
      handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror describes the latest failure, here the search by bare name, and may return null.
      const char* why = dlerror();
      platform::WriteProductLog(
          platform::kLogFailure,
          std::string("the thermal-transient library cannot be loaded: ") + (why ? why : kName));
      return l;
    }
    bool all = true;
    // Each missing export is logged before the load is given up, so one run shows the complete
    // list.
    auto bind = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
      if (!slot) {
        platform::WriteProductLog(platform::kLogFailure,
                                  std::string("the thermal-transient library has no ") + name);
        all = false;
      }
    };
    bind(l.openFromFile, "qlarlib_open_session_from_fileW");
    bind(l.open, "qlarlib_open_session");
    bind(l.close, "qlarlib_close_session");
    bind(l.zthSize, "qlarlib_get_zth_size");
    bind(l.zth, "qlarlib_get_zth");
    bind(l.power, "qlarlib_get_power");
    bind(l.initialTemperature, "qlarlib_get_initial_temperature");
    bind(l.measurementTime, "qlarlib_get_measurement_time");
    bind(l.sfSize, "qlarlib_get_sf_size");
    bind(l.sf, "qlarlib_get_sf");
    bind(l.getCorrection, "qlarlib_get_initial_correction");
    bind(l.applyCorrection, "qlarlib_apply_initial_correction");
    bind(l.spice, "qlarlib_get_spice_model");
    l.loaded = all;
    return l;
  }();
  return library;
}

struct SessionCloser {
  void operator()(qlarlib_session* s) const { CloseSession(s); }
};
using ScopedSession = std::unique_ptr<qlarlib_session, SessionCloser>;

// The initialiser goes by position, so its order must follow the library's struct.
// LoadMeasuredTransient copies the same fields back by name.
qlarlib_initial_correction ToLibrary(const InitialCorrection& c) {
  return {c.kind, c.padding, c.start, c.end, c.fitted[0], c.fitted[1], c.fitted[2]};
}

// Applies a correction in force; a refusal is logged and the work goes on uncorrected.
void ApplyCorrection(QlarlibSession session, const InitialCorrection& correction, const std::wstring& path) {
  if (!IsCorrectionInForce(correction)) return;
  const Library& q = Qlarlib();
  const qlarlib_initial_correction c = ToLibrary(correction);
  if (!q.loaded || q.applyCorrection(session, &c) == 0)
    Log(L"qlarlib failed to apply initial correction " + path);
}

}  // namespace

// An empty window means no correction: start 0 and end 0 is off, start 0 and end 0.002 is on.
bool IsCorrectionInForce(const InitialCorrection& c) { return !(c.start == c.end); }

// The fitted values are left out, so corrections of the same kind and window match whatever the
// fit gave.
bool SameCorrection(const InitialCorrection& a, const InitialCorrection& b) {
  return a.kind == b.kind && a.start == b.start && a.end == b.end;
}

// Compares whole tab-separated names and returns a zero-based position, or -1: in a header of
// Iteration, PhysTime, Value, the name Value gives 2.
std::int64_t FindColumn(std::string_view header, std::string_view name) {
  std::int64_t position = 0;
  for (;;) {
    const auto tab = header.find('\t');
    // In the last column tab is npos, and substr then takes the rest of the header.
    if (header.substr(0, tab) == name) return position;
    if (tab == std::string_view::npos) return -1;
    header.remove_prefix(tab + 1);
    ++position;
  }
}

// Leaves value untouched when it returns false, as for a line with too few columns.
bool ReadColumnValue(std::string_view line, std::int64_t position, double& value) {
  if (position < 0) return false;
  for (std::int64_t k = 0; k < position; ++k) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    line.remove_prefix(tab + 1);
  }
  // strtod needs a terminated string, which a view into the line is not.
  const std::string field(line.substr(0, line.find('\t')));
  // strtod takes its decimal separator from the locale; under a comma locale 1.5 would be read as
  // 1.
  platform::CLocaleScope c;
  const double read = std::strtod(field.c_str(), nullptr);
  // Refuses nan, inf and numbers too large for a double, which strtod returns as infinity.
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

// Appends to both arrays without clearing them, so a starting point put in by the caller stays
// first.
bool ReadGoalHistory(const std::wstring& path, znq_shared_array<double>& times,
                     znq_shared_array<double>& values) {
  const fs::path file = platform::PathFromWide(path);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  std::ifstream in;
  // A missing file and one over the size limit both leave the stream closed and end in the same
  // log entry.
  if (!ec && size <= kMaxHistoryBytes) in.open(file);
  if (!in.is_open()) {
    Log(L"can't open " + path);
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    Log(L"can't read " + path);
    return false;
  }
  // getline keeps the carriage return of a CRLF file; left in place, a last column named Value
  // would not be found.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::int64_t timeColumn = FindColumn(line, "PhysTime");
  const std::int64_t valueColumn = FindColumn(line, "Value");
  if (timeColumn < 0 || valueColumn < 0) {
    Log(L"unknown file format " + path);
    return false;
  }
  std::size_t records = 0;
  while (std::getline(in, line) && records < kMaxHistoryRecords) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double t = 0, v = 0;
    // Both numbers must be readable before either is stored, which keeps times and values the same
    // length.
    if (ReadColumnValue(line, timeColumn, t) && ReadColumnValue(line, valueColumn, v)) {
      times.push_back(t);
      values.push_back(v);
      ++records;
    }
  }
  if (times.empty()) {
    Log(L"can't find data in " + path);
    return false;
  }
  return true;
}

// The caller owns the session and must hand it to CloseSession. Null means the library is not
// loaded or refused the file.
QlarlibSession OpenMeasuredSession(const std::wstring& path) {
  const Library& q = Qlarlib();
  platform::CLocaleScope c;
  QlarlibSession s = q.loaded ? q.openFromFile(path.c_str(), kPointsPerDecade, kMaxPoints) : nullptr;
  if (!s) Log(L"qlarlib failed to open session from " + path);
  return s;
}

QlarlibSession OpenGoalSession(const std::wstring& path, double power, double initialValue) {
  platform::CLocaleScope c;
  znq_shared_array<double> times, values;
  times.reserve(256);
  values.reserve(256);
  times.push_back(0.0);
  // The history is preceded by the point (0, initialValue), so the curve starts from the state
  // before the first solver record.
  values.push_back(initialValue);
  if (!ReadGoalHistory(path, times, values)) {
    Log(L"failed to load goal from: " + path);
    return nullptr;
  }
  const Library& q = Qlarlib();
  QlarlibSession s = q.loaded ? q.open(static_cast<int>(times.size()), times.data(), values.data(), power,
                                       kPointsPerDecade, kMaxPoints)
                              : nullptr;
  if (!s) Log(L"qlarlib failed to open session with data from " + path);
  return s;
}

// Accepts null, so the result of a failed open can be passed on unchecked.
void CloseSession(QlarlibSession session) {
  if (session && Qlarlib().loaded) Qlarlib().close(session);
}

bool GetTransientCurves(QlarlibSession session, TransientCurves& curves, double& power,
                        double& initialTemperature, double& measurementTime) {
  const Library& q = Qlarlib();
  curves.detach();
  // Five entries exist before the first failure exit, so even a failed call leaves a list long
  // enough for the indexes ComputeFitErrors uses.
  curves.resize(5);
  for (auto& array : curves) array.detach();
  if (!q.loaded || !session) {
    Log("qlarlib failed to get zth curve");
    return false;
  }
  // A negative size would turn into a huge one in the cast to size_t, hence the floor of 0.
  const int n = std::max(0, q.zthSize(session));
  curves[0].resize(static_cast<std::size_t>(n));
  curves[1].resize(static_cast<std::size_t>(n));
  if (q.zth(session, n, curves[0].data(), curves[1].data()) == 0) {
    Log("qlarlib failed to get zth curve");
    return false;
  }
  // These three are set before the structure function is read, so they may have changed although
  // the call returns false.
  power = q.power(session);
  initialTemperature = q.initialTemperature(session);
  measurementTime = q.measurementTime(session);
  const int m = std::max(0, q.sfSize(session));
  // Array 2 holds the abscissas for the ordinates in 3 and 4, so all three get one length.
  for (int k = 2; k <= 4; ++k) curves[k].resize(static_cast<std::size_t>(m));
  if (q.sf(session, std::max(0, q.sfSize(session)), curves[2].data(), curves[3].data(), curves[4].data()) ==
      0) {
    Log("qlarlib failed to get structure function");
    return false;
  }
  return true;
}

// When no session opens, none of the outputs is touched. Otherwise the correction is filled in
// even if reading the curves fails.
bool LoadMeasuredTransient(const std::wstring& path, TransientCurves& curves, double& power,
                           double& initialTemperature, double& measurementTime,
                           InitialCorrection& correction) {
  ScopedSession session(OpenMeasuredSession(path));
  if (!session) return false;
  const bool ok = GetTransientCurves(session.get(), curves, power, initialTemperature, measurementTime);
  qlarlib_initial_correction c{};
  // A session that opened proves the library is loaded, so the pointer needs no test. c starts
  // zeroed: if nothing is written to it, start equals end and no correction is in force.
  Qlarlib().getCorrection(session.get(), &c);
  correction.kind = c.kind;
  correction.padding = c.reserved;
  correction.start = c.windowStart;
  correction.end = c.windowEnd;
  correction.fitted[0] = c.a;
  correction.fitted[1] = c.b;
  correction.fitted[2] = c.residual;
  return ok;
}

bool LoadSimulatedTransient(double power, double initialValue, const InitialCorrection& correction,
                            const std::wstring& goalHistoryPath, TransientCurves& curves, double& outPower,
                            double& outInitialTemperature, double& outMeasurementTime) {
  ScopedSession session(OpenGoalSession(goalHistoryPath, power, initialValue));
  if (!session) return false;
  // Must precede the reading of the curves, or they would come out uncorrected.
  ApplyCorrection(session.get(), correction, goalHistoryPath);
  return GetTransientCurves(session.get(), curves, outPower, outInitialTemperature, outMeasurementTime);
}

bool WriteSpiceModel(QlarlibSession session, const std::wstring& target, double extent, int stages,
                     int kind) {
  const Library& q = Qlarlib();
  platform::CLocaleScope c;
  // The library takes kind, stages, extent, the reverse of this function's parameter order. Kind
  // and stages are both int, so swapping them would still compile.
  const char* text = q.loaded && session ? q.spice(session, kind, stages, extent) : nullptr;
  if (!text) {
    Log("qlarlib failed to get model");
    return false;
  }
  // Opened only once the text is in hand, so a failure in the library leaves an existing target as
  // it was.
  std::ofstream out(platform::PathFromWide(target), std::ios::trunc);
  if (!out) {
    Log(L"Calibration model export failed. Can't open " + target);
    return false;
  }
  out << text;
  // Closing flushes the buffer and records a failed write in the stream state; left to the
  // destructor, that error would go unnoticed.
  out.close();
  // A full disk is a failed export too, not a short file reported as written.
  if (!out) {
    Log(L"Calibration model export failed. Can't open " + target);
    return false;
  }
  return true;
}

// Uses the correction passed in, not the one stored with the measurement, which
// LoadMeasuredTransient reads.
bool ExportMeasuredModel(int kind, int stages, double extent, const InitialCorrection& correction,
                         const std::wstring& measurementPath, const std::wstring& target) {
  ScopedSession session(OpenMeasuredSession(measurementPath));
  if (!session) return false;
  ApplyCorrection(session.get(), correction, measurementPath);
  return WriteSpiceModel(session.get(), target, extent, stages, kind);
}

// Rebuilds the session from the goal history, so power, initialValue and correction must equal
// those given to LoadSimulatedTransient for the model to match the curves shown.
bool ExportSimulatedModel(int kind, int stages, double power, double initialValue, double extent,
                          const InitialCorrection& correction, const std::wstring& goalHistoryPath,
                          const std::wstring& target) {
  ScopedSession session(OpenGoalSession(goalHistoryPath, power, initialValue));
  if (!session) return false;
  ApplyCorrection(session.get(), correction, goalHistoryPath);
  return WriteSpiceModel(session.get(), target, extent, stages, kind);
}
