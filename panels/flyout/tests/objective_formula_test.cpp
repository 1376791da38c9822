// The objective-function control's formulas, read back by the expression parser.
#include <gtest/gtest.h>

#include "panels/flyout/objective_formula.h"
#include "platform/base/text.h"
#include "platform/expr/expression.h"

namespace {

using namespace ParametricStudy::Flyout;

// Checks the formula text in two ways: the first test compares it character by character with what
// is expected, and the second compiles it with the expression parser and compares the value with
// the weighted sum. A change in how terms are written can therefore fail the first test alone,
// while a change of meaning fails both.
TEST(ObjectiveFormula, TermsAsTheControlWritesThem) {
  struct Row {
    std::vector<double> weights;
    const wchar_t* formula;
  };
  // A zero weight drops its term, a weight of 1 or -1 leaves only the sign, and 0.12345 is written
  // as 0.123.
  const Row rows[] = {
      {{2.5, -0.5}, L"2.5*a - 0.5*b"}, {{1, -1}, L"a - b"},        {{0, 1}, L"b"},
      {{-1, 0}, L"-a"},                {{0, 0}, kEmptyFormula},     {{-2, 3}, L"-2*a + 3*b"},
      {{0.12345, 1}, L"0.123*a + b"},
  };
  for (const Row& row : rows) EXPECT_EQ(ObjectiveFormula(0, row.weights, {}, {L"a", L"b"}), row.formula);
  EXPECT_EQ(ObjectiveFormula(0, {1}, {}, {L"T max"}), L"\"T max\"");
  // A negative target turns the sign round: b against -2 reads b + 2.
  EXPECT_EQ(ObjectiveFormula(2, {1, 2}, {3, -2}, {L"a", L"b"}), L"|a - 3| + 2*|b + 2|");
  EXPECT_EQ(ConstraintFormula({1, 1}, {L"a", L"b"}, 0, L"4.000000"), L"a + b < 4.000000");
  EXPECT_EQ(ConstraintFormula({0, -1}, {L"a", L"b"}, 1, L"2"), L"-b > 2");
}

TEST(ObjectiveFormula, LinearFormulasEvaluateAsTheirWeightsSay) {
  // What the control shows must mean what the weights mean: the parser evaluates it.
  const std::vector<std::vector<double>> weightSets = {{2.5, -0.5}, {-1, 0}, {0, 1}, {-2, 3}, {1, 1}};
  const teq_expr::SymbolTable symbols{{L"a", L"b"}, {}};
  const double a = 2, b = 4;
  for (const auto& weights : weightSets) {
    const std::wstring formula = ObjectiveFormula(0, weights, {}, {L"a", L"b"});
    const auto compiled = teq_expr::compile(formula, symbols);
    ASSERT_TRUE(compiled) << platform::ToUtf8(formula) << ": " << platform::ToUtf8(compiled.error.message);
    // The inputs stand in the order of the symbol table, a then b; for weights 2.5 and -0.5 both
    // sides give 5 - 2 = 3.
    const double inputs[] = {a, b};
    const auto value = compiled.program->evaluate(inputs);
    ASSERT_TRUE(value);
    EXPECT_DOUBLE_EQ(*value, weights[0] * a + weights[1] * b) << platform::ToUtf8(formula);
  }
}

}  // namespace
