// The vessel-discharge module's calculation: a vessel of gas emptying through
// an orifice, the relative pressure π = p/p0 integrated by the trapezoidal rule
// with critical (choked) flow while the jet is sonic.
#pragma once

#include <string>
#include <vector>

#include "calculator/relations.h"

namespace numaro {

struct DischargeInputs {
  double p0 = 0, T0 = 0, molar_mass = 0, volume = 0, pa = 0, mu = 0, diameter = 0, k = 0, outputs = 0;
};

struct DischargeRow {
  double t, p, T, m, mdot;
};

struct DischargeResult {
  bool finished = false;  // false: the discharge needed 100 000 steps or more
  double dt = 0;          // the time step of the table
  double rate_constant = 0;
  std::vector<DischargeRow> rows;
};

/// The steps a pass may take.
inline constexpr int max_discharge_steps = 100000;

/// Runs the three passes; the last row is the first within 0.1 % of ambient.
DischargeResult RunDischarge(const DischargeInputs& in);

/// Runs a module of the document: checks its inputs, replaces its result table of
/// free cells (relations fed by the old cells lose their relation parts) and
/// enlarges its frame. On refusal returns false with `why` (the
/// undefined input's label, or the input that makes the calculation undefined), or with
/// `unfinished` set and `why` empty when the discharge does not finish within the step limit;
/// a refused run changes nothing.
bool RunModule(CNumaroDoc& doc, CModule& module, std::string* why = nullptr, bool* unfinished = nullptr);

}  // namespace numaro
