// A Pratt parser that emits postfix code directly, folding constant steps and
// fusing a constant or variable right operand into its binary operation, and
// the stack machine that runs the code.
#include "platform/expr/expression.h"
#include "platform/expr/native_code.h"
#include "platform/expr/program_code.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace teq_expr {

namespace {

using Op = Program::Op;
using From = Program::From;
using Instr = Program::Instr;

struct FnDef {
  const wchar_t* name;
  Op op;  // the stack form; Op::jump marks if
  int arity;
};
constexpr FnDef functions[] = {
    {L"sin", Op::sin, 1},   {L"cos", Op::cos, 1},   {L"tan", Op::tan, 1},   {L"asin", Op::asin, 1},
    {L"acos", Op::acos, 1}, {L"atan", Op::atan, 1}, {L"sinh", Op::sinh, 1}, {L"cosh", Op::cosh, 1},
    {L"tanh", Op::tanh, 1}, {L"exp", Op::exp, 1},   {L"log", Op::log, 1},   {L"log10", Op::log10, 1},
    {L"sqrt", Op::sqrt, 1}, {L"abs", Op::abs, 1},   {L"min", Op::min, 2},   {L"max", Op::max, 2},
    {L"if", Op::jump, 3},
};

const FnDef* FindFunction(std::wstring_view name) {
  for (const FnDef& f : functions)
    if (name == f.name) return &f;
  return nullptr;
}

inline bool Finite(double v) { return std::fabs(v) <= std::numeric_limits<double>::max(); }

inline double Apply1(Op op, double a) {
  switch (op) {
    case Op::neg:
      return -a;
#define TEQ_CASE_UNARY(name, expr) \
  case Op::name:                   \
    return expr;
      TEQ_UNARY_FUNCTIONS(TEQ_CASE_UNARY)
#undef TEQ_CASE_UNARY
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

inline double Apply2(Op op, double a, double b) {
  switch (op) {
#define TEQ_CASE_BINARY(name, expr) \
  case Op::name:                    \
    return expr;
    TEQ_BINARY_OPERATIONS(TEQ_CASE_BINARY)  // a zero divisor gives ±inf or NaN: no value
#undef TEQ_CASE_BINARY
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

inline Op WithOperand(Op op, From from) {
  return static_cast<Op>(static_cast<int>(op) + static_cast<int>(from));
}

enum class Tok { number, name, op, lparen, rparen, comma, end };

struct Token {
  Tok kind = Tok::end;
  std::size_t pos = 0;
  std::size_t len = 0;
  double number = 0.0;
  std::wstring_view name;  // without braces
  bool braced = false;
  Op op = Op::add;  // for Tok::op; '+'/'-' as add/sub
};

struct Failure {
  CompileError error;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsNameStart(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || IsDigit(c); }

// Binding powers, loosest first.
constexpr int bp_compare = 10;
constexpr int bp_add = 20;
constexpr int bp_mul = 30;

}  // namespace

class Compiler {
 public:
  Compiler(std::wstring_view text, const SymbolTable& symbols) : text_(text), symbols_(symbols) {}

  CompileResult Run() {
    CompileResult result;
    if (text_.size() > max_length) {
      result.error = {max_length, L"the expression is longer than 20000 characters"};
      return result;
    }
    program_ = std::make_shared<Program>();
    program_->slot_count_ = symbols_.variables.size();
    if (!Advance() || !ParseExpression(0)) {
      result.error = std::move(error_);
      return result;
    }
    if (tok_.kind != Tok::end) {
      Fail(tok_.pos, L"unexpected text after the expression");
      result.error = std::move(error_);
      return result;
    }
    std::sort(program_->used_slots_.begin(), program_->used_slots_.end());
    program_->used_slots_.erase(std::unique(program_->used_slots_.begin(), program_->used_slots_.end()),
                                program_->used_slots_.end());
    program_->code_.push_back({Op::end, From::stack, 0, 0.0});
    program_->max_stack_ = max_stack_;
    result.program = std::move(program_);
    return result;
  }

 private:
  bool Fail(std::size_t pos, std::wstring message) {
    if (!failed_) error_ = {pos, std::move(message)};
    failed_ = true;
    return false;
  }

  // ---- lexer ----
  bool Advance() {
    std::size_t i = pos_;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    tok_ = Token();
    tok_.pos = i;
    if (i >= text_.size()) {
      tok_.kind = Tok::end;
      pos_ = i;
      return true;
    }
    const wchar_t c = text_[i];
    std::size_t j = i + 1;
    if (IsDigit(c) || c == L'.') return LexNumber(i);
    if (IsNameStart(c)) {
      while (j < text_.size() && IsNameChar(text_[j])) ++j;
      tok_.kind = Tok::name;
      tok_.name = text_.substr(i, j - i);
    } else if (c == L'{') {
      while (j < text_.size() && text_[j] != L'}') ++j;
      if (j >= text_.size()) return Fail(text_.size(), L"the name in braces is not closed");
      if (j == i + 1) return Fail(j, L"empty name in braces");
      tok_.kind = Tok::name;
      tok_.braced = true;
      tok_.name = text_.substr(i + 1, j - i - 1);
      ++j;
    } else if (c == L'(') {
      tok_.kind = Tok::lparen;
    } else if (c == L')') {
      tok_.kind = Tok::rparen;
    } else if (c == L',') {
      tok_.kind = Tok::comma;
    } else if (c == L'+' || c == L'-' || c == L'*' || c == L'/' || c == L'^') {
      tok_.kind = Tok::op;
      tok_.op = c == L'+'   ? Op::add
                : c == L'-' ? Op::sub
                : c == L'*' ? Op::mul
                : c == L'/' ? Op::div
                            : Op::pow;
    } else if (c == L'<' || c == L'>' || c == L'=' || c == L'!') {
      const bool withEq = j < text_.size() && text_[j] == L'=';
      if ((c == L'=' || c == L'!') && !withEq) return Fail(j, L"'=' expected");
      if (withEq) ++j;
      tok_.kind = Tok::op;
      tok_.op = c == L'<'   ? (withEq ? Op::le : Op::lt)
                : c == L'>' ? (withEq ? Op::ge : Op::gt)
                : c == L'=' ? Op::eq
                            : Op::ne;
    } else {
      return Fail(i, L"unexpected character");
    }
    tok_.len = j - i;
    pos_ = j;
    return true;
  }

  // digits ['.' digits] [('e'|'E') ['+'|'-'] digits], with at least one digit before the exponent.
  bool LexNumber(std::size_t i) {
    std::size_t j = i;
    std::size_t digits = 0;
    while (j < text_.size() && IsDigit(text_[j])) ++j, ++digits;
    if (j < text_.size() && text_[j] == L'.') {
      ++j;
      while (j < text_.size() && IsDigit(text_[j])) ++j, ++digits;
    }
    if (digits == 0) return Fail(j, L"digit expected");
    if (j < text_.size() && (text_[j] == L'e' || text_[j] == L'E')) {
      ++j;
      if (j < text_.size() && (text_[j] == L'+' || text_[j] == L'-')) ++j;
      if (j >= text_.size() || !IsDigit(text_[j])) return Fail(j, L"digit of the exponent expected");
      while (j < text_.size() && IsDigit(text_[j])) ++j;
    }
    std::string ascii(j - i, '\0');
    for (std::size_t k = i; k < j; ++k) ascii[k - i] = static_cast<char>(text_[k]);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range)
      return Fail(i, L"the number cannot be held (too large or too small)");
    if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return Fail(i, L"not a number");
    tok_.kind = Tok::number;
    tok_.number = value;
    tok_.len = j - i;
    pos_ = j;
    return true;
  }

  // ---- code emission ----
  void Emit(Instr in, int stackEffect) {
    program_->code_.push_back(in);
    depth_ += stackEffect;
    max_stack_ = std::max(max_stack_, static_cast<std::size_t>(std::max(depth_, 0)));
  }
  // The last instruction when it is a push that nothing jumps past (so it may be rewritten).
  Instr* LastPush(std::size_t back = 0) {
    auto& code = program_->code_;
    if (code.size() < barrier_ + 1 + back) return nullptr;
    Instr& in = code[code.size() - 1 - back];
    return in.op == Op::push_const || in.op == Op::push_slot ? &in : nullptr;
  }
  void EmitPushConst(double v) { Emit({Op::push_const, From::stack, 0, v}, +1); }
  void EmitPushSlot(std::uint32_t slot) {
    program_->used_slots_.push_back(slot);
    Emit({Op::push_slot, From::stack, slot, 0.0}, +1);
  }
  // `op` is the stack form of a binary operation. `rightStart`, when known, is
  // where the right operand's code begins: a commutative operation whose left
  // operand is one push takes that push as its operand after the right side.
  void EmitBinary(Op op, std::size_t rightStart = 0) {
    auto& code = program_->code_;
    Instr* b = LastPush(0);
    Instr* a = LastPush(1);
    if (a && b && a->op == Op::push_const && b->op == Op::push_const) {
      const double r = Apply2(op, a->value, b->value);
      if (Finite(r)) {  // a step without value stays in the code, so evaluation reports it
        code.pop_back();
        code.back().value = r;
        --depth_;
        return;
      }
    }
    if (b) {
      const Instr operand = *b;
      code.pop_back();
      --depth_;
      if (op == Op::pow && operand.op == Op::push_const && operand.value == 2.0) {
        Emit({Op::sqr, From::stack, 0, 0.0}, 0);
      } else {
        const From from = operand.op == Op::push_const ? From::constant : From::slot;
        Emit({WithOperand(op, from), from, operand.arg, operand.value}, 0);
      }
      return;
    }
    const bool commutative = op == Op::add || op == Op::mul || op == Op::eq || op == Op::ne;
    if (commutative && rightStart > barrier_ && rightStart < code.size()) {
      const Instr left = code[rightStart - 1];
      if (left.op == Op::push_const || left.op == Op::push_slot) {
        // No label lies after the push (barrier), so no jump target moves.
        code.erase(code.begin() + static_cast<std::ptrdiff_t>(rightStart - 1));
        --depth_;
        const From from = left.op == Op::push_const ? From::constant : From::slot;
        Emit({WithOperand(op, from), from, left.arg, left.value}, 0);
        return;
      }
    }
    Emit({op, From::stack, 0, 0.0}, -1);
  }
  // `op` is neg or a function of one argument.
  void EmitUnary(Op op) {
    Instr* a = LastPush(0);
    if (a && a->op == Op::push_const) {
      const double r = Apply1(op, a->value);
      if (Finite(r)) {
        a->value = r;
        return;
      }
    }
    Emit({op, From::stack, 0, 0.0}, 0);
  }
  std::size_t EmitJump(Op op) {
    Emit({op, From::stack, 0, 0.0}, op == Op::jump_if_0 ? -1 : 0);
    return program_->code_.size() - 1;
  }
  void PlaceLabel(std::size_t jumpIndex) {
    program_->code_[jumpIndex].arg = static_cast<std::uint32_t>(program_->code_.size());
    barrier_ = program_->code_.size();
  }

  // ---- parser ----
  // expression := operand { binary-op operand } with binding powers above `minBp`.
  bool ParseExpression(int minBp) {
    if (!ParseUnary()) return false;
    while (tok_.kind == Tok::op && tok_.op != Op::pow) {
      const Op op = tok_.op;
      const int bp = (op == Op::add || op == Op::sub)   ? bp_add
                     : (op == Op::mul || op == Op::div) ? bp_mul
                                                        : bp_compare;
      if (bp <= minBp) break;
      const std::size_t rightStart = program_->code_.size();
      if (!Advance() || !ParseExpression(bp)) return false;
      EmitBinary(op, rightStart);
    }
    return true;
  }

  // unary := { '+' | '-' } power. The signs apply to the whole power: -2^2 = -(2^2).
  bool ParseUnary() {
    std::size_t negations = 0;
    while (tok_.kind == Tok::op && (tok_.op == Op::add || tok_.op == Op::sub)) {
      if (tok_.op == Op::sub) ++negations;
      if (!Advance()) return false;
    }
    if (!ParsePower()) return false;
    if (negations % 2) EmitUnary(Op::neg);
    return true;
  }

  // power := primary [ '^' unary ], right-associative, parsed in a loop so that a
  // long chain is not deep: a ^ -b ^ c  →  a b c ^ neg ^.
  bool ParsePower() {
    if (!ParsePrimary()) return false;
    std::vector<bool> negated;  // per '^' segment: whether its operand carries an odd number of '-'
    while (tok_.kind == Tok::op && tok_.op == Op::pow) {
      if (!Advance()) return false;
      std::size_t negations = 0;
      while (tok_.kind == Tok::op && (tok_.op == Op::add || tok_.op == Op::sub)) {
        if (tok_.op == Op::sub) ++negations;
        if (!Advance()) return false;
      }
      if (!ParsePrimary()) return false;
      negated.push_back(negations % 2 == 1);
    }
    // Innermost first: a sign of segment k covers its operand and everything to its right.
    for (std::size_t k = negated.size(); k-- > 0;) {
      if (negated[k]) EmitUnary(Op::neg);
      EmitBinary(Op::pow);
    }
    return true;
  }

  bool Enter(std::size_t pos) {
    if (++nesting_ > max_depth) return Fail(pos, L"the expression is nested more than 256 deep");
    return true;
  }

  bool ParsePrimary() {
    switch (tok_.kind) {
      case Tok::number:
        EmitPushConst(tok_.number);
        return Advance();
      case Tok::lparen: {
        if (!Enter(tok_.pos) || !Advance() || !ParseExpression(0)) return false;
        if (tok_.kind != Tok::rparen) return Fail(tok_.pos, L"')' expected");
        --nesting_;
        return Advance();
      }
      case Tok::name:
        return ParseName();
      case Tok::end:
        return Fail(tok_.pos, L"the expression ends too early");
      default:
        return Fail(tok_.pos, L"a value expected");
    }
  }

  bool ParseName() {
    const Token name = tok_;
    std::size_t next = pos_;
    while (next < text_.size() && IsBlank(text_[next])) ++next;
    const bool call = !name.braced && next < text_.size() && text_[next] == L'(';
    if (call) {
      const FnDef* fn = FindFunction(name.name);
      if (!fn) {
        if (Known(name.name)) return Fail(next, L"not a function");
        return Fail(name.pos, L"unknown function");
      }
      return Advance() && ParseCall(*fn);
    }
    if (!Known(name.name)) {
      if (!name.braced && FindFunction(name.name)) return Fail(next, L"'(' expected after the function name");
      return Fail(name.pos, L"unknown name");
    }
    LookUp(name.name);
    return Advance();
  }

  bool Known(std::wstring_view name) const {
    for (const auto& v : symbols_.variables)
      if (v == name) return true;
    for (const auto& c : symbols_.constants)
      if (c.first == name) return true;
    return false;
  }

  // Emits the variable's slot or the constant's value; false when the name means neither.
  bool LookUp(std::wstring_view name) {
    const auto& vars = symbols_.variables;
    for (std::size_t k = 0; k < vars.size(); ++k) {
      if (vars[k] == name) {
        EmitPushSlot(static_cast<std::uint32_t>(k));
        return true;
      }
    }
    for (const auto& [constant, value] : symbols_.constants) {
      if (constant == name) {
        EmitPushConst(value);
        return true;
      }
    }
    return false;
  }

  bool ParseCall(const FnDef& fn) {
    if (!Enter(tok_.pos) || !Advance()) return false;
    if (fn.op == Op::jump) {
      // if(c, a, b): only the branch taken runs; jumps keep the others out.
      if (!ParseExpression(0) || !Expect(Tok::comma, L"',' expected")) return false;
      const std::size_t toElse = EmitJump(Op::jump_if_0);
      if (!ParseExpression(0) || !Expect(Tok::comma, L"',' expected")) return false;
      const std::size_t toEnd = EmitJump(Op::jump);
      --depth_;  // the else branch starts from the stack as it was before the then branch
      PlaceLabel(toElse);
      if (!ParseExpression(0)) return false;
      PlaceLabel(toEnd);
    } else {
      for (int k = 0; k < fn.arity; ++k) {
        if (k > 0 && !Expect(Tok::comma, tok_.kind == Tok::rparen ? L"too few arguments" : L"',' expected"))
          return false;
        if (!ParseExpression(0)) return false;
      }
      if (fn.arity == 1)
        EmitUnary(fn.op);
      else
        EmitBinary(fn.op);
    }
    if (tok_.kind != Tok::rparen)
      return Fail(tok_.pos, tok_.kind == Tok::comma ? L"too many arguments" : L"')' expected");
    --nesting_;
    return Advance();
  }

  bool Expect(Tok kind, const wchar_t* message) {
    if (tok_.kind != kind) return Fail(tok_.pos, message);
    return Advance();
  }

  std::wstring_view text_;
  const SymbolTable& symbols_;
  std::shared_ptr<Program> program_;
  std::size_t pos_ = 0;
  Token tok_;
  int nesting_ = 0;
  int depth_ = 0;  // stack depth at the current point of the code
  std::size_t max_stack_ = 0;
  std::size_t barrier_ = 0;  // code before this index is a jump target's past: never rewritten
  bool failed_ = false;
  CompileError error_;
};

CompileResult compile(std::wstring_view text, const SymbolTable& symbols) {
  try {
    return Compiler(text, symbols).Run();
  } catch (const std::bad_alloc&) {
    CompileResult result;
    result.error = {0, L"out of memory"};
    return result;
  }
}

bool Program::uses_slot(std::size_t slot) const {
  return std::binary_search(used_slots_.begin(), used_slots_.end(), static_cast<std::uint32_t>(slot));
}

Program::Program() = default;
Program::~Program() = default;

namespace {
enum NativeState : int { counting, translating, ready, none };
// Evaluations on the stack machine before the translation pays for itself.
constexpr std::uint32_t evaluations_before_translation = 8;
}  // namespace

bool Program::prepare_native() const {
  int expected = counting;
  if (state_.compare_exchange_strong(expected, translating, std::memory_order_acq_rel)) {
    native_ = native::Code::Translate(code_);
    if (native_) entry_ = native_->entry();
    state_.store(native_ ? ready : none, std::memory_order_release);
    return native_ != nullptr;
  }
  return expected == ready;
}

std::optional<double> Program::evaluate(std::span<const double> slots) const {
  const int state = state_.load(std::memory_order_acquire);
  if (state == ready) {
    if (slots.size() < slot_count_) return std::nullopt;
    const double r = entry_(slots.data());
    if (!Finite(r)) return std::nullopt;
    return r;
  }
  if (state == counting && runs_.fetch_add(1, std::memory_order_relaxed) + 1 >= evaluations_before_translation)
    prepare_native();
  return interpret(slots);
}

std::optional<double> Program::interpret(std::span<const double> slots) const {
  if (slots.size() < slot_count_) return std::nullopt;
  // Finiteness is checked once, on the result, wherever a non-finite value cannot vanish on its
  // way there: +, -, *, negation, squaring and a division's dividend carry an infinity or NaN
  // (inf - inf and inf * 0 are NaN), so a non-finite variable, overflow or zero divisor met
  // on such a path surfaces in the result. Every step that can turn a non-finite operand into
  // a finite value (a divisor, functions, powers, comparisons, min, max, the condition of an
  // if) checks its operands itself. A variable is so checked only where it is read, and one
  // read only by the branch of an if that is not taken may be unset.
  constexpr std::size_t small = 64;
  double local[small];
  std::vector<double> heap;
  double* st = local;
  if (max_stack_ > small) {
    heap.resize(max_stack_);
    st = heap.data();
  }
  // Token threading: every handler ends in its own indirect jump to the next
  // one, which branch predictors follow far better than one shared switch.
  // clang-format off
  static const void* const handlers[] = {
      &&op_push_const, &&op_push_slot, &&op_neg, &&op_sqr, &&op_jump_if_0, &&op_jump, &&op_end,
#define TEQ_LABEL_UNARY(name, expr) &&op_##name,
      TEQ_UNARY_FUNCTIONS(TEQ_LABEL_UNARY)
#undef TEQ_LABEL_UNARY
#define TEQ_LABEL_BINARY(name, expr) &&op_##name, &&op_##name##_c, &&op_##name##_v,
      TEQ_BINARY_OPERATIONS(TEQ_LABEL_BINARY)
#undef TEQ_LABEL_BINARY
  };
  // clang-format on

  static_assert(sizeof handlers / sizeof *handlers == static_cast<std::size_t>(Op::max_v) + 1);
  // The top of the stack lives in acc (a register); the stack holds the values below it.
  double acc = 0.0;
  double* top = st - 1;
  const Instr* in = code_.data();
  const double* const vars = slots.data();
#define TEQ_NEXT() goto* handlers[static_cast<int>((++in)->op)]
  goto* handlers[static_cast<int>(in->op)];

op_push_const:
  *++top = acc;
  acc = in->value;
  TEQ_NEXT();
op_push_slot:
  *++top = acc;
  acc = vars[in->arg];
  TEQ_NEXT();
op_neg:
  acc = -acc;
  TEQ_NEXT();
op_sqr:
  acc = acc * acc;
  TEQ_NEXT();
op_jump_if_0 : {
  const double c = acc;
  if (!Finite(c)) return std::nullopt;
  acc = *top--;
  if (c == 0.0) {
    in = code_.data() + in->arg;
    goto* handlers[static_cast<int>(in->op)];
  }
  TEQ_NEXT();
}
op_jump:
  in = code_.data() + in->arg;
  goto* handlers[static_cast<int>(in->op)];
#define TEQ_RUN_UNARY(name, expr)                       \
  op_##name : {                                         \
    const double a = acc;                               \
    const double r = expr;                              \
    if (!Finite(a) || !Finite(r)) return std::nullopt;  \
    acc = r;                                            \
    TEQ_NEXT();                                         \
  }
  TEQ_UNARY_FUNCTIONS(TEQ_RUN_UNARY)
#undef TEQ_RUN_UNARY
  // check: 0 carries non-finite values on, 1 checks the right operand, 2 both operands and the result.
#define TEQ_RUN_BINARY_FORM(label, left, right, check, expr)                              \
  op_##label : {                                                                          \
    const double b = right;                                                               \
    const double a = left;                                                                \
    const double r = expr;                                                                \
    if (check >= 1 && !Finite(b)) return std::nullopt;                                    \
    if (check >= 2 && (!Finite(a) || !Finite(r))) return std::nullopt;                    \
    acc = r;                                                                              \
    TEQ_NEXT();                                                                           \
  }
#define TEQ_RUN_BINARY_CHECKED(name, check, expr)                  \
  TEQ_RUN_BINARY_FORM(name, *top--, acc, check, expr)              \
  TEQ_RUN_BINARY_FORM(name##_c, acc, in->value, check, expr)       \
  TEQ_RUN_BINARY_FORM(name##_v, acc, vars[in->arg], check, expr)
#define TEQ_RUN_BINARY(name, expr) TEQ_RUN_BINARY_CHECKED(name, CheckLevel(Op::name), expr)
  TEQ_BINARY_OPERATIONS(TEQ_RUN_BINARY)
#undef TEQ_RUN_BINARY
#undef TEQ_RUN_BINARY_CHECKED
#undef TEQ_RUN_BINARY_FORM
#undef TEQ_NEXT
op_end:
  if (!Finite(acc)) return std::nullopt;
  return acc;
}

const std::vector<std::wstring>& function_names() {
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> v;
    for (const FnDef& f : functions) v.emplace_back(f.name);
    return v;
  }();
  return names;
}

}  // namespace teq_expr
