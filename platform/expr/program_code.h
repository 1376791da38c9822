// The instruction set of compiled programs, shared by the stack machine and the native
// translator: the operations of one and two operands, each with the expression that computes
// it, and the opcodes they expand to.
#pragma once

#include <cstdint>

#include "platform/expr/expression.h"

namespace teq_expr {

// The functions of one argument and the binary operations, each with the
// expression that computes it from a (and b). Evaluation and constant folding
// both expand these lists, so they cannot disagree.
// clang-format off
#define TEQ_UNARY_FUNCTIONS(X) \
  X(sin, std::sin(a))          \
  X(cos, std::cos(a))          \
  X(tan, std::tan(a))          \
  X(asin, std::asin(a))        \
  X(acos, std::acos(a))        \
  X(atan, std::atan(a))        \
  X(sinh, std::sinh(a))        \
  X(cosh, std::cosh(a))        \
  X(tanh, std::tanh(a))        \
  X(exp, std::exp(a))          \
  X(log, std::log(a))          \
  X(log10, std::log10(a))      \
  X(sqrt, std::sqrt(a))        \
  X(abs, std::fabs(a))
#define TEQ_BINARY_OPERATIONS(X)  \
  X(add, a + b)                   \
  X(sub, a - b)                   \
  X(mul, a * b)                   \
  X(div, a / b)                   \
  X(pow, std::pow(a, b))          \
  X(lt, a < b ? 1.0 : 0.0)        \
  X(le, a <= b ? 1.0 : 0.0)       \
  X(gt, a > b ? 1.0 : 0.0)        \
  X(ge, a >= b ? 1.0 : 0.0)       \
  X(eq, a == b ? 1.0 : 0.0)       \
  X(ne, a != b ? 1.0 : 0.0)       \
  X(min, b < a ? b : a)           \
  X(max, a < b ? b : a)
// clang-format on

// A binary operation comes in three forms by where its right operand is: on
// the stack, in the instruction (_c) or in a variable slot (_v).
// clang-format off
enum class Program::Op : std::uint8_t {
  push_const,
  push_slot,
  neg,
  sqr,        // a^2, exactly a·a
  jump_if_0,  // pops the condition; arg = target
  jump,       // arg = target
  end,        // the last instruction of every program
#define TEQ_ENUM_UNARY(name, expr) name,
  TEQ_UNARY_FUNCTIONS(TEQ_ENUM_UNARY)
#undef TEQ_ENUM_UNARY
#define TEQ_ENUM_BINARY(name, expr) name, name##_c, name##_v,
  TEQ_BINARY_OPERATIONS(TEQ_ENUM_BINARY)
#undef TEQ_ENUM_BINARY
};
// clang-format on

// How much a binary operation checks of its operands when evaluated (see Program::evaluate):
// 0 carries non-finite values on, 1 checks the right operand, 2 both operands and the result.
constexpr int CheckLevel(Program::Op op) {
  using Op = Program::Op;
  return op == Op::add || op == Op::sub || op == Op::mul ? 0 : op == Op::div ? 1 : 2;
}

}  // namespace teq_expr
