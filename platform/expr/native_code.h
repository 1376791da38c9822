// Machine code for a compiled program: the stack machine's instructions translated one by one
// into scalar double instructions of the processor, the stack kept in registers. Every step
// computes and checks exactly what the stack machine does, so both give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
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
  /// The first instruction, for code made by a Routine.
  const void* address() const { return mapping_; }

 private:
  friend class Routine;
  Code(void* mapping, std::size_t size);
  /// Executable memory holding `image`, or null where the system refuses it.
  static std::unique_ptr<Code> Map(std::span<const std::uint8_t> image);
  void* mapping_;
  std::size_t size_;
  Entry entry_;
};

/// A straight run of steps over memory made into one function, so that a sequence computed
/// again and again (a worked-out propagation) runs without a dispatch per step. Steps move
/// doubles between memory and registers 0..11, do arithmetic on them, test, and call
/// functions; an exit returns its code at once, so the caller can carry on at that point by
/// other means. Every address is fixed when the step is added and must stay valid as long as
/// the code runs.
class Routine {
 public:
  /// Runs the steps; returns the code of the exit taken or of Return.
  using Entry = int (*)(void* context);
  /// A solver: computes value `index` of a list from the others.
  using Solver = double (*)(int index, const double* values);
  /// A step done by the caller's own code; a result other than 0 takes the exit given with it.
  using Helper = int (*)(void* context, std::uint32_t arg);

  static constexpr int registers = 12;

  Routine();
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  void Load(int reg, const double* from);
  void Store(int reg, double* to);
  void Add(int to, int from);       // to = to + from
  void Subtract(int to, int from);  // to = to − from
  void Multiply(int to, int from);  // to = to × from
  void Divide(int to, int from);    // to = to ÷ from
  void Move(int to, int from);      // to = from
  void LoadConstant(int reg, double value);
  /// One byte from memory to memory (a flag copied as it is).
  void CopyByte(const void* from, void* to);
  void SetByte(void* at, std::uint8_t value);
  /// Exits with `code` when the byte at `at` is zero.
  void ExitIfZero(const void* at, int code);
  /// Exits with `code` when the register holds no finite number, or negative zero.
  void ExitIfNotPlain(int reg, int code);
  /// reg = solver(index, values); every other register is lost. Nothing unwinds through the
  /// code: the solver must not throw (a helper catches what it may throw and returns non-zero).
  void CallSolver(Solver solver, int index, const double* values, int reg);
  /// helper(context, arg), exiting with `code` when it returns other than 0; every register is lost.
  void CallHelper(Helper helper, std::uint32_t arg, int code);
  /// Ends the steps, returning `code`.
  void Return(int code);

  /// The steps as machine code, or null where none can be made: another processor, a step
  /// that did not translate, or a system that refuses executable memory.
  std::unique_ptr<Code> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace teq_expr::native
