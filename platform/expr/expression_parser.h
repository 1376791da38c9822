// The expression library as the study, the wizards and the user-parameter
// logic call it: a parser object that holds declared variables and their
// values, compiles texts, evaluates them and names its constants.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/expr/expression.h"

class IZNQUIUnitsConverter;

/// The result of an evaluation: `valid` is false when there is no value.
struct ExpressionValue {
  bool valid = false;
  double value = 0.0;
};

/// The names under which the parser knows its constants and functions, as
/// the editors insert them into formulas.
namespace TEQExpression {
const wchar_t* pi_string();
const wchar_t* sqrt_string();
const wchar_t* stefan_boltzmann_string();
const wchar_t* gravitational_acceleration_string();
const wchar_t* gas_constant_string();
}  // namespace TEQExpression

/// A named constant with its SI value and the unit kinds its unit is made of.
class ExpressionConstant {
 public:
  ExpressionConstant(std::wstring name, double siValue, std::vector<std::pair<int, int>> kindPowers);
  /// The constant's name.
  const std::wstring& GetName() const { return m_name; }
  /// The SI value.
  double GetSIValue() const { return m_value; }
  /// The value in the converter's display units (SI without a converter);
  /// invalid when the converter does not know one of the unit kinds. `flags` is reserved (0).
  ExpressionValue Evaluate(const boost::shared_ptr<IZNQUIUnitsConverter>& converter, int flags) const;

 private:
  std::wstring m_name;
  double m_value;
  std::vector<std::pair<int, int>> m_kindPowers;  // (unit kind, power)
};

/// A text compiled by a parser. Immutable: its program may be evaluated from
/// any number of threads with a slot array in the order of the parser's variables.
class CompiledExpression {
 public:
  CompiledExpression(std::shared_ptr<const teq_expr::Program> program, std::wstring text,
                     std::size_t generation)
      : m_program(std::move(program)), m_text(std::move(text)), m_generation(generation) {}
  /// The program.
  const teq_expr::Program& GetProgram() const { return *m_program; }
  /// The text it was compiled from.
  const std::wstring& GetText() const { return m_text; }
  /// Evaluates with explicit slot values (thread-safe).
  ExpressionValue Evaluate(std::span<const double> slots) const;
  /// The parser's variable set the expression belongs to.
  std::size_t GetGeneration() const { return m_generation; }

 private:
  std::shared_ptr<const teq_expr::Program> m_program;
  std::wstring m_text;
  std::size_t m_generation;
};

/// The parser object. One thread owns it (declares, sets, compiles); the
/// compiled expressions it hands out are immutable and thread-safe.
class ExpressionParser {
 public:
  ExpressionParser();

  /// Forgets every declared variable and its value; expressions compiled
  /// before no longer evaluate through this parser.
  void Reset();
  /// Forgets the last compile error.
  void ResetError();
  /// Declares a variable, written plain ("x") or in braces ("{Heat Power (CPU)}");
  /// its value starts unset (an evaluation that reads it gives no value).
  /// False for an empty name or one holding "}".
  bool Declare(const wchar_t* name);
  /// Sets a declared variable's value; false when the name is not declared.
  bool Set(const wchar_t* name, double value);
  /// Compiles a text against the declared variables; empty on failure, and
  /// GetLastError tells where and why.
  boost::shared_ptr<const CompiledExpression> Compile(const wchar_t* text);
  /// True when the text compiles (the check of the formula wizards).
  bool Check(const wchar_t* text);
  /// The position and reason of the last failed Compile or Check.
  const teq_expr::CompileError& GetLastError() const { return m_error; }
  /// Evaluates with the current variable values. The converter is accepted for
  /// callers that pass one; literals carry no units, so it is not used.
  ExpressionValue Evaluate(const CompiledExpression& expression,
                           const boost::shared_ptr<IZNQUIUnitsConverter>& converter) const;
  ExpressionValue Evaluate(const boost::shared_ptr<const CompiledExpression>& expression,
                           const boost::shared_ptr<IZNQUIUnitsConverter>& converter) const;
  /// The constant of that name (empty when none, or when it is a physical
  /// constant and those are switched off).
  boost::shared_ptr<const ExpressionConstant> FindConstant(const wchar_t* name) const;
  /// Switches the physical constants (g, R, sigma) on or off; pi and e stay.
  void EnablePhysicalConstants(bool enabled);
  /// The declared variable names (without braces) in slot order.
  const std::vector<std::wstring>& GetVariables() const { return m_symbols.variables; }

 private:
  void RebuildConstants();

  teq_expr::SymbolTable m_symbols;
  std::vector<double> m_values;
  std::size_t m_generation = 0;
  bool m_physical = true;
  teq_expr::CompileError m_error;
};

/// A new parser, with no variables and every constant switched on.
boost::shared_ptr<ExpressionParser> CreateExpressionParser();
