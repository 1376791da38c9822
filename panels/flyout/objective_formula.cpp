/*
 * Turns weights and response names into display text: ObjectiveFormula and ConstraintFormula first
 * make one operand per name through FormulaName, then pass the operands to FormulaOfTerms, which
 * pairs them with the weights by index and joins the signs.
 */
#include "panels/flyout/objective_formula.h"

#include <cmath>
#include <cwchar>

namespace ParametricStudy::Flyout {

namespace {
// Keeps three significant digits, so 0.25 stays 0.25 and 1234.5 shows as 1.23e+03.
std::wstring ShortNumber(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.3g", value);
  return text;
}
}  // namespace

std::wstring FormulaName(const std::wstring& name) {
  return name.find(L' ') == std::wstring::npos ? name : L"\"" + name + L"\"";
}

std::wstring FormulaOfTerms(const std::vector<double>& weights, const std::vector<std::wstring>& parts) {
  std::wstring formula;
  bool first = true;
  for (std::size_t i = 0; i < weights.size() && i < parts.size(); ++i) {
    const double w = weights[i];
    if (w == 0) continue;
    if (!first)
      formula += w < 0 ? L" - " : L" + ";
    else if (w < 0)
      formula += L"-";
    if (std::fabs(w) != 1) formula += ShortNumber(std::fabs(w)) + L"*";
    formula += parts[i];
    // Cleared only once a term is written: weights 0 and -2 over a and b give "-2*b", with b
    // treated as the first term.
    first = false;
  }
  return first ? std::wstring(kEmptyFormula) : formula;
}

std::wstring ObjectiveFormula(int type, const std::vector<double>& weights, const std::vector<double>& targets,
                              const std::vector<std::wstring>& names) {
  std::vector<std::wstring> parts;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::wstring name = FormulaName(names[i]);
    if (type != 2) {
      parts.push_back(name);
      continue;
    }
    // A name past the end of the targets gets target 0. A negative target turns the sign, so -3
    // gives |name + 3|.
    const double t = i < targets.size() ? targets[i] : 0;
    parts.push_back(L"|" + name + (t >= 0 ? L" - " + ShortNumber(t) : L" + " + ShortNumber(-t)) + L"|");
  }
  return FormulaOfTerms(weights, parts);
}

std::wstring ConstraintFormula(const std::vector<double>& weights, const std::vector<std::wstring>& names,
                               int boundType, const std::wstring& bound) {
  std::vector<std::wstring> parts;
  for (const auto& name : names) parts.push_back(FormulaName(name));
  return FormulaOfTerms(weights, parts) + (boundType == 0 ? L" < " : L" > ") + bound;
}

}  // namespace ParametricStudy::Flyout
