// A synthetic three-arm component (reference arm R, arms A and B) with fitted response surfaces,
// hydraulic or thermal, as the characterisation leaves them: the model texts, the enthalpy
// definitions and the design-space rows.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/fmu_records.h"
#include "study/rsm/response_surface.h"
#include "study/rsm/tests/test_support.h"
#include "study/rsm/text_helpers.h"

namespace rsm_test {

struct Component {
  bool thermal = false;
  fmu::proj::ResponseSurface surface;
  fmu::ModelInfo model;
  fmu::DesignSpaceMatrix rows;  // inputs per scenario: mA, mB (, hA, hB)
};

inline double PressureDropA(const std::vector<double>& x) {
  return 1 + x[0] + 2 * x[0] * x[0] + 0.5 * x[0] * x[1];
}
// The third term is added only when the row has enthalpies, so one function serves rows of two and
// of four values.
inline double PressureDropB(const std::vector<double>& x) {
  return std::sin(1.5 * x[0]) + std::cos(2 * x[1]) + (x.size() > 2 ? 0.1 * x[2] : 0.0);
}
// This takes a full row of four values but does not use x[2], the input that arm A's fit leaves
// out; otherwise the fit would see changes it has no input for. EnthalpyB likewise does not use
// x[3].
inline double EnthalpyA(const std::vector<double>& x) {
  return 2 + x[0] - x[1] + 0.5 * x[3] + 0.25 * x[0] * x[3];
}
inline double EnthalpyB(const std::vector<double>& x) { return std::exp(0.3 * x[1]) + 0.2 * x[2] * x[0]; }
inline double NetHeat(const std::vector<double>& x) { return 3 + 0.5 * x[2] - 0.25 * x[3] + x[0] * x[1]; }

inline std::string Fit(const std::vector<std::string>& design, const std::string& response,
                       const std::vector<std::vector<double>>& x, const std::vector<double>& y) {
  // The surface gets pointers to errors and optimizer, so these are declared before it and are
  // destroyed after it.
  ScratchDir dir;
  ZOR::CMOOptimizer optimizer;
  std::vector<double> errors;
  std::unique_ptr<rsm::ResponseSurface> s(
      rsm::CreateResponseSurface((dir.path / "m.dat").wstring(), &errors, &optimizer));
  for (const auto& d : design) s->AddDesignParameter(d);
  s->AddResponseParameter(response);
  for (std::size_t i = 0; i < x.size(); ++i) s->AddExperiment(x[i], {y[i]});
  std::string text;
  // A failed fit gives an empty text and no exception, so callers have to check for it.
  if (s->Write(text) != 0) return {};
  return text;
}

// Two responses in one text (the pressure drops).
inline std::string Fit2(const std::vector<std::string>& design, const std::vector<std::string>& responses,
                        const std::vector<std::vector<double>>& x,
                        const std::vector<std::vector<double>>& y) {
  ScratchDir dir;
  ZOR::CMOOptimizer optimizer;
  std::vector<double> errors;
  std::unique_ptr<rsm::ResponseSurface> s(
      rsm::CreateResponseSurface((dir.path / "m.dat").wstring(), &errors, &optimizer));
  for (const auto& d : design) s->AddDesignParameter(d);
  for (const auto& r : responses) s->AddResponseParameter(r);
  // Each y[i] holds one value per response, in the order in which the responses were added.
  for (std::size_t i = 0; i < x.size(); ++i) s->AddExperiment(x[i], y[i]);
  std::string text;
  if (s->Write(text) != 0) return {};
  return text;
}

inline Component MakeComponent(bool thermal) {
  Component c;
  c.thermal = thermal;
  const std::vector<std::wstring> inNames =
      thermal
          ? std::vector<std::wstring>{L"Dimensionless mass flow (A) [ ]", L"Dimensionless mass flow (B) [ ]",
                                      L"Delta total enthalpy (A) [J/kg]", L"Delta total enthalpy (B) [J/kg]"}
          : std::vector<std::wstring>{L"Dimensionless mass flow (A) [ ]", L"Dimensionless mass flow (B) [ ]"};
  // The kinds and arms are listed for four inputs; a hydraulic component uses the first two.
  const int inKinds[] = {1, 1, 3, 3};
  const wchar_t* arms[] = {L"A", L"B", L"A", L"B"};
  for (std::size_t j = 0; j < inNames.size(); ++j)
    c.model.inputs.push_back({0, inKinds[j], inNames[j], arms[j], 0.25 * static_cast<double>(j + 1), 2.0});
  // The order matters: the fits below take their response names from outputs 0 to 4 by index. The
  // value references stay 0 until a model description is written.
  c.model.outputs.push_back({0, 0, 2, L"Dimensionless pressure drop (A) [ ]", L"A", 0, 0});
  c.model.outputs.push_back({0, 0, 2, L"Dimensionless pressure drop (B) [ ]", L"B", 0, 0});
  if (thermal) {
    c.model.outputs.push_back({0, 0, 3, L"Delta total enthalpy out (A) [J/kg]", L"A", 0, 0});
    c.model.outputs.push_back({0, 0, 3, L"Delta total enthalpy out (B) [J/kg]", L"B", 0, 0});
    c.model.outputs.push_back({0, 0, 4, L"Net heat flow [W]", L"", 0, 0});
  }
  // The ampersand, quotes and angle brackets are there to break any XML that is written without
  // escaping.
  c.model.name = L"Tee & \"valve\" <3 arms>";
  c.model.referenceArmName = L"R";
  c.model.otherArmNames = {L"A", L"B"};
  // The cast wraps the last two bytes: i = 14 gives 0xA0 + 98 = 258, stored as 0x02, and i = 15
  // gives 0x09. The GUID text therefore also needs leading zeros.
  for (int i = 0; i < 16; ++i) c.model.guid[i] = static_cast<unsigned char>(0xA0 + i * 7);

  // Scenario inputs on a grid of quarter steps (exact in binary and in the model file's decimals).
  for (int i = 0; i < 30; ++i) {
    // The 30 rows hold each pair of five mA values (-1 to 1) and six mB values (-0.5 to 0.75)
    // once. For i = 7 the row starts with 0 and -0.25.
    std::vector<double> x{(i % 5) * 0.5 - 1.0, ((i / 5) % 6) * 0.25 - 0.5};
    if (thermal) {
      x.push_back(((i * 7) % 9) * 0.25);
      x.push_back(((i * 11) % 7) * 0.5 - 1.0);
    }
    c.rows.push_back(x);
  }
  std::vector<std::string> design;
  for (const auto& n : inNames) design.push_back(UTF8Encode(n));
  std::vector<std::vector<double>> y;
  for (const auto& x : c.rows) y.push_back({PressureDropA(x), PressureDropB(x)});
  // The responses carry the UTF-8 display names of the outputs, and the tests look up the viewer's
  // values under these names.
  c.surface.pressureDropText =
      Fit2(design, {UTF8Encode(c.model.outputs[0].displayName), UTF8Encode(c.model.outputs[1].displayName)},
           c.rows, y);
  c.surface.arms = {{CZNQString(L"R"), 0.002}, {CZNQString(L"A"), 1.5e-4}, {CZNQString(L"B"), 2.5e-4}};
  if (thermal) {
    // Arm A: rows with its mass flow positive, inputs mA, mB, hB (positions 0, 1, 3).
    struct Arm {
      std::size_t massFlow, skip;
      // f gets the whole row, since its indexes are positions in the design space and not in the
      // reduced input list.
      double (*f)(const std::vector<double>&);
      std::size_t output;
    } armFits[] = {{0, 2, EnthalpyA, 2}, {1, 3, EnthalpyB, 3}};
    for (const auto& a : armFits) {
      rsm::EnthalpyResponseSurfaceDefinition d;
      d.name = a.massFlow == 0 ? L"A" : L"B";
      for (std::uint64_t p = 0; p < 4; ++p)
        if (p != a.skip) d.inputPositions.push_back(p);
      std::vector<std::string> names;
      for (auto p : d.inputPositions) names.push_back(design[p]);
      std::vector<std::vector<double>> xs;
      std::vector<double> ys;
      for (std::size_t r = 0; r < c.rows.size(); ++r) {
        // Rows with a zero or negative mass flow are left out, which keeps 12 of 30 rows for arm A
        // and 15 for arm B. scenarioRows records the kept row numbers in the order of the
        // experiments, so the two must grow together.
        if (c.rows[r][a.massFlow] <= 0) continue;
        d.scenarioRows.push_back(r);
        std::vector<double> x;
        for (auto p : d.inputPositions) x.push_back(c.rows[r][p]);
        xs.push_back(x);
        ys.push_back(a.f(c.rows[r]));
      }
      d.modelText = Fit(names, UTF8Encode(c.model.outputs[a.output].displayName), xs, ys);
      c.surface.enthalpyDefinitions.push_back(d);
    }
    std::vector<double> q;
    for (const auto& x : c.rows) q.push_back(NetHeat(x));
    // Unlike the enthalpies, the net heat flow is fitted on all rows and all four inputs.
    c.surface.netHeatFlowText = Fit(design, UTF8Encode(c.model.outputs[4].displayName), c.rows, q);
  }
  // This is set on the finished object, as the pointer leads to the surface beside it.
  c.model.surface = &c.surface;
  return c;
}

}  // namespace rsm_test
