// File masks of the recursive listing: regular expressions (ECMAScript syntax, matched
// case-insensitively against a whole file name) run as a state-set automaton, without
// back-tracking. The cost of one match is at most the compiled size times the name's length
// whatever the pattern, so a hostile mask can neither hang nor crash the service.
// Back-references, look-arounds and word boundaries need back-tracking or context and are
// refused as invalid masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class mask_expression {
 public:
  /// Longest accepted pattern, in characters, and the largest compiled program.
  static constexpr std::size_t kMaxPattern = 256;
  static constexpr std::size_t kMaxProgram = 8192;

  /// False (and nothing matches) for an invalid, unsupported or too large expression.
  bool compile(const std::wstring& pattern);
  /// True when the whole of `name` matches.
  bool matches(const std::wstring& name) const;
  bool valid() const { return !program_.empty(); }

  struct char_set {
    std::vector<std::pair<wchar_t, wchar_t>> ranges;
    bool negated = false;
    bool any = false;  // '.': everything but line ends
    bool contains(wchar_t c) const;
  };
  struct instruction {
    enum kind_t : std::uint8_t { chars, split, jump, line_start, line_end, match } kind = match;
    std::uint32_t a = 0, b = 0;  // targets of split and jump; the set of chars
  };

 private:
  std::vector<instruction> program_;
  std::vector<char_set> sets_;
};
