// The thermal-transient library: turns a heating transient (time, temperature) and its power
// into a thermal-impedance curve Zth(t) = rise / power on log-spaced times, a structure function
// (cumulative thermal resistance against cumulative thermal capacitance of an equivalent RC
// ladder) and an equivalent RC network as SPICE text. Loaded by name ("libqlarlib.so") and
// bound function by function; every export is a plain C function.
//
// Measurement files (".veycalibration", UTF-8 text, lines end with LF or CR LF):
//   optional key lines before the header, "key<TAB>value":
//     "Power"               heating power in W (required, positive)
//     "InitialTemperature"  temperature before heating in degrees Celsius (default: the first value)
//   a header line whose TAB-separated fields name "PhysTime" and "Value" (any position, other
//   columns ignored; the goal-history layout "Iteration<TAB>PhysTime<TAB>Value" is accepted),
//   then one record per line: physical time in s and temperature in degrees Celsius.
//   Times must not decrease; every number must be finite; blank lines are skipped. Files above
//   64 MiB or with more than 1,000,000 records are refused.
//
// Session openers take two constants: the number of Zth points per decade of time (20) and the
// largest number of Zth points (1000). Other values are accepted within 1..1000 and 2..100000.
//
// Structure-function arrays (qlarlib_get_sf): rth = cumulative thermal resistance (K/W) at each
// ladder node, cth = cumulative thermal capacitance (J/K) up to that node, s = the node's own
// capacitance over its own resistance (dCth/dRth of the stage, J/K^2 W).
//
// Initial correction (qlarlib_initial_correction): kind 1 fits rise = a + b * sqrt(t) to the
// samples in [windowStart, windowEnd] (the first decade of the transient) and replaces the
// samples before windowEnd by the fit, then takes a off every sample, so that the early part
// lost to electrical switching follows the one-dimensional sqrt(t) law and the rise starts at 0.
// Fields a, b and the fit's root-mean-square residual are reported in a, b, residual.
// Kind 0, or start equal to end, is no correction. A measurement session is corrected when its
// file is opened; qlarlib_get_initial_correction then reports the correction it received, so
// that simulated transients can be given the same one.
#pragma once

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qlarlib_initial_correction {
  int kind; /* 0 none, 1 sqrt(t) fit */
  int reserved;
  double windowStart; /* s */
  double windowEnd;   /* s */
  double a;           /* fitted offset */
  double b;           /* fitted slope over sqrt(s) */
  double residual;    /* root-mean-square residual of the fit */
} qlarlib_initial_correction;

typedef struct qlarlib_session qlarlib_session;

#define QLARLIB_API __attribute__((visibility("default")))

QLARLIB_API qlarlib_session* qlarlib_open_session_from_fileW(const wchar_t* path, int pointsPerDecade,
                                                             int maxPoints);
QLARLIB_API qlarlib_session* qlarlib_open_session(int count, const double* times, const double* values,
                                                  double power, int pointsPerDecade, int maxPoints);
QLARLIB_API void qlarlib_close_session(qlarlib_session* session);
QLARLIB_API int qlarlib_get_zth_size(qlarlib_session* session);
QLARLIB_API int qlarlib_get_zth(qlarlib_session* session, int n, double* times, double* zth);
QLARLIB_API double qlarlib_get_power(qlarlib_session* session);
QLARLIB_API double qlarlib_get_initial_temperature(qlarlib_session* session);
QLARLIB_API double qlarlib_get_measurement_time(qlarlib_session* session);
QLARLIB_API int qlarlib_get_sf_size(qlarlib_session* session);
QLARLIB_API int qlarlib_get_sf(qlarlib_session* session, int m, double* rth, double* s, double* cth);
QLARLIB_API void qlarlib_get_initial_correction(qlarlib_session* session,
                                                qlarlib_initial_correction* correction);
QLARLIB_API int qlarlib_apply_initial_correction(qlarlib_session* session,
                                                 const qlarlib_initial_correction* correction);
/* model kind 1 Foster, 2 Cauer; stages >= 1; a positive extent (K/W) cuts a Cauer ladder at that
   cumulative resistance and lumps the rest into its last stage. The text stays owned by the
   session and lives until the next call for the session or its closing. */
QLARLIB_API const char* qlarlib_get_spice_model(qlarlib_session* session, int kind, int stages,
                                                double extent);

#ifdef __cplusplus
}
#endif
