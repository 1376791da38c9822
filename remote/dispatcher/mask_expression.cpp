// Regular-expression file masks without back-tracking.
#include "remote/dispatcher/mask_expression.h"

#include <cwctype>
#include <memory>

namespace {

struct node {
  enum kind_t { empty, set, cat, alt, repeat, line_start, line_end } kind = empty;
  std::uint32_t set_index = 0;
  std::vector<std::unique_ptr<node>> children;
  int min = 0, max = -1;  // repeat: max -1 is unbounded
};
using node_ptr = std::unique_ptr<node>;

class parser {
 public:
  parser(const std::wstring& p, std::vector<mask_expression::char_set>& sets) : p_(p), sets_(sets) {}

  node_ptr parse() {
    node_ptr n = alternation(0);
    if (!ok_ || i_ != p_.size()) return nullptr;
    return n;
  }

 private:
  bool more() const { return i_ < p_.size(); }
  wchar_t peek() const { return p_[i_]; }
  node_ptr fail() {
    ok_ = false;
    return nullptr;
  }

  node_ptr alternation(int depth) {
    if (depth > 64) return fail();
    auto first = concatenation(depth);
    if (!ok_) return nullptr;
    if (!more() || peek() != L'|') return first;
    auto n = std::make_unique<node>();
    n->kind = node::alt;
    n->children.push_back(std::move(first));
    while (ok_ && more() && peek() == L'|') {
      ++i_;
      n->children.push_back(concatenation(depth));
    }
    return ok_ ? std::move(n) : nullptr;
  }

  node_ptr concatenation(int depth) {
    auto n = std::make_unique<node>();
    n->kind = node::cat;
    while (ok_ && more() && peek() != L'|' && peek() != L')') {
      auto a = atom(depth);
      if (!ok_) return nullptr;
      while (ok_ && more() && is_quantifier()) a = quantified(std::move(a));
      if (!ok_) return nullptr;
      n->children.push_back(std::move(a));
    }
    return ok_ ? std::move(n) : nullptr;
  }

  bool is_quantifier() {
    const wchar_t c = peek();
    if (c == L'*' || c == L'+' || c == L'?') return true;
    if (c != L'{') return false;
    std::size_t j = i_ + 1;
    int lo = 0, hi = 0;
    return bounds(j, lo, hi);
  }

  // {n}, {n,}, {n,m} starting after '{' at j; false when the text is no quantifier.
  bool bounds(std::size_t& j, int& lo, int& hi) {
    auto number = [&](int& v) {
      const std::size_t start = j;
      v = 0;
      while (j < p_.size() && p_[j] >= L'0' && p_[j] <= L'9') {
        v = v * 10 + (p_[j] - L'0');
        if (v > 1000) v = 1000;
        ++j;
      }
      return j > start;
    };
    if (!number(lo)) return false;
    hi = lo;
    if (j < p_.size() && p_[j] == L',') {
      ++j;
      if (!number(hi)) hi = -1;
    }
    if (j >= p_.size() || p_[j] != L'}') return false;
    ++j;
    return true;
  }

  node_ptr quantified(node_ptr a) {
    if (a->kind == node::line_start || a->kind == node::line_end) return fail();
    auto n = std::make_unique<node>();
    n->kind = node::repeat;
    const wchar_t c = peek();
    if (c == L'{') {
      std::size_t j = i_ + 1;
      bounds(j, n->min, n->max);
      i_ = j;
      if (n->max >= 0 && n->max < n->min) return fail();
    } else {
      ++i_;
      n->min = c == L'+' ? 1 : 0;
      n->max = c == L'?' ? 1 : -1;
    }
    if (more() && peek() == L'?') ++i_;  // lazy: the same set of names matches
    n->children.push_back(std::move(a));
    return n;
  }

  node_ptr make_set(mask_expression::char_set s) {
    auto n = std::make_unique<node>();
    n->kind = node::set;
    n->set_index = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back(std::move(s));
    return n;
  }

  // The classes \d \w \s and their complements as ranges.
  static bool class_escape(wchar_t e, mask_expression::char_set& s) {
    switch (e) {
      case L'd':
      case L'D':
        s.ranges = {{L'0', L'9'}};
        break;
      case L'w':
      case L'W':
        s.ranges = {{L'0', L'9'}, {L'A', L'Z'}, {L'a', L'z'}, {L'_', L'_'}};
        break;
      case L's':
      case L'S':
        s.ranges = {{L'\t', L'\r'}, {L' ', L' '}, {0xA0, 0xA0}, {0x2028, 0x2029}, {0xFEFF, 0xFEFF}};
        break;
      default:
        return false;
    }
    s.negated = std::iswupper(static_cast<wint_t>(e)) != 0;
    return true;
  }

  // One escaped character (after '\'); false for what this matcher refuses.
  bool char_escape(wchar_t& out, bool in_class) {
    if (!more()) return false;
    const wchar_t e = p_[i_++];
    auto hex = [&](int digits) {
      wchar_t v = 0;
      for (int k = 0; k < digits; ++k) {
        if (!more() || !std::iswxdigit(static_cast<wint_t>(peek()))) return false;
        const wchar_t h = p_[i_++];
        v = static_cast<wchar_t>(
            v * 16 + (h <= L'9' ? h - L'0' : (std::towlower(static_cast<wint_t>(h)) - L'a' + 10)));
      }
      out = v;
      return true;
    };
    switch (e) {
      case L'n':
        out = L'\n';
        return true;
      case L'r':
        out = L'\r';
        return true;
      case L't':
        out = L'\t';
        return true;
      case L'f':
        out = L'\f';
        return true;
      case L'v':
        out = L'\v';
        return true;
      case L'0':
        out = L'\0';
        return !(more() && peek() >= L'0' && peek() <= L'9');
      case L'x':
        return hex(2);
      case L'u':
        return hex(4);
      case L'b':
        if (!in_class) return false;  // a word boundary needs context
        out = L'\b';
        return true;
      default:
        if (e >= L'1' && e <= L'9') return false;                 // back-references
        if (std::iswalnum(static_cast<wint_t>(e))) return false;  // unknown letter escapes
        out = e;
        return true;
    }
  }

  node_ptr bracket() {
    mask_expression::char_set s;
    if (more() && peek() == L'^') {
      s.negated = true;
      ++i_;
    }
    while (more() && peek() != L']') {
      wchar_t lo = 0;
      if (peek() == L'\\') {
        ++i_;
        mask_expression::char_set cls;
        if (more() && class_escape(peek(), cls)) {
          ++i_;
          if (cls.negated) return fail();  // [\D] and the like: refused rather than half done
          s.ranges.insert(s.ranges.end(), cls.ranges.begin(), cls.ranges.end());
          continue;
        }
        if (!char_escape(lo, true)) return fail();
      } else {
        lo = p_[i_++];
      }
      wchar_t hi = lo;
      if (i_ + 1 < p_.size() && peek() == L'-' && p_[i_ + 1] != L']') {
        ++i_;
        if (peek() == L'\\') {
          ++i_;
          if (!char_escape(hi, true)) return fail();
        } else {
          hi = p_[i_++];
        }
        if (hi < lo) return fail();
      }
      s.ranges.emplace_back(lo, hi);
    }
    if (!more()) return fail();
    ++i_;  // ']'
    return make_set(std::move(s));
  }

  node_ptr atom(int depth) {
    const wchar_t c = p_[i_++];
    switch (c) {
      case L'(': {
        if (more() && peek() == L'?') {
          if (i_ + 1 < p_.size() && p_[i_ + 1] == L':') {
            i_ += 2;
          } else {
            return fail();  // look-arounds and named groups
          }
        }
        auto inner = alternation(depth + 1);
        if (!ok_ || !more() || peek() != L')') return fail();
        ++i_;
        return inner;
      }
      case L'[':
        return bracket();
      case L'.': {
        mask_expression::char_set s;
        s.any = true;
        return make_set(std::move(s));
      }
      case L'^':
      case L'$': {
        auto n = std::make_unique<node>();
        n->kind = c == L'^' ? node::line_start : node::line_end;
        return n;
      }
      case L'*':
      case L'+':
      case L'?':
      case L')':
        return fail();  // nothing to repeat, unbalanced
      case L'{': {
        std::size_t j = i_;
        int lo = 0, hi = 0;
        if (bounds(j, lo, hi)) return fail();  // a quantifier with nothing before it
        break;
      }
      case L'\\': {
        mask_expression::char_set s;
        if (more() && class_escape(peek(), s)) {
          ++i_;
          return make_set(std::move(s));
        }
        wchar_t e = 0;
        if (!char_escape(e, false)) return fail();
        mask_expression::char_set one;
        one.ranges = {{e, e}};
        return make_set(std::move(one));
      }
      default:
        break;
    }
    mask_expression::char_set one;
    one.ranges = {{c, c}};
    return make_set(std::move(one));
  }

  const std::wstring& p_;
  std::vector<mask_expression::char_set>& sets_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

using instruction = mask_expression::instruction;

// The size the program of n would have (every copy of a repeated part counts at least 1),
// saturated just past the limit, so that nested counted repeats are refused before any
// work is spent on them.
std::size_t cost(const node& n) {
  constexpr std::size_t cap = mask_expression::kMaxProgram + 1;
  auto add = [](std::size_t a, std::size_t b) { return a + b > cap ? cap : a + b; };
  switch (n.kind) {
    case node::empty:
      return 0;
    case node::set:
    case node::line_start:
    case node::line_end:
      return 1;
    case node::cat:
    case node::alt: {
      std::size_t sum = n.kind == node::alt ? 2 * n.children.size() : 0;
      for (const auto& c : n.children) sum = add(sum, cost(*c));
      return sum;
    }
    case node::repeat: {
      const std::size_t body = cost(*n.children[0]) + 1;
      const std::size_t copies =
          n.max < 0 ? static_cast<std::size_t>(n.min) + 1 : static_cast<std::size_t>(n.max);
      if (copies != 0 && body > cap / copies) return cap;
      return add(body * copies, 2);
    }
  }
  return cap;
}

// Thompson construction; false when the program would grow past its limit.
class emitter {
 public:
  explicit emitter(std::vector<instruction>& out) : out_(out) {}

  bool emit(const node& n) {
    if (out_.size() > mask_expression::kMaxProgram) return false;
    switch (n.kind) {
      case node::empty:
        return true;
      case node::set:
        out_.push_back({instruction::chars, n.set_index, 0});
        return true;
      case node::line_start:
        out_.push_back({instruction::line_start, 0, 0});
        return true;
      case node::line_end:
        out_.push_back({instruction::line_end, 0, 0});
        return true;
      case node::cat:
        for (const auto& c : n.children)
          if (!emit(*c)) return false;
        return true;
      case node::alt: {
        // split L1, next; L1: first; jump end; next: split L2, ... last
        std::vector<std::size_t> jumps;
        for (std::size_t k = 0; k < n.children.size(); ++k) {
          if (k + 1 < n.children.size()) {
            const std::size_t split = out_.size();
            out_.push_back({instruction::split, static_cast<std::uint32_t>(split + 1), 0});
            if (!emit(*n.children[k])) return false;
            jumps.push_back(out_.size());
            out_.push_back({instruction::jump, 0, 0});
            out_[split].b = static_cast<std::uint32_t>(out_.size());
          } else if (!emit(*n.children[k])) {
            return false;
          }
        }
        for (auto j : jumps) out_[j].a = static_cast<std::uint32_t>(out_.size());
        return true;
      }
      case node::repeat: {
        const node& body = *n.children[0];
        for (int k = 0; k < n.min; ++k)
          if (!emit(body)) return false;
        if (n.max < 0) {
          // L: split body, end; body; jump L
          const std::size_t split = out_.size();
          out_.push_back({instruction::split, static_cast<std::uint32_t>(split + 1), 0});
          if (!emit(body)) return false;
          out_.push_back({instruction::jump, static_cast<std::uint32_t>(split), 0});
          out_[split].b = static_cast<std::uint32_t>(out_.size());
          return true;
        }
        std::vector<std::size_t> splits;
        for (int k = n.min; k < n.max; ++k) {
          splits.push_back(out_.size());
          out_.push_back({instruction::split, static_cast<std::uint32_t>(out_.size() + 1), 0});
          if (!emit(body)) return false;
        }
        for (auto s : splits) out_[s].b = static_cast<std::uint32_t>(out_.size());
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<instruction>& out_;
};

wchar_t lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }
wchar_t upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }

}  // namespace

bool mask_expression::char_set::contains(wchar_t c) const {
  if (any) return c != L'\n' && c != L'\r' && c != 0x2028 && c != 0x2029;
  bool hit = false;
  // Case-blind: the character, its lower and its upper case form are tried.
  for (wchar_t v : {c, lower(c), upper(c)})
    for (const auto& [lo, hi] : ranges)
      if (v >= lo && v <= hi) hit = true;
  return hit != negated;
}

bool mask_expression::compile(const std::wstring& pattern) {
  program_.clear();
  sets_.clear();
  if (pattern.size() > kMaxPattern || pattern.find(L'\0') != std::wstring::npos) return false;
  node_ptr tree = parser(pattern, sets_).parse();
  if (!tree || cost(*tree) > kMaxProgram) return false;
  std::vector<instruction> out;
  if (!emitter(out).emit(*tree) || out.size() > kMaxProgram) return false;
  out.push_back({instruction::match, 0, 0});
  program_ = std::move(out);
  return true;
}

bool mask_expression::matches(const std::wstring& name) const {
  if (program_.empty()) return false;
  const std::size_t n = program_.size();
  std::vector<std::uint32_t> current, next, stack;
  std::vector<std::size_t> mark(n, static_cast<std::size_t>(-1));
  current.reserve(n);
  next.reserve(n);
  // Adds pc and everything reachable from it without reading, at position pos.
  auto add = [&](std::vector<std::uint32_t>& list, std::uint32_t pc, std::size_t pos) {
    stack.assign(1, pc);
    while (!stack.empty()) {
      const std::uint32_t at = stack.back();
      stack.pop_back();
      if (mark[at] == pos) continue;
      mark[at] = pos;
      const instruction& in = program_[at];
      switch (in.kind) {
        case instruction::jump:
          stack.push_back(in.a);
          break;
        case instruction::split:
          stack.push_back(in.b);
          stack.push_back(in.a);
          break;
        case instruction::line_start:
          if (pos == 0) stack.push_back(at + 1);
          break;
        case instruction::line_end:
          if (pos == name.size()) stack.push_back(at + 1);
          break;
        default:
          list.push_back(at);
      }
    }
  };
  add(current, 0, 0);
  for (std::size_t pos = 0; pos < name.size() && !current.empty(); ++pos) {
    next.clear();
    for (std::uint32_t pc : current) {
      const instruction& in = program_[pc];
      if (in.kind == instruction::chars && sets_[in.a].contains(name[pos])) add(next, pc + 1, pos + 1);
    }
    current.swap(next);
  }
  for (std::uint32_t pc : current)
    if (program_[pc].kind == instruction::match) return true;
  return false;
}
