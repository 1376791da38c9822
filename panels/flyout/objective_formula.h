// The formulas the objective-function control shows for the objective and each linear
// constraint on the responses: weighted terms, |response - target| for target objectives.
#pragma once

#include <string>
#include <vector>

namespace ParametricStudy::Flyout {

/// The shown text of an empty sum.
inline constexpr const wchar_t* kEmptyFormula = L"0";

/// Terms w*p for non-zero weights: " - " or " + " between terms, a leading "-" for a negative
/// first weight, |w| written ("%.3g") only when it is not 1; the empty sum as kEmptyFormula.
std::wstring FormulaOfTerms(const std::vector<double>& weights, const std::vector<std::wstring>& parts);
/// A response name as a formula operand: quoted when it holds a blank.
std::wstring FormulaName(const std::wstring& name);
/// The objective: type 2 (targets) sums |name - target|, other types the names.
std::wstring ObjectiveFormula(int type, const std::vector<double>& weights, const std::vector<double>& targets,
                              const std::vector<std::wstring>& names);
/// A constraint: the weighted sum, " < " (bound type 0) or " > ", and the bound's text.
std::wstring ConstraintFormula(const std::vector<double>& weights, const std::vector<std::wstring>& names,
                               int boundType, const std::wstring& bound);

}  // namespace ParametricStudy::Flyout
