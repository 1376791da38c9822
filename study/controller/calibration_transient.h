// Thermal transients as the calibration compares them: the calls into the thermal-transient
// library (bound lazily, by name, at the first call) and the goal histories the solver writes.
// Free functions without state; safe on background threads. Every session opened here is
// closed before the opener returns, and the calling thread's numeric locale is switched to "C"
// around opening and model writing and restored on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qlarlib/qlarlib.h"
#include "platform/znq/znq_shared_array.h"

/// Five curves of one transient: 0 Zth times, 1 Zth values (both of the Zth size), 2 cumulative
/// thermal resistance, 3 the S curve, 4 cumulative thermal capacitance (all three of the
/// structure-function size). Empty (no arrays) until filled.
using TransientCurves = znq_shared_array<znq_shared_array<double>>;

/// The early-part correction of a transient, laid out as the library reads and fills it.
struct InitialCorrection {
  std::int32_t kind = 0;
  std::int32_t padding = 0;
  double start = 0;  ///< correction window, s
  double end = 0;
  double fitted[3] = {0, 0, 0};  ///< the library's own figures, carried along unchanged
};
static_assert(sizeof(InitialCorrection) == 48);
static_assert(offsetof(InitialCorrection, kind) == 0 && offsetof(InitialCorrection, start) == 8 &&
              offsetof(InitialCorrection, end) == 16 && offsetof(InitialCorrection, fitted) == 24);
static_assert(sizeof(InitialCorrection) == sizeof(qlarlib_initial_correction) &&
              offsetof(qlarlib_initial_correction, windowStart) == 8 &&
              offsetof(qlarlib_initial_correction, residual) == 40);

/// A correction is applied when its window bounds differ (a NaN bound counts as different).
bool IsCorrectionInForce(const InitialCorrection& correction);
/// Same kind and bounds (a NaN bound never equals).
bool SameCorrection(const InitialCorrection& a, const InitialCorrection& b);

using QlarlibSession = qlarlib_session*;

/// Appends one (PhysTime, Value) pair per readable data line of a goal history. False (logged)
/// when the file cannot be opened or read, names no "PhysTime" and "Value" column, or holds no
/// data. Files above 64 MiB and records beyond 1,000,000 are refused as unreadable.
bool ReadGoalHistory(const std::wstring& path, znq_shared_array<double>& times,
                     znq_shared_array<double>& values);
/// The position of the first TAB-separated field equal to name, or -1.
std::int64_t FindColumn(std::string_view header, std::string_view name);
/// The number at the start of field `position` (leading blanks skipped, trailing text ignored;
/// no number reads 0). False when the line has fewer fields or the number is not finite.
bool ReadColumnValue(std::string_view line, std::int64_t position, double& value);

QlarlibSession OpenMeasuredSession(const std::wstring& path);
/// The goal history of a scenario as a session, with the point (0, initialValue) first.
QlarlibSession OpenGoalSession(const std::wstring& path, double power, double initialValue);
void CloseSession(QlarlibSession session);
bool GetTransientCurves(QlarlibSession session, TransientCurves& curves, double& power,
                        double& initialTemperature, double& measurementTime);
bool LoadMeasuredTransient(const std::wstring& path, TransientCurves& curves, double& power,
                           double& initialTemperature, double& measurementTime,
                           InitialCorrection& correction);
bool LoadSimulatedTransient(double power, double initialValue, const InitialCorrection& correction,
                            const std::wstring& goalHistoryPath, TransientCurves& curves, double& outPower,
                            double& outInitialTemperature, double& outMeasurementTime);
bool WriteSpiceModel(QlarlibSession session, const std::wstring& target, double extent, int stages, int kind);
bool ExportMeasuredModel(int kind, int stages, double extent, const InitialCorrection& correction,
                         const std::wstring& measurementPath, const std::wstring& target);
bool ExportSimulatedModel(int kind, int stages, double power, double initialValue, double extent,
                          const InitialCorrection& correction, const std::wstring& goalHistoryPath,
                          const std::wstring& target);
