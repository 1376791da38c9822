// Feeds any bytes (read as UTF-8) to the expression compiler. A refused text
// must name a position inside it; a compiled one must evaluate to a finite
// value or to no value, the same every time and as machine code, and agree with its
// braced twin.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/base/text.h"
#include "platform/expr/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  teq_expr::SymbolTable symbols;
  symbols.variables = {L"x", L"y", L"Heat Power (CPU)", L"é ü"};
  symbols.constants = {{L"pi", 3.141592653589793}, {L"e", 2.718281828459045}};
  const double slots[] = {0.5, -3.0, 1e300, 0.0};

  const auto result = teq_expr::compile(text, symbols);
  if (!result) {
    if (result.error.position > text.size() || result.error.message.empty()) __builtin_trap();
    return 0;
  }
  if (text.size() > teq_expr::max_length) __builtin_trap();
  const auto first = result.program->evaluate(slots);
  const auto second = result.program->evaluate(slots);
  if (first.has_value() != second.has_value()) __builtin_trap();
  if (first && (!std::isfinite(*first) || *first != *second)) __builtin_trap();

  // Machine code gives the stack machine's bits.
  const auto interpreted = result.program->interpret(slots);
  result.program->prepare_native();
  const auto native = result.program->evaluate(slots);
  if (native.has_value() != interpreted.has_value()) __builtin_trap();
  if (native && std::memcmp(&*native, &*interpreted, sizeof(double)) != 0) __builtin_trap();

  // The same text in parentheses is the same expression, one level deeper.
  const auto wrapped = teq_expr::compile(L"(" + text + L")", symbols);
  if (wrapped) {
    const auto w = wrapped.program->evaluate(slots);
    if (w.has_value() != first.has_value() || (w && *w != *first)) __builtin_trap();
  }
  return 0;
}
