// Machine code for a compiled program: the stack machine's instructions translated one by one
// into scalar double instructions of the processor, the stack kept in registers. Every step
// computes and checks exactly what the stack machine does, so both give the same bits.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/expr/expression.h"

namespace teq_expr::native {

/// The entry of translated code: reads the slots, returns the value (NaN when there is none).
using Entry = double (*)(const double* slots);

/// An executable mapping holding one translated program; unmapped when it goes.
class Code {
 public:
  /// The translation of `code`, or null where it cannot be made: another processor, a stack
  /// deeper than the registers hold, or a system that refuses executable memory.
  static std::unique_ptr<Code> Translate(std::span<const Program::Instr> code);
  ~Code();
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  Entry entry() const { return entry_; }

 private:
  Code(void* mapping, std::size_t size);
  void* mapping_;
  std::size_t size_;
  Entry entry_;
};

}  // namespace teq_expr::native
