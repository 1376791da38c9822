// Feeds any text through a relation's chain: every reference found is replaced
// by a value, then the text is evaluated. The scanner must move forward and stay
// inside the text; the evaluator must answer one of its codes, the same twice;
// the compiled relation, where it compiles, gives the written-out text's value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/relation_eval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  numaro::RelationProgram program;
  const bool compiled = program.Compile(text);
  std::vector<double> values;
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, col = 0;
  double value = -1.25e-7;
  while (numaro::FindNextReference(text, start, end, row, col)) {
    if (start >= end || end > text.size() || row < 1) __builtin_trap();
    const std::size_t before = start;
    numaro::SubstituteReferenceValue(text, start, end, value);
    values.push_back(value);
    if (start <= before || start != end || start > text.size()) __builtin_trap();
    value = -value * 3.0;
  }
  double first = 0, second = 0;
  const int a = numaro::EvaluateExpression(text, first);
  const int b = numaro::EvaluateExpression(text, second);
  if (a != b) __builtin_trap();
  if (a != 0 && a != -1 && a != -2 && a != -4 && a != -5 && a != -6) __builtin_trap();
  if (a != -1 && !(first == second || (first != first && second != second))) __builtin_trap();
  if (compiled) {
    if (program.References().size() != values.size()) __builtin_trap();
    std::vector<const double*> slots;
    for (const double& v : values) slots.push_back(&v);
    double run = 0;
    if (program.Run(slots.data(), run) && !(run == first || (run != run && first != first))) __builtin_trap();
  }
  return 0;
}
