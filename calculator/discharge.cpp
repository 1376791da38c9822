/*
 * Turns nine validated module inputs into a table of a vessel emptying over time and writes that
 * table into the document as free cells. RunModule gathers and checks the inputs, then hands them
 * to RunDischarge, which derives the constants in Model and integrates with RunPass twice: once to
 * find how long the discharge lasts, once with a step that spreads the table over that time. The
 * document is touched only after a finished result is in hand.
 */
#include "calculator/discharge.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/document_file.h"

namespace numaro {
namespace {

constexpr double pi_value = 3.1415926;  // the module's own value of π
// Halvings of one step that would overshoot below ambient.
constexpr int max_halvings = 60;

struct Model {
  // Units are mixed: p0 is held in bar and pa in Pa, while ra is their dimensionless ratio pa/p0.
  double ra, area, r, m0, psi, c, e1, e2, e3, a1, h1, c1, k, t0, p0, pa, mu;

  // Needs pi >= ra; below that the root's argument is negative and the result is NaN, so RunPass
  // tests pi before each call.
  double Mach(double pi) const { return std::sqrt(a1 * (std::pow(pi / ra, e1) - 1.0)); }
  // Flow relative to the choked flow. Both branches meet at Mach 1, where 1 + h1 equals (k + 1) /
  // 2 and the quotient becomes 1.
  double Flow(double mach) const { return mach < 1.0 ? c1 * mach / std::pow(1.0 + h1 * mach * mach, e2) : 1.0; }
  DischargeRow Row(double t, double pi, double q) const {
    const double p = pi * p0 * 100000.0;
    const double temp = t0 * std::pow(pi, e1);
    return {t, p, temp, m0 * std::pow(pi, 1.0 / k), pi * psi * p0 * 100000.0 * area * q * mu / std::sqrt(temp * r)};
  }
};

struct Pass {
  double t_end = 0;
  std::vector<DischargeRow> rows;
  bool finished = true;
};

// Marches pi down from 1 in steps of dt and stops near ambient, at the step limit, or when halving
// no longer helps.
Pass RunPass(const Model& md, double dt) {
  Pass pass;
  double pi_prev = 1.0, t = 0.0;
  double q_prev = 1.0 >= md.ra ? md.Flow(md.Mach(1.0)) : 1.0;
  pass.rows.push_back(md.Row(0.0, 1.0, q_prev));
  // A vessel already at or below ambient gives one row and t_end 0, which RunDischarge recognises
  // by its zero step.
  if (pass.rows.back().p - md.pa < md.pa / 1000.0) return pass;
  for (int j = 2;; ++j) {
    if (j >= max_discharge_steps) {
      pass.finished = false;
      break;
    }
    // A step that would end below ambient is halved until it does not, so the
    // table ends at ambient instead of a step earlier.
    double step = dt, pi = pi_prev, q = q_prev;
    int halvings = 0;
    for (;; step *= 0.5, ++halvings) {
      pi = pi_prev;
      q = q_prev;
      // The new pi appears on both sides of the trapezoidal rule, so it is refined by five
      // substitutions starting from the previous value.
      for (int it = 0; it < 5; ++it) {
        if (pi < md.ra) break;
        q = md.Flow(md.Mach(pi));
        pi = pi_prev - (std::pow(pi, md.e3) * q + std::pow(pi_prev, md.e3) * q_prev) * step * md.c * 0.5;
      }
      if (pi >= md.ra || halvings >= max_halvings) break;
    }
    if (pi < md.ra) break;
    t += step;
    pass.rows.push_back(md.Row(t, pi, q));
    // With pa = 100000 Pa the table ends at the first row below 100100 Pa.
    if (pass.rows.back().p - md.pa < md.pa / 1000.0) break;
    pi_prev = pi;
    q_prev = q;
  }
  pass.t_end = t;
  return pass;
}

}  // namespace

DischargeResult RunDischarge(const DischargeInputs& in) {
  Model md{};
  const double k = in.k;
  md.k = k;
  md.t0 = in.T0;
  md.p0 = in.p0 / 100000.0;
  md.pa = in.pa;
  md.mu = in.mu;
  md.ra = (in.pa / 100000.0) / md.p0;
  md.area = in.diameter * pi_value * in.diameter * 0.25;
  // Molar mass comes in kg/mol: 0.029 gives 8314 / 29, about 286.7 J/(kg K).
  md.r = 8314.0 / (in.molar_mass * 1000.0);
  md.m0 = 1e5 * md.p0 / md.r / in.T0 * in.volume;
  md.psi = std::sqrt(k * std::pow(2.0 / (k + 1.0), (k + 1.0) / (k - 1.0)));
  md.c = std::sqrt(md.r * in.T0) * md.psi * in.mu * k * md.area / in.volume;
  // For k = 1.4: e1 = 0.286, e2 = 3, e3 = 1.143, a1 = 5, h1 = 0.2 and c1 = 1.728. k = 1 would
  // divide by zero, hence RunModule's check.
  md.e1 = (k - 1.0) / k;
  md.e2 = (k + 1.0) / (2.0 * (k - 1.0));
  md.e3 = (3.0 * k - 1.0) / (2.0 * k);
  md.a1 = 2.0 / (k - 1.0);
  md.h1 = (k - 1.0) / 2.0;
  md.c1 = std::pow((k + 1.0) / 2.0, md.e2);

  DischargeResult result;
  result.rate_constant = md.c;
  const double n = std::trunc(in.outputs) + 2.0;
  // While the flow is choked, this trial step lowers pi by roughly 0.06 k, about 0.084 for k =
  // 1.4.
  const Pass first = RunPass(md, k / (100.0 * md.c) * 6.0);
  // Outputs of 8 give n = 10, so the duration is split into nine steps.
  result.dt = first.t_end / (n - 1.0);
  if (!(result.dt > 0.0)) {  // the vessel starts at ambient: the table is its first row
    result.finished = first.finished;
    result.rows = first.rows;
    return result;
  }
  Pass table = RunPass(md, result.dt);
  result.finished = table.finished;
  if (table.finished) result.rows = std::move(table.rows);
  return result;
}

bool RunModule(CNumaroDoc& doc, CModule& module, std::string* why, bool* unfinished) {
  if (unfinished != nullptr) *unfinished = false;
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  double v[9] = {};
  for (int i = 0; i < 9; ++i) {
    const CParameter* p = module.FindInput(3 + i);
    if (p == nullptr) return fail("missing input");
    if (!p->m_bDefined) return fail(p->m_strLabel);
    v[i] = p->m_dValue;
  }
  // Filled by position: inputs 3 to 11 must stay in the field order of DischargeInputs.
  const DischargeInputs in{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  // Inputs that leave the calculation undefined are named, not run.
  if (!(in.p0 > 0)) return fail(module.FindInput(3)->m_strLabel);
  // The negated comparison also refuses NaN.
  if (!(in.T0 > 0)) return fail(module.FindInput(4)->m_strLabel);
  if (!(in.molar_mass > 0)) return fail(module.FindInput(5)->m_strLabel);
  if (!(in.volume > 0)) return fail(module.FindInput(6)->m_strLabel);
  if (!(in.pa > 0)) return fail(module.FindInput(7)->m_strLabel);
  if (!(in.mu > 0)) return fail(module.FindInput(8)->m_strLabel);
  if (!(in.diameter > 0)) return fail(module.FindInput(9)->m_strLabel);
  if (!(in.k > 1)) return fail(module.FindInput(10)->m_strLabel);
  if (!(in.outputs >= 0 && in.outputs <= max_module_rows - 4)) return fail(module.FindInput(11)->m_strLabel);

  const DischargeResult result = RunDischarge(in);
  if (!result.finished) {
    if (unfinished != nullptr) *unfinished = true;
    return fail({});
  }

  // The previous table goes: the free cells inside the frame below the headings, each
  // with the relations it fed, so that no record is left naming a cell that is gone.
  const std::int32_t r0 = module.m_nRow;
  const std::int32_t old_last = r0 + module.m_nRowCount - 1;
  auto in_table = [&](const std::unique_ptr<CCellText>& c) {
    return c->m_nRow >= r0 + 3 && c->m_nRow <= old_last && c->m_nCol >= 1 && c->m_nCol <= 7;
  };
  // Relations are dropped while the cells still exist, since the call takes a pointer to the cell.
  for (const auto& c : doc.cells)
    if (in_table(c)) doc.DropRelationsFromCell(c.get());
  std::erase_if(doc.cells, in_table);
  doc.Modified();
  // Each cell goes right after the list's first element, so the table ends up in
  // reverse order behind it; the list is spliced once.
  std::vector<std::unique_ptr<CCellText>> made;
  made.reserve(result.rows.size() * 6);
  auto insert = [&](std::unique_ptr<CCellText> cell) { made.push_back(std::move(cell)); };
  for (std::size_t j = 1; j <= result.rows.size(); ++j) {
    const DischargeRow& row = result.rows[j - 1];
    // The first result row, j = 1, lands on r0 + 3, just below the headings.
    const std::int32_t grid_row = r0 + 2 + static_cast<std::int32_t>(j);
    insert(std::make_unique<CCellText>(grid_row, 1, static_cast<double>(j - 1), kind::number));
    insert(std::make_unique<CCellText>(grid_row, 3, row.t, kind::time));
    insert(std::make_unique<CCellText>(grid_row, 4, row.p, kind::pressure));
    insert(std::make_unique<CCellText>(grid_row, 5, row.T, kind::temperature));
    insert(std::make_unique<CCellText>(grid_row, 6, row.mdot, kind::mass_flow));
    insert(std::make_unique<CCellText>(grid_row, 7, row.m, kind::module_output));
  }
  std::size_t at = 1;
  // An empty list has no first element to insert behind, so the first new cell takes that place.
  if (doc.cells.empty() && !made.empty()) {
    doc.cells.push_back(std::move(made.front()));
    made.erase(made.begin());
  }
  doc.cells.insert(doc.cells.begin() + static_cast<std::ptrdiff_t>(std::min(at, doc.cells.size())),
                   std::make_move_iterator(made.rbegin()), std::make_move_iterator(made.rend()));
  // Ten rows from r0 + 3 end at r0 + 12, so the count is 13; the next run finds the old table by
  // it.
  module.m_nRowCount = static_cast<std::int32_t>(result.rows.size()) + 3;
  return true;
}

}  // namespace numaro
