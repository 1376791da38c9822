// The parser facade: declared variables, values, constants and compile errors.
#include "platform/expr/expression_parser.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "platform/units/units_converter.h"

namespace TEQExpression {
const wchar_t* pi_string() { return L"pi"; }
const wchar_t* sqrt_string() { return L"sqrt"; }
const wchar_t* stefan_boltzmann_string() { return L"sigma"; }
const wchar_t* gravitational_acceleration_string() { return L"g"; }
const wchar_t* gas_constant_string() { return L"R"; }
}  // namespace TEQExpression

namespace {

// Unit kinds of the host the constants' units are made of.
constexpr int kind_acceleration = 1;
// These numbers go to the converter's ToDisplay as unit kinds, so they must agree with the
// numbering it uses.
constexpr int kind_area = 3;
constexpr int kind_energy = 6;
constexpr int kind_power = 8;
constexpr int kind_temperature = 20;

// The list is built once, on the first call, and shared by every parser; FindConstant hands out
// pointers to these same immutable objects.
const std::vector<boost::shared_ptr<const ExpressionConstant>>& Constants() {
  static const std::vector<boost::shared_ptr<const ExpressionConstant>> constants = {
      boost::make_shared<const ExpressionConstant>(TEQExpression::pi_string(), std::numbers::pi,
                                                   std::vector<std::pair<int, int>>{}),
      boost::make_shared<const ExpressionConstant>(L"e", std::numbers::e, std::vector<std::pair<int, int>>{}),
      boost::make_shared<const ExpressionConstant>(TEQExpression::gravitational_acceleration_string(),
                                                   9.80665,
                                                   std::vector<std::pair<int, int>>{{kind_acceleration, 1}}),
      boost::make_shared<const ExpressionConstant>(
          TEQExpression::gas_constant_string(), 8.314462618,
          std::vector<std::pair<int, int>>{{kind_energy, 1}, {kind_temperature, -1}}),
      boost::make_shared<const ExpressionConstant>(
          TEQExpression::stefan_boltzmann_string(), 5.670374419e-8,
          std::vector<std::pair<int, int>>{{kind_power, 1}, {kind_area, -1}, {kind_temperature, -4}}),
  };
  return constants;
}

// Physical is the default: a constant added to the list is switched off with the others unless its
// name is excluded here.
bool IsPhysical(const ExpressionConstant& c) { return c.GetName() != L"pi" && c.GetName() != L"e"; }

/// The name without its braces when it is written "{…}"; empty when it is no name.
std::wstring BareName(const wchar_t* text) {
  if (!text) return {};
  std::wstring_view name(text);
  // One outer pair of braces is removed, so `{a b}` gives `a b`, while `{}` and `a}b` both end as
  // the empty result.
  if (name.size() >= 2 && name.front() == L'{' && name.back() == L'}') name = name.substr(1, name.size() - 2);
  if (name.empty() || name.find(L'}') != std::wstring_view::npos) return {};
  return std::wstring(name);
}

}  // namespace

ExpressionConstant::ExpressionConstant(std::wstring name, double siValue,
                                       std::vector<std::pair<int, int>> kindPowers)
    : m_name(std::move(name)), m_value(siValue), m_kindPowers(std::move(kindPowers)) {}

ExpressionValue ExpressionConstant::Evaluate(const boost::shared_ptr<IZNQUIUnitsConverter>& converter,
                                             int /*flags*/) const {
  double value = m_value;
  if (converter) {
    for (const auto& [kind, power] : m_kindPowers) {
      // The scale of a unit step, so a temperature offset does not count.
      double zero = 0.0, one = 1.0;
      // ToDisplay converts its argument in place. For a display in °F, 0 K becomes -459.67 and 1 K
      // becomes -457.87, a step of 1.8, so a constant with temperature power -4 is divided by
      // 1.8^4 = 10.4976.
      if (!converter->ToDisplay(kind, zero) || !converter->ToDisplay(kind, one)) return {};
      value *= std::pow(one - zero, power);
    }
  }
  // A unit step of zero raised to a negative power gives infinity, which is reported as no value.
  if (!std::isfinite(value)) return {};
  return {true, value};
}

// Slots must follow the variable order at compile time. The generation is not looked at here; only
// the parser's own Evaluate compares it.
ExpressionValue CompiledExpression::Evaluate(std::span<const double> slots) const {
  const auto r = m_program->evaluate(slots);
  return r ? ExpressionValue{true, *r} : ExpressionValue{};
}

ExpressionParser::ExpressionParser() { RebuildConstants(); }

// Formulas receive the SI values, whatever units a converter displays.
void ExpressionParser::RebuildConstants() {
  m_symbols.constants.clear();
  for (const auto& c : Constants())
    if (m_physical || !IsPhysical(*c)) m_symbols.constants.emplace_back(c->GetName(), c->GetSIValue());
}

void ExpressionParser::Reset() {
  m_symbols.variables.clear();
  m_values.clear();
  // Slots are handed out again from 0 after a reset. If `x` had slot 0 and `y` is declared next,
  // an old program for `x` would read `y`; the new generation makes Evaluate refuse it.
  ++m_generation;
  m_error = {};
}

void ExpressionParser::ResetError() { m_error = {}; }

bool ExpressionParser::Declare(const wchar_t* name) {
  const std::wstring bare = BareName(name);
  if (bare.empty()) return false;
  // Declaring a name again succeeds and keeps its slot and current value.
  for (const auto& v : m_symbols.variables)
    if (v == bare) return true;
  // Names and values grow together, so index k means the same variable in both. Appending leaves
  // earlier slots unchanged, which is why expressions compiled before stay usable without a new
  // generation.
  m_symbols.variables.push_back(bare);
  // NaN marks the value as unset, because a program gives no value when it reads a variable that
  // is not finite.
  m_values.push_back(std::numeric_limits<double>::quiet_NaN());
  return true;
}

bool ExpressionParser::Set(const wchar_t* name, double value) {
  // Compared in place: goals set their variables before every evaluation.
  if (!name) return false;
  std::wstring_view bare(name);
  if (bare.size() >= 2 && bare.front() == L'{' && bare.back() == L'}') bare = bare.substr(1, bare.size() - 2);
  if (bare.empty()) return false;
  for (std::size_t k = 0; k < m_symbols.variables.size(); ++k) {
    if (m_symbols.variables[k] == bare) {
      // Any double is stored, so setting NaN makes the variable unset again.
      m_values[k] = value;
      return true;
    }
  }
  return false;
}

boost::shared_ptr<const CompiledExpression> ExpressionParser::Compile(const wchar_t* text) {
  if (!text) {
    m_error = {0, L"no text"};
    return {};
  }
  auto result = teq_expr::compile(text, m_symbols);
  if (!result) {
    m_error = std::move(result.error);
    return {};
  }
  m_error = {};
  // The current generation is stamped on the expression, tying it to the variable set its slots
  // refer to.
  return boost::make_shared<const CompiledExpression>(std::move(result.program), text, m_generation);
}

// The program is discarded, but the last error is replaced or cleared just as by Compile.
bool ExpressionParser::Check(const wchar_t* text) { return Compile(text) != nullptr; }

ExpressionValue ExpressionParser::Evaluate(
    const CompiledExpression& expression,
    const boost::shared_ptr<IZNQUIUnitsConverter>& /*converter*/) const {
  if (expression.GetGeneration() != m_generation) return {};
  // The array may be longer than the program needs when variables were declared after compiling;
  // only too few slots give no value.
  return expression.Evaluate(m_values);
}

ExpressionValue ExpressionParser::Evaluate(const boost::shared_ptr<const CompiledExpression>& expression,
                                           const boost::shared_ptr<IZNQUIUnitsConverter>& converter) const {
  if (!expression) return {};
  return Evaluate(*expression, converter);
}

boost::shared_ptr<const ExpressionConstant> ExpressionParser::FindConstant(const wchar_t* name) const {
  if (!name) return {};
  for (const auto& c : Constants())
    if (c->GetName() == name && (m_physical || !IsPhysical(*c))) return c;
  return {};
}

// This affects later compilations only: the generation stays the same, so expressions already
// compiled still evaluate.
void ExpressionParser::EnablePhysicalConstants(bool enabled) {
  m_physical = enabled;
  RebuildConstants();
}

boost::shared_ptr<ExpressionParser> CreateExpressionParser() {
  return boost::make_shared<ExpressionParser>();
}
