// The relation evaluator: the small arithmetic language of relation labels
// (numbers, + − * / ^, parentheses, eleven functions), the reference scanner
// and the writing of referenced values into the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace numaro {

/// Result codes of EvaluateExpression.
namespace eval_code {
inline constexpr int ok = 0;
inline constexpr int syntax = -1;
inline constexpr int division_by_zero = -2;
inline constexpr int logarithm = -4;
inline constexpr int tangent = -5;
inline constexpr int arc = -6;
}  // namespace eval_code

/// Evaluates `text`; writes `value` unless the text is no valid expression (−1).
int EvaluateExpression(std::string_view text, double& value);

/// Replaces text[start, end) by `value`, written so that it reads back to the
/// same double (negative values in parentheses); both positions move behind it.
void SubstituteReferenceValue(std::string& text, std::size_t& start, std::size_t& end, double value);

/// The number at the start of a title cell's text ("7 kg" gives 7).
double ReadTitleCellNumber(std::string_view text);

/// Finds the next cell reference at or after `start`: a letter or "@" followed by
/// digits, standing alone. Numbers (with their exponents) and function names are
/// skipped first, so "2e5" is a number and "log10" a function. On success, start
/// and end bound the reference, row is the grid row and col the grid column.
bool FindNextReference(std::string_view text, std::size_t& start, std::size_t& end, std::int32_t& row,
                       std::int32_t& col);

/// A relation text read once: its tokens, with every cell reference a slot that
/// the caller binds to the address of the referenced value. Running it gives the
/// value that writing the values into the text and evaluating it gives.
class RelationProgram {
 public:
  struct Reference {
    std::int32_t row;  // grid row
    std::int32_t col;  // grid column
  };
  RelationProgram();
  ~RelationProgram();
  RelationProgram(RelationProgram&&) noexcept;
  RelationProgram& operator=(RelationProgram&&) noexcept;

  /// False when the text means something only once values are written into it
  /// (a reference beside a number, a bracket, or a text that is no expression).
  bool Compile(std::string_view text);
  /// The references in text order; slot i of Run is reference i.
  const std::vector<Reference>& References() const { return references_; }
  /// Evaluates with slot i read from *slots[i]; false (nothing written) when a
  /// value is one the written form cannot carry (not finite, negative zero).
  bool Run(const double* const* slots, double& value) const;
  /// One term of a relation that only adds and subtracts values and numbers.
  struct SumTerm {
    int slot;       // -1: the number `value`
    double value;
    bool subtract;  // the first term is never subtracted
  };
  /// For a text that only adds and subtracts values and numbers ("A4+A6-2"), its terms in
  /// order: Run folds them left to right, first term first, each value checked as it is read.
  /// Empty for any other text.
  std::span<const SumTerm> SumTerms() const;
  /// The same computation in a spreadsheet's formula language (without the leading
  /// "="), each reference written by `reference`(slot); empty when the text has no
  /// equal-meaning form there (then write its value instead).
  std::string SpreadsheetFormula(const std::function<std::string(int slot)>& reference) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
  std::vector<Reference> references_;
};

}  // namespace numaro
