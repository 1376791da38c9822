// Random expressions for the agreement test: one tree printed twice, in our
// grammar with as few parentheses as precedence allows (plus some extra ones
// and random blanks), and fully parenthesised for the Python reference.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace expr_gen {

// Builds a random expression tree from the top down and prints each node in two spellings at once,
// so the pair always describes the same tree. Node chooses between a leaf and an inner form, and
// the inner forms recurse one level deeper and join their children's strings. prec travels upward
// with each result: a parent compares it with its own level to decide whether a child needs
// parentheses in ours, while python gets them around every operator. All draws come from one
// engine, so adding or reordering a draw changes the expressions that follow.
struct Printed {
  std::wstring ours;
  std::string python;
  int prec = 6;  // 1 comparison, 2 additive, 3 multiplicative, 4 unary, 5 power, 6 atom
};

/// The variables the generator uses: our spelling, the Python name and the value.
struct Variable {
  std::wstring ours;
  std::string python;
  double value;
};

inline const std::vector<Variable>& Variables() {
  static const std::vector<Variable> vars = {
      {L"x", "v0", 0.75},
      {L"{Heat Power (CPU)}", "v1", 12.5},
      {L"y", "v2", -2.25},
      {L"{Ünïcødé – name}", "v3", 3.0},
  };
  return vars;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  Printed Next() { return Node(0); }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }

  std::wstring Blank() {
    // Repeated entries are weights: three in eight give no blank, two a single space.
    static const wchar_t* blanks[] = {L"", L"", L"", L" ", L" ", L"  ", L"\t", L"\n"};
    return blanks[Pick(8)];
  }

  // Widens char by char, which is right only for ASCII, as the literals passed here are.
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  std::string Number() {
    // No form has a sign; negative numbers arise through Unary. Pick's argument must match the
    // count.
    static const char* forms[] = {"0",       "1",      "2",    "3",    "7",      "10",     "0.5",
                                  ".5",      "5.",     "2.25", "1e-3", "2.5E+2", "1e2",    "0.001",
                                  "123.456", "6.02e1", "0.1",  "42",   "1.5",    "3.14159"};
    return forms[Pick(20)];
  }

  Printed Atom() {
    Printed p;
    const int k = Pick(10);
    if (k < 5) {
      const std::string n = Number();
      p.ours = Wide(n);
      p.python = n;
    } else if (k < 9) {
      const Variable& v = Variables()[static_cast<std::size_t>(Pick(4))];
      p.ours = v.ours;
      p.python = v.python;
    } else {
      const bool pi = Chance(0.5);
      p.ours = pi ? L"pi" : L"e";
      p.python = pi ? "pi" : "e";
    }
    return p;
  }

  // Only ours changes, as python is already unambiguous; prec 6 keeps a parent from wrapping it
  // again.
  static Printed Paren(Printed p) {
    p.ours = L"(" + p.ours + L")";
    p.prec = 6;
    return p;
  }

  Printed Node(int depth) {
    // The leaf chance grows from 0.25 at depth 0 to 0.65 at depth 4, and depth 5 forces a leaf,
    // which ends the recursion.
    Printed p = depth >= 5 || Chance(0.25 + depth * 0.1) ? Atom() : Inner(depth);
    if (Chance(0.05)) p = Paren(std::move(p));
    return p;
  }

  Printed Inner(int depth) {
    const int k = Pick(20);
    if (k < 9) {
      static const wchar_t ops[] = {L'+', L'-', L'*', L'/', L'^'};
      const int o = k < 3 ? 0 : k < 5 ? 1 : k < 7 ? 2 : k < 8 ? 3 : 4;
      return Binary(ops[o], depth);
    }
    if (k < 11) return Compare(depth);
    if (k < 13) return Unary(depth);
    if (k < 17) return Call1(depth);
    if (k < 19) return Call2(depth);
    return If(depth);
  }

  Printed Binary(wchar_t op, int depth) {
    Printed l = Node(depth + 1), r = Node(depth + 1);
    const int prec = op == L'+' || op == L'-' ? 2 : op == L'^' ? 5 : 3;
    if (op == L'^') {
      // A power or signed base is wrapped: (-x)^2 would otherwise read as -(x^2).
      if (l.prec <= 5) l = Paren(std::move(l));
      // A sign or another power may stay bare on the right, since 2^3^2 groups as 2^(3^2), like
      // Python's **.
      if (r.prec < 4) r = Paren(std::move(r));
    } else {
      if (l.prec < prec) l = Paren(std::move(l));
      // Equal precedence is wrapped on the right only: a-(b-c) keeps its parentheses, (a-b)-c
      // prints as a-b-c.
      if (r.prec <= prec) r = Paren(std::move(r));
    }
    Printed p;
    p.ours = l.ours + Blank() + op + Blank() + r.ours;
    const std::string pyOp = op == L'^' ? "**" : std::string(1, static_cast<char>(op));
    p.python = "(" + l.python + " " + pyOp + " " + r.python + ")";
    p.prec = prec;
    return p;
  }

  Printed Compare(int depth) {
    static const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
    const std::string op = ops[Pick(6)];
    Printed l = Node(depth + 1), r = Node(depth + 1);
    if (l.prec < 1) l = Paren(std::move(l));
    if (r.prec <= 1) r = Paren(std::move(r));
    Printed p;
    p.ours = l.ours + Blank() + Wide(op) + Blank() + r.ours;
    // The parentheses also stop Python from chaining: (a < b) < c compares the first result with
    // c.
    p.python = "(" + l.python + " " + op + " " + r.python + ")";
    p.prec = 1;
    return p;
  }

  Printed Unary(int depth) {
    const bool minus = Chance(0.8);
    Printed c = Node(depth + 1);
    // A power stays bare, so -x^2 negates the square; a sum or product is wrapped.
    if (c.prec < 4) c = Paren(std::move(c));
    Printed p;
    p.ours = std::wstring(minus ? L"-" : L"+") + Blank() + c.ours;
    p.python = std::string("(") + (minus ? "-" : "+") + c.python + ")";
    p.prec = 4;
    return p;
  }

  Printed Call1(int depth) {
    static const char* fns[] = {"sin",  "cos",  "tan", "asin", "acos",  "atan", "sinh",
                                "cosh", "tanh", "exp", "log",  "log10", "sqrt", "abs"};
    const std::string fn = fns[Pick(14)];
    Printed a = Node(depth + 1);
    // prec stays 6, as the call's own parentheses delimit the argument.
    Printed p;
    p.ours = Wide(fn) + (Chance(0.1) ? L" " : L"") + L"(" + Blank() + a.ours + Blank() + L")";
    p.python = fn + "(" + a.python + ")";
    return p;
  }

  Printed Call2(int depth) {
    const std::string fn = Chance(0.5) ? "min" : "max";
    Printed a = Node(depth + 1), b = Node(depth + 1);
    Printed p;
    p.ours = Wide(fn) + L"(" + a.ours + L"," + Blank() + b.ours + L")";
    p.python = fn + "(" + a.python + ", " + b.python + ")";
    return p;
  }

  Printed If(int depth) {
    Printed c = Compare(depth + 1), a = Node(depth + 1), b = Node(depth + 1);
    if (Chance(0.3)) c = Node(depth + 1);  // any value is a condition
    Printed p;
    p.ours = L"if(" + c.ours + L", " + a.ours + L", " + b.ours + L")";
    p.python = "_if(" + c.python + ", " + a.python + ", " + b.python + ")";
    return p;
  }

  std::mt19937 rng_;
};

}  // namespace expr_gen
