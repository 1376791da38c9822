// The expression language of formulas, targets and fault conditions: numbers,
// variables (plain `x` or braced `{any text}`), + − * / ^, comparisons, `if`,
// named functions and constants. Text compiles once into an immutable postfix
// program that any number of threads evaluate at the same time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace teq_expr {

namespace native {
class Code;
}

/// The longest text accepted, in code points.
inline constexpr std::size_t max_length = 20000;
/// The deepest nesting of parentheses and calls accepted.
inline constexpr int max_depth = 256;

/// Why a text did not compile: the 0-based code-point index of the first
/// character that cannot be accepted (the text's length when it ends too
/// early, the first character of an unknown name) and a short English reason.
struct CompileError {
  std::size_t position = 0;
  std::wstring message;
};

/// What names mean while compiling. Variables are looked up before constants;
/// a variable's slot is its index in `variables` (names without braces).
struct SymbolTable {
  std::vector<std::wstring> variables;
  std::vector<std::pair<std::wstring, double>> constants;
};

/// A compiled expression: immutable, so evaluation is const and thread-safe.
/// A program evaluated more than a few times is translated to machine code where the
/// processor allows it; the stack machine and the machine code give the same bits.
class Program {
 public:
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Evaluates with slot i holding the value of variable i. Gives no value when
  /// fewer slots than `slot_count()` are passed, when a variable it reads is not
  /// finite (the branch of an if that is not taken reads nothing), or when any step
  /// divides by zero, leaves a function's domain or overflows.
  std::optional<double> evaluate(std::span<const double> slots) const;
  /// As evaluate, always on the portable stack machine.
  std::optional<double> interpret(std::span<const double> slots) const;
  /// Translates to machine code now rather than after a few evaluations; true when
  /// evaluate runs machine code from then on.
  bool prepare_native() const;
  /// The number of variable slots the program was compiled against.
  std::size_t slot_count() const { return slot_count_; }
  /// True when the program reads slot `slot`.
  bool uses_slot(std::size_t slot) const;
  /// The number of instructions (for tests and diagnostics).
  std::size_t size() const { return code_.size(); }

  enum class Op : std::uint8_t;
  /// Where a binary operation's right operand comes from.
  enum class From : std::uint8_t { stack, constant, slot };
  struct Instr {
    Op op;
    From from;
    std::uint32_t arg;  // slot, jump target or function id
    double value;       // constant operand
  };

 private:
  friend class Compiler;
  std::vector<Instr> code_;
  std::vector<std::uint32_t> used_slots_;
  std::size_t slot_count_ = 0;
  std::size_t max_stack_ = 0;
  // The translation: state_ says whether evaluations are still counted (0), one thread is
  // translating (1), native_ is ready (2) or there is none (3).
  mutable std::atomic<int> state_{0};
  mutable std::atomic<std::uint32_t> runs_{0};
  mutable std::unique_ptr<native::Code> native_;
  mutable double (*entry_)(const double*) = nullptr;
};

/// The outcome of compiling: a program, or an error.
struct CompileResult {
  std::shared_ptr<const Program> program;
  CompileError error;
  explicit operator bool() const { return program != nullptr; }
};

/// Compiles `text` against `symbols`. Never throws for any input text.
CompileResult compile(std::wstring_view text, const SymbolTable& symbols);

/// The names of the functions the language knows (one argument unless noted:
/// min and max take two, if takes three).
const std::vector<std::wstring>& function_names();

}  // namespace teq_expr
