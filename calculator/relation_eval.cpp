#include "calculator/relation_eval.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

namespace numaro {
namespace {

enum Tok : int {
  number = 0, plus, times, minus, divide, open, close, f_sin, f_cos, f_tan, f_ctan, f_arcsin, f_arccos,
  f_atan, f_arctan, f_log, f_log10, f_exp, power, end, error
};

struct Token {
  Tok kind;
  std::size_t length;
  double value;
  int slot = -1;  // a reference of a compiled relation: the value is read through slot `slot`
};

struct Name {
  const char* text;
  Tok kind;
};
// The arc cosine is offered as "arccos", beside "arcsin".
constexpr Name names[] = {{"+", plus},          {"*", times},         {"-", minus},       {"/", divide},
                          {"(", open},          {")", close},         {"sin", f_sin},     {"cos", f_cos},
                          {"tan", f_tan},       {"ctan", f_ctan},     {"arcsin", f_arcsin}, {"arccos", f_arccos},
                          {"atan", f_atan},     {"arctan", f_arctan}, {"log", f_log},     {"log10", f_log10},
                          {"exp", f_exp},       {"^", power}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsOperator(Tok t) { return t == plus || t == times || t == minus || t == divide || t == power; }
bool IsFunction(Tok t) { return t >= f_sin && t <= f_exp; }

// The length of the number token at the start of `text` (digits, ".", "e", "e+", "e-").
std::size_t NumberLength(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size()) {
    const char c = text[n];
    if (IsDigit(c) || c == '.') {
      ++n;
    } else if (c == 'e' || c == 'E') {
      ++n;
      if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
    } else {
      break;
    }
  }
  return n;
}

// The longest function name or sign at the start of `text`, letter case ignored.
const Name* MatchName(std::string_view text) {
  const Name* best = nullptr;
  std::size_t best_length = 0;
  for (const Name& name : names) {
    const std::size_t len = std::strlen(name.text);
    if (len > text.size() || len <= best_length) continue;
    bool same = true;
    for (std::size_t i = 0; i < len && same; ++i) same = Lower(text[i]) == name.text[i];
    if (same) {
      best = &name;
      best_length = len;
    }
  }
  return best;
}

Token ReadToken(std::string_view text) {
  if (text.empty()) return {end, 0, 0.0, -1};
  if (IsDigit(text[0]) || text[0] == '.') {
    const std::size_t n = NumberLength(text);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + n, value);
    if (ec != std::errc() && ec != std::errc::result_out_of_range) return {error, 0, 0.0, -1};
    if (ptr == text.data()) return {error, 0, 0.0, -1};
    if (ec == std::errc::result_out_of_range) value = std::strtod(std::string(text.substr(0, n)).c_str(), nullptr);
    return {number, n, value, -1};
  }
  if (const Name* name = MatchName(text)) return {name->kind, std::strlen(name->text), 0.0, -1};
  return {error, 0, 0.0, -1};
}

// Deeper nesting than anyone types is refused, so evaluation cannot exhaust the stack.
constexpr int max_nesting = 256;

class Evaluator {
 public:
  Evaluator(const std::vector<Token>& tokens, const double* const* slots) : t_(tokens), slots_(slots) {}
  int code = eval_code::ok;

  double Eval(std::size_t b, std::size_t e) {
    double acc = 0.0;
    Tok op = end;  // stands for no operator yet
    std::size_t i = b;
    while (code == eval_code::ok && i < e) {
      const Tok kind = t_[i].kind;
      if (IsOperator(kind)) {
        op = kind;
        ++i;
        continue;
      }
      if (kind != number && kind != open && !IsFunction(kind)) {
        ++i;  // a left-over ")" or the end
        continue;
      }
      const std::size_t operand_start = i;
      const std::size_t operand_end =
          kind == number ? i + 1 : Matching(kind == open ? i : i + 1, e) + 1;
      double operand = 0.0;
      // *, / and ^ bind more tightly than + and −: the term is its own text,
      // evaluated once (the operand is not evaluated before it).
      if ((op == plus || op == minus) && operand_end < e && t_[operand_end].kind != plus &&
          t_[operand_end].kind != minus) {
        std::size_t k = operand_end;
        int depth = 0;
        for (; k < e; ++k) {
          if (t_[k].kind == open) ++depth;
          else if (t_[k].kind == close) --depth;
          else if (depth == 0 && (t_[k].kind == plus || t_[k].kind == minus)) break;
        }
        operand = Eval(operand_start, k);
        i = k;
      } else {
        operand = Operand(operand_start, e);
        i = std::min(operand_end, e);
      }
      switch (op) {
        case plus: acc += operand; break;
        case minus: acc -= operand; break;
        case times: acc *= operand; break;
        case divide:
          if (operand == 0.0) {
            code = eval_code::division_by_zero;
            acc = 0.0;
          } else {
            acc /= operand;
          }
          break;
        case power: acc = std::pow(acc, operand); break;
        default: acc = operand; break;
      }
    }
    return acc;
  }

 private:
  double Operand(std::size_t i, std::size_t e) {
    const Tok kind = t_[i].kind;
    if (kind == number) return t_[i].slot >= 0 ? *slots_[t_[i].slot] : t_[i].value;
    if (kind == open) return Eval(i + 1, Matching(i, e));
    const double x = Eval(i + 2, Matching(i + 1, e));
    return code != eval_code::ok ? x : Apply(kind, x);
  }

  std::size_t Matching(std::size_t open_at, std::size_t e) const {
    int depth = 0;
    for (std::size_t k = open_at; k < e; ++k) {
      if (t_[k].kind == open) ++depth;
      else if (t_[k].kind == close && --depth == 0) return k;
    }
    return e;
  }

  double Fail(int c) {
    code = c;
    return 0.0;
  }

 public:
  double Apply(Tok f, double x) {
    switch (f) {
      case f_sin: return std::sin(x);
      case f_cos: return std::cos(x);
      case f_tan:
        if (x == 1.5707963267948966 || x == 4.71238898038469) return Fail(eval_code::tangent);
        return std::tan(x);
      case f_ctan:
        if (x == 3.141592653589793 || x == 0.0) return Fail(eval_code::tangent);
        return std::cos(x) / std::sin(x);
      case f_arcsin:
        if (x < -1.0 || x > 1.0) return Fail(eval_code::arc);
        return std::asin(x);
      case f_arccos:
        if (x < -1.0 || x > 1.0) return Fail(eval_code::arc);
        return std::acos(x);
      case f_atan: return std::atan(x);
      case f_arctan: return std::atan(x) + 1.5707963;
      case f_log:
        if (x <= 0.0) return Fail(eval_code::logarithm);
        return std::log(x);
      case f_log10:
        if (x <= 0.0) return Fail(eval_code::logarithm);
        return std::log10(x);
      default: return std::exp(x);
    }
  }

  const std::vector<Token>& t_;
  const double* const* slots_;
};

// The syntax rules of the language over a token list ending before `end`;
// references count as numbers. False for a text that is no expression.
bool CheckSyntax(const std::vector<Token>& tokens) {
  Tok previous = end;
  bool at_start = true;
  int depth = 0;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    const Tok kind = i < tokens.size() ? tokens[i].kind : end;
    const bool prev_opens = at_start || IsOperator(previous) || previous == open || IsFunction(previous);
    if (prev_opens && (kind == times || kind == divide || kind == power)) return false;
    if (!at_start && IsFunction(previous) && kind != open) return false;
    if (!at_start && IsOperator(previous) && (IsOperator(kind) || kind == close || kind == end)) return false;
    if (kind == end) break;
    if (kind == open && ++depth > max_nesting) return false;
    if (kind == close && --depth < 0) return false;
    previous = kind;
    at_start = false;
  }
  return depth == 0;
}

// The evaluator's walk over the tokens, recorded once as stack operations. The
// walk depends on the tokens only, so replaying the operations gives the
// evaluator's value; where the evaluator would stop on an error, the replay
// reports it and the caller evaluates the tokens instead.
enum class Op : std::uint8_t { constant, slot, add, subtract, multiply, divide, power, replace, function };
struct Instruction {
  Op op;
  Tok function;
  int slot;
  double value;
};

class Recorder {
 public:
  explicit Recorder(const std::vector<Token>& tokens) : t_(tokens) {}
  std::vector<Instruction> code;
  int depth = 0, deepest = 0;

  void Eval(std::size_t b, std::size_t e) {
    bool acc_pushed = false;  // the accumulator starts as 0 and is pushed only when an operator needs it
    Tok op = end;
    std::size_t i = b;
    while (i < e) {
      const Tok kind = t_[i].kind;
      if (IsOperator(kind)) {
        op = kind;
        ++i;
        continue;
      }
      if (kind != number && kind != open && !IsFunction(kind)) {
        ++i;
        continue;
      }
      const bool replaces = op != plus && op != minus && op != times && op != divide && op != power;
      if (!acc_pushed && !replaces) Push({Op::constant, end, -1, 0.0});
      const std::size_t operand_start = i;
      const std::size_t operand_end = kind == number ? i + 1 : Matching(kind == open ? i : i + 1, e) + 1;
      if ((op == plus || op == minus) && operand_end < e && t_[operand_end].kind != plus &&
          t_[operand_end].kind != minus) {
        std::size_t k = operand_end;
        int nesting = 0;
        for (; k < e; ++k) {
          if (t_[k].kind == open) ++nesting;
          else if (t_[k].kind == close) --nesting;
          else if (nesting == 0 && (t_[k].kind == plus || t_[k].kind == minus)) break;
        }
        Eval(operand_start, k);
        i = k;
      } else {
        Operand(operand_start, e);
        i = std::min(operand_end, e);
      }
      if (replaces) {
        if (acc_pushed) Pop({Op::replace, end, -1, 0.0});
      } else {
        const Op binary = op == plus    ? Op::add
                          : op == minus ? Op::subtract
                          : op == times ? Op::multiply
                          : op == divide ? Op::divide
                                         : Op::power;
        Pop({binary, end, -1, 0.0});
      }
      acc_pushed = true;
    }
    if (!acc_pushed) Push({Op::constant, end, -1, 0.0});
  }

 private:
  void Push(Instruction in) {
    code.push_back(in);
    deepest = std::max(deepest, ++depth);
  }
  void Pop(Instruction in) {
    code.push_back(in);
    --depth;
  }
  void Operand(std::size_t i, std::size_t e) {
    const Tok kind = t_[i].kind;
    if (kind == number) {
      Push(t_[i].slot >= 0 ? Instruction{Op::slot, end, t_[i].slot, 0.0} : Instruction{Op::constant, end, -1, t_[i].value});
    } else if (kind == open) {
      Eval(i + 1, Matching(i, e));
    } else {
      Eval(i + 2, Matching(i + 1, e));
      code.push_back({Op::function, kind, -1, 0.0});
    }
  }
  std::size_t Matching(std::size_t open_at, std::size_t e) const {
    int nesting = 0;
    for (std::size_t k = open_at; k < e; ++k) {
      if (t_[k].kind == open) ++nesting;
      else if (t_[k].kind == close && --nesting == 0) return k;
    }
    return e;
  }
  const std::vector<Token>& t_;
};

constexpr int max_program_stack = 64;

}  // namespace

struct RelationProgram::Code {
  std::vector<Token> tokens;
  std::vector<Instruction> instructions;
  bool recorded = false;  // false: too deep for the operand stack; the tokens are walked
  // Sums and differences of values and numbers, left to right ("A4+A6-2"), the common
  // case: folded in order without the operand stack, the same operations in the same order.
  std::vector<SumTerm> chain;
};

RelationProgram::RelationProgram() = default;
RelationProgram::~RelationProgram() = default;
RelationProgram::RelationProgram(RelationProgram&&) noexcept = default;
RelationProgram& RelationProgram::operator=(RelationProgram&&) noexcept = default;

bool RelationProgram::Compile(std::string_view text) {
  code_.reset();
  references_.clear();
  auto code = std::make_unique<Code>();
  std::vector<Token>& tokens = code->tokens;
  // Reads the text between references as the evaluator would once the blanks are gone.
  auto read_segment = [&](std::string_view segment) {
    std::string compact;
    for (char c : segment)
      if (c != ' ') compact.push_back(c);
    std::string_view rest = compact;
    while (!rest.empty()) {
      const Token token = ReadToken(rest);
      if (token.kind == error || token.length == 0) return false;
      tokens.push_back(token);
      rest.remove_prefix(token.length);
    }
    return true;
  };
  std::size_t at = 0, start = 0, stop = 0;
  std::int32_t row = 0, col = 0;
  while (FindNextReference(text, start, stop, row, col)) {
    if (!read_segment(text.substr(at, start - at))) return false;
    tokens.push_back({number, 0, 0.0, static_cast<int>(references_.size())});
    references_.push_back({row, col});
    at = start = stop;
  }
  if (!read_segment(text.substr(at))) return false;
  // A value written next to a number, a bracket or another value would merge
  // with it into other tokens; such texts are only evaluated written out.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].slot < 0) continue;
    if (i > 0 && (tokens[i - 1].kind == number || tokens[i - 1].kind == close)) return false;
    if (i + 1 < tokens.size() &&
        (tokens[i + 1].kind == number || tokens[i + 1].kind == open || IsFunction(tokens[i + 1].kind)))
      return false;
  }
  // A negative value is written in brackets: one level deeper than the text shows.
  int depth = 0, deepest = 0;
  for (const Token& t : tokens) {
    if (t.kind == open) deepest = std::max(deepest, ++depth);
    if (t.kind == close) --depth;
  }
  if (deepest >= max_nesting || !CheckSyntax(tokens)) return false;
  Recorder recorder(tokens);
  recorder.Eval(0, tokens.size());
  if (recorder.deepest <= max_program_stack) {
    code->instructions = std::move(recorder.code);
    code->recorded = true;
    const auto& ins = code->instructions;
    auto operand = [](const Instruction& in) { return in.op == Op::constant || in.op == Op::slot; };
    bool chain = !ins.empty() && operand(ins[0]) && ins.size() % 2 == 1;
    for (std::size_t i = 1; chain && i + 1 < ins.size(); i += 2)
      chain = operand(ins[i]) && (ins[i + 1].op == Op::add || ins[i + 1].op == Op::subtract);
    // Operands at 0, 1, 3, 5, …, each after the first followed by its operation.
    auto term = [](const Instruction& in, bool subtract) {
      return SumTerm{in.op == Op::slot ? in.slot : -1, in.value, subtract};
    };
    if (chain) code->chain.push_back(term(ins[0], false));
    for (std::size_t i = 1; chain && i + 1 < ins.size(); i += 2)
      code->chain.push_back(term(ins[i], ins[i + 1].op == Op::subtract));
  }
  code_ = std::move(code);
  return true;
}

std::span<const RelationProgram::SumTerm> RelationProgram::SumTerms() const {
  if (!code_) return {};
  return code_->chain;
}

std::string RelationProgram::SpreadsheetFormula(const std::function<std::string(int slot)>& reference) const {
  if (!code_ || !code_->recorded) return {};
  // Every operation is bracketed, so the spreadsheet's own precedence (its "^"
  // binds before a sign, ours goes left to right) never regroups it.
  std::vector<std::string> stack;
  for (const Instruction& in : code_->instructions) {
    std::string text;
    switch (in.op) {
      case Op::constant: {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, in.value).ptr;
        stack.emplace_back(buffer, end);
        continue;
      }
      case Op::slot: stack.push_back(reference(in.slot)); continue;
      case Op::replace: return {};  // a value dropped unread: no such formula there
      case Op::function: {
        std::string& x = stack.back();
        switch (in.function) {
          case f_sin: x = "SIN(" + x + ")"; break;
          case f_cos: x = "COS(" + x + ")"; break;
          case f_tan: x = "TAN(" + x + ")"; break;
          case f_ctan: x = "(COS(" + x + ")/SIN(" + x + "))"; break;
          case f_arcsin: x = "ASIN(" + x + ")"; break;
          case f_arccos: x = "ACOS(" + x + ")"; break;
          case f_atan: x = "ATAN(" + x + ")"; break;
          case f_arctan: x = "(ATAN(" + x + ")+1.5707963)"; break;
          case f_log: x = "LN(" + x + ")"; break;
          case f_log10: x = "LOG10(" + x + ")"; break;
          case f_exp: x = "EXP(" + x + ")"; break;
          default: return {};
        }
        continue;
      }
      default: break;
    }
    if (stack.size() < 2) return {};
    std::string b = std::move(stack.back());
    stack.pop_back();
    std::string& a = stack.back();
    switch (in.op) {
      case Op::add: a = "(" + a + "+" + b + ")"; break;
      case Op::subtract: a = "(" + a + "-" + b + ")"; break;
      case Op::multiply: a = "(" + a + "*" + b + ")"; break;
      case Op::divide: a = "(" + a + "/" + b + ")"; break;
      case Op::power: a = "POWER(" + a + "," + b + ")"; break;
      default: return {};
    }
  }
  if (stack.size() != 1) return {};
  std::string out = std::move(stack.front());
  if (out.size() > 2 && out.front() == '(' && out.back() == ')') {
    // Drop the outermost brackets when they enclose the whole text.
    int depth = 0;
    bool whole = true;
    for (std::size_t i = 0; i + 1 < out.size() && whole; ++i) {
      depth += out[i] == '(' ? 1 : out[i] == ')' ? -1 : 0;
      whole = depth > 0;
    }
    if (whole) out = out.substr(1, out.size() - 2);
  }
  return out;
}

bool RelationProgram::Run(const double* const* slots, double& value) const {
  if (!code_) return false;
  // Values the written form cannot carry as a plain number are left to it.
  auto unwritable = [](double v) { return !std::isfinite(v) || (v == 0.0 && std::signbit(v)); };
  if (!code_->chain.empty()) {
    double sum = 0.0;
    bool first = true;
    for (const SumTerm& t : code_->chain) {
      double x = t.value;
      if (t.slot >= 0) {
        x = *slots[t.slot];
        if (unwritable(x)) return false;
      }
      sum = first ? x : (t.subtract ? sum - x : sum + x);
      first = false;
    }
    value = sum;
    return true;
  }
  if (code_->recorded) {
    double stack[max_program_stack];
    int top = -1;
    bool failed = false;
    for (const Instruction& in : code_->instructions) {
      switch (in.op) {
        case Op::constant: stack[++top] = in.value; break;
        case Op::slot:
          stack[++top] = *slots[in.slot];
          if (unwritable(stack[top])) return false;
          break;
        case Op::add: stack[top - 1] += stack[top]; --top; break;
        case Op::subtract: stack[top - 1] -= stack[top]; --top; break;
        case Op::multiply: stack[top - 1] *= stack[top]; --top; break;
        case Op::divide:
          failed = failed || stack[top] == 0.0;
          stack[top - 1] /= stack[top];
          --top;
          break;
        case Op::power: stack[top - 1] = std::pow(stack[top - 1], stack[top]); --top; break;
        case Op::replace: stack[top - 1] = stack[top]; --top; break;
        case Op::function: {
          Evaluator apply(code_->tokens, slots);
          stack[top] = apply.Apply(in.function, stack[top]);
          failed = failed || apply.code != eval_code::ok;
          break;
        }
      }
    }
    if (!failed) {
      value = stack[0];
      return true;
    }
  }
  // Errors stop the evaluator part-way; its walk gives the value it leaves.
  for (std::size_t i = 0; i < references_.size(); ++i)
    if (unwritable(*slots[i])) return false;
  Evaluator evaluator(code_->tokens, slots);
  value = evaluator.Eval(0, code_->tokens.size());
  return true;
}

int EvaluateExpression(std::string_view input, double& value) {
  std::string text;
  text.reserve(input.size());
  for (char c : input)
    if (c != ' ') text.push_back(c);

  std::vector<Token> tokens;
  Tok previous = end;  // the start of the text
  bool at_start = true;
  int depth = 0;
  std::string_view rest = text;
  for (;;) {
    const Token token = ReadToken(rest);
    const bool prev_opens = at_start || IsOperator(previous) || previous == open || IsFunction(previous);
    if (token.kind == error) return eval_code::syntax;
    if (prev_opens && (token.kind == times || token.kind == divide || token.kind == power)) return eval_code::syntax;
    if (!at_start && IsFunction(previous) && token.kind != open) return eval_code::syntax;
    if (!at_start && IsOperator(previous) &&
        (IsOperator(token.kind) || token.kind == close || token.kind == end))
      return eval_code::syntax;
    if (token.kind == end) break;
    if (token.kind == open && ++depth > max_nesting) return eval_code::syntax;
    if (token.kind == close && --depth < 0) return eval_code::syntax;
    tokens.push_back(token);
    rest.remove_prefix(token.length);
    previous = token.kind;
    at_start = false;
  }
  if (depth != 0) return eval_code::syntax;

  Evaluator evaluator(tokens, nullptr);
  value = evaluator.Eval(0, tokens.size());
  return evaluator.code;
}

void SubstituteReferenceValue(std::string& text, std::size_t& start, std::size_t& end, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string number(buffer, result.ptr);
  if (value < 0.0) number = "(" + number + ")";
  text.replace(start, end - start, number);
  start += number.size();
  end = start;
}

double ReadTitleCellNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  double whole = 0.0;
  double factor = 1.0;
  bool point = false;
  for (char c : text) {
    if (IsDigit(c)) {
      whole = whole * 10.0 + (c - '0');
      if (point) factor *= 0.1;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const double result = whole * factor;
  return negative ? -result : result;
}

bool FindNextReference(std::string_view text, std::size_t& start, std::size_t& end, std::int32_t& row,
                       std::int32_t& col) {
  std::size_t i = start;
  while (i + 1 < text.size()) {
    const char c = text[i];
    if (IsDigit(c) || c == '.') {
      i += NumberLength(text.substr(i));
      continue;
    }
    if (IsAlpha(c)) {
      const Name* name = MatchName(text.substr(i));
      if (name != nullptr && IsFunction(name->kind)) {
        i += std::strlen(name->text);
        continue;
      }
    }
    const bool letter_start = (IsAlpha(c) || c == '@') && (i == 0 || !IsAlpha(text[i - 1]));
    if (letter_start && IsDigit(text[i + 1])) {
      std::size_t j = i + 1;
      std::int64_t number = 0;
      while (j < text.size() && IsDigit(text[j])) {
        if (number < 100000000) number = number * 10 + (text[j] - '0');
        ++j;
      }
      start = i;
      end = j;
      row = static_cast<std::int32_t>(number + 1);
      if (c == '@') col = 1;
      else if (c >= 'a') col = c - 95;
      else col = c - 63;
      return true;
    }
    ++i;
  }
  start = end = text.size();
  return false;
}

}  // namespace numaro
