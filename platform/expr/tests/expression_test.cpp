// The expression language: grammar, values and no-values, error positions,
// limits, agreement with a Python reference, threads, and the parser facade.
#include "platform/expr/expression.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/expr/expression_parser.h"
#include "platform/expr/tests/expr_generator.h"
#include "platform/units/tests/run_process.h"
#include "platform/units/units_converter.h"

namespace {

// Marks a row that expects no value. NaN is not equal even to itself, so the tests look for it
// with std::isnan.
constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

// The order of the variables is the slot order: x is slot 0, Heat Power (CPU) slot 1, y slot 2, g
// slot 3. Moving a name shifts the numbers that slots and the uses_slot checks rely on. g stands
// in both lists, which the row for g in the table needs.
teq_expr::SymbolTable Symbols() {
  teq_expr::SymbolTable s;
  s.variables = {L"x", L"Heat Power (CPU)", L"y", L"g"};
  s.constants = {{L"pi", std::numbers::pi}, {L"e", std::numbers::e}, {L"g", 9.80665}, {L"R", 8.314462618}};
  return s;
}
// One value for each variable of Symbols(), in the same order: x = 2, Heat Power (CPU) = 100, y =
// 3, g = 7. The expected numbers in the table follow from these, such as 100 / 4 = 25 in its first
// row.
const std::vector<double> slots = {2.0, 100.0, 3.0, 7.0};

struct ValueCase {
  const wchar_t* text;
  double value;  // NaN: no value
};

// A power binds tighter than a sign before it and groups from the right, and its exponent may
// carry a sign of its own. So -2^2 is -(2^2) = -4, 2^3^2 is 2^9 = 512, and 2^-3^2 is 2^-9. The
// other arithmetic operators group from the left: 10-4-3 is 3.
const ValueCase value_cases[] = {
    {L"{Heat Power (CPU)} / 4", 25.0},
    {L"-2^2", -4.0},
    {L"2^-1", 0.5},
    {L"2^3^2", 512.0},
    {L"(2^3)^2", 64.0},
    {L"-2^-2", -0.25},
    {L"2^-3^2", std::pow(2.0, -9.0)},
    {L"(-2)^2", 4.0},
    {L"1+2*3", 7.0},
    {L"(1+2)*3", 9.0},
    {L"10-4-3", 3.0},
    {L"8/2/2", 2.0},
    {L"2*3/4", 1.5},
    {L"x*-y", -6.0},
    {L"+x", 2.0},
    {L"--x", 2.0},
    {L"- - -x", -2.0},
    {L"x", 2.0},
    {L"{x}", 2.0},
    {L"{x} + x", 4.0},
    {L"g", 7.0},  // a variable hides the constant of the same name
    {L"R", 8.314462618},
    {L"pi", std::numbers::pi},
    {L"{pi}", std::numbers::pi},
    {L"e", std::numbers::e},
    {L".5 + 5.", 5.5},
    {L"1e3", 1000.0},
    {L"1E-3", 0.001},
    {L"2.5e+1", 25.0},
    {L" \t\n 1 + \r\n 2 ", 3.0},
    {L"1 < 2", 1.0},
    {L"2 <= 1", 0.0},
    {L"1+1 == 2", 1.0},
    {L"3 != 3", 0.0},
    {L"2 > 1 + 1", 0.0},
    {L"2 >= 1 + 1", 1.0},
    {L"1 < 2 < 3", 1.0},  // (1 < 2) < 3
    {L"3 > 2 > 1", 0.0},  // (3 > 2) > 1
    {L"min(3, x)", 2.0},
    {L"max(3,x)", 3.0},
    {L"abs(-2.5)", 2.5},
    {L"log(e)", 1.0},
    {L"log10(1000)", 3.0},
    {L"sqrt (16)", 4.0},
    {L"exp(0) + cos(0) + sin(0) + tan(0) + atan(0) + sinh(0) + cosh(0) + tanh(0) + asin(0) + acos(1)", 3.0},
    {L"if(1, 2, 1/0)", 2.0},
    {L"if(0, 1/0, 3)", 3.0},
    {L"if(x > 1, 10, 20)", 10.0},
    {L"if(x > 5, 10, 20) + 1", 21.0},
    {L"2 * if(y, if(0, 1, 4), 5)", 8.0},
    {L"1/0", no_value},
    {L"1/(1/0)", no_value},
    {L"0/0", no_value},
    {L"x/(y-3)", no_value},
    {L"if(1/0, 1, 2)", no_value},
    {L"sqrt(-1)", no_value},
    {L"log(0)", no_value},
    {L"log10(-1)", no_value},
    {L"asin(2)", no_value},
    {L"acos(-1.5)", no_value},
    {L"exp(1000)", no_value},
    {L"sinh(1000)", no_value},
    {L"1e308*10", no_value},
    {L"1e308*10 < 1", no_value},  // the overflow counts even where it no longer shows
    {L"min(1e308*10, 1)", no_value},
    {L"(-8)^(1/3)", no_value},
    {L"0^-1", no_value},
    {L"10^400", no_value},
};

TEST(Expression, GrammarTable) {
  for (const ValueCase& c : value_cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    const auto compiled = teq_expr::compile(c.text, Symbols());
    ASSERT_TRUE(compiled) << platform::ToUtf8(compiled.error.message) << " at " << compiled.error.position;
    const auto value = compiled.program->evaluate(slots);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(value.has_value()) << *value;
    } else {
      ASSERT_TRUE(value.has_value());
      // The tolerance is relative for results above 1 in size and absolute below it: 512 may be
      // off by 5.12e-12, 0.001 by 1e-14.
      EXPECT_NEAR(*value, c.value, 1e-14 * std::max(1.0, std::fabs(c.value)));
    }
  }
}

// A variable is checked where the evaluation reads it: the branch of an if that is not taken
// may use one that is unset or infinite.
TEST(Expression, AVariableCountsOnlyWhereItsBranchRuns) {
  teq_expr::SymbolTable symbols;
  symbols.variables = {L"c", L"a", L"b"};
  const double unset = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const wchar_t* text;
    std::vector<double> slots;  // c, a, b
    double value;               // NaN: no value
  };
  // The condition is read in every if, so an unset c gives no value whatever the branches hold.
  // With c = 1 only {a} is read: {1, 5, unset} gives 5, while {1, unset, 6} gives nothing although
  // b is finite. In the last row infinity times 0 is NaN, not 0.
  const Case cases[] = {
      {L"if({c},{a},{b})", {1, 5, unset}, 5},
      {L"if({c},{a},{b})", {1, 5, inf}, 5},
      {L"if({c},{a},{b})", {0, unset, 6}, 6},
      {L"if({c},{a},{b})", {0, -inf, 6}, 6},
      {L"if({c},{a},{b})", {1, unset, 6}, no_value},
      {L"if({c},{a},{b})", {0, 5, inf}, no_value},
      {L"if({c},{a},{b})", {unset, 5, 6}, no_value},
      {L"if({c}, 1 + {a}, 2 * {b})", {1, 5, unset}, 6},
      {L"if({c}, 1 + {a}, 2 * {b})", {0, 5, unset}, no_value},
      {L"{a} + {b}", {1, 5, unset}, no_value},
      {L"{a} * 0", {1, inf, 1}, no_value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text) + " with c=" + std::to_string(c.slots[0]));
    const auto compiled = teq_expr::compile(c.text, symbols);
    ASSERT_TRUE(compiled);
    const auto value = compiled.program->evaluate(c.slots);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(value.has_value()) << *value;
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, c.value);
    }
  }
}

struct ErrorCase {
  const wchar_t* text;
  std::size_t position;
};

// Positions count from 0, and the length of the text stands for its end: 1+ fails at 2. An unknown
// name is reported at its start, the brace of {nope} at 4. A wrong number of arguments is reported
// where the call stops fitting: max(1) at its closing parenthesis, 5, and max(1,2,3) at the second
// comma, 7. A number outside the range of a double, 1e999 or 1e-999, is refused at its first
// digit.
const ErrorCase error_cases[] = {
    {L"", 0},        {L"   ", 3},        {L"1+", 2},      {L"(1", 2},     {L"1)", 1},
    {L"foo + 1", 0}, {L"1 + {nope}", 4}, {L"{x", 2},      {L"{}", 1},     {L"2x", 1},
    {L"1 # 2", 2},   {L"sin", 3},        {L"sin 1", 4},   {L"x(1)", 1},   {L"foo(1)", 0},
    {L"max(1)", 5},  {L"max(1,2,3)", 7}, {L"if(1,2)", 6}, {L"1..2", 2},   {L"1.2.3", 3},
    {L"1e", 2},      {L"1e+", 3},        {L"1ex", 2},     {L"x=y", 2},    {L"x = = y", 3},
    {L"1 +* 2", 3},  {L"sin()", 4},      {L"()", 1},      {L"1,2", 1},    {L"\u00fc", 0},
    {L"2^", 2},      {L"-", 1},          {L"1e999", 0},   {L"1e-999", 0}, {L"x !y", 3},
    {L"{x}(1)", 3},  {L".", 1},          {L". 5", 1},     {L"0x10", 1},   {L"1 2", 2},
    {L"SIN(1)", 0},  {L"Pi", 0},         {L"x ** 2", 3},  {L"(x))", 3},   {L"if(1,2,3,4)", 8},
};

TEST(Expression, ErrorPositions) {
  for (const ErrorCase& c : error_cases) {
    const auto compiled = teq_expr::compile(c.text, Symbols());
    EXPECT_FALSE(compiled) << platform::ToUtf8(c.text);
    EXPECT_EQ(compiled.error.position, c.position)
        << platform::ToUtf8(c.text) << ": " << platform::ToUtf8(compiled.error.message);
    EXPECT_FALSE(compiled.error.message.empty());
  }
}

TEST(Expression, LengthLimitIs20000CodePoints) {
  std::wstring text;
  // 9,999 times 1+ is 19,998 characters, and 11 fills the last two. The sum is then 9,999 + 11 =
  // 10,010.
  for (int i = 0; i < 9999; ++i) text += L"1+";
  text += L"11";
  ASSERT_EQ(text.size(), 20000u);
  const auto ok = teq_expr::compile(text, Symbols());
  ASSERT_TRUE(ok) << platform::ToUtf8(ok.error.message);
  EXPECT_EQ(ok.program->evaluate(slots).value_or(-1), 10010.0);

  // One trailing blank is enough to pass the limit, although it adds nothing to the expression.
  // The error position is the offset of the first character over the limit.
  const auto tooLong = teq_expr::compile(text + L" ", Symbols());
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error.position, 20000u);

  // Code points, not bytes: 20,000 non-ASCII characters inside one name still fit.
  teq_expr::SymbolTable wide = Symbols();
  // 19,998 characters and the two braces make exactly 20,000. In UTF-8 the name alone would take
  // 39,996 bytes, so a limit counted in bytes would refuse it.
  wide.variables.push_back(std::wstring(19998, L'é'));
  EXPECT_TRUE(teq_expr::compile(L"{" + std::wstring(19998, L'é') + L"}", wide));
}

TEST(Expression, NestingLimitIs256AndFlatChainsAreNotDeep) {
  // Closes each opening with one parenthesis, so open must hold exactly one that is unclosed:
  // nested(2, L"sqrt(") gives sqrt(sqrt(1)).
  auto nested = [](int depth, const std::wstring& open) {
    std::wstring t;
    for (int i = 0; i < depth; ++i) t += open;
    t += L"1";
    t += std::wstring(static_cast<std::size_t>(depth), L')');
    return t;
  };
  for (const std::wstring open : {L"(", L"sqrt(", L"abs ("}) {
    const auto ok = teq_expr::compile(nested(256, open), Symbols());
    ASSERT_TRUE(ok) << platform::ToUtf8(open);
    EXPECT_EQ(ok.program->evaluate(slots).value_or(-1), 1.0);
    const auto deep = teq_expr::compile(nested(257, open), Symbols());
    ASSERT_FALSE(deep);
    // The error points at the parenthesis of the 257th level, which is the last character of open.
    // For sqrt( that is 256 * 5 + 4 = 1284, for a bare parenthesis 256.
    EXPECT_EQ(deep.error.position, 256 * open.size() + open.size() - 1) << platform::ToUtf8(open);
  }
  // Mixed: 128 parentheses inside 128 calls is 256 deep.
  std::wstring mixed = std::wstring(128, L'(') + L"";
  for (int i = 0; i < 128; ++i) mixed += L"min(1,";
  mixed += L"x" + std::wstring(256, L')');
  EXPECT_TRUE(teq_expr::compile(mixed, Symbols()));

  // Long chains of one level: right-associative powers, signs, sums.
  std::wstring powers = L"1";
  // 6,000 repeats make 12,001 characters, well under the length limit, so only a depth count that
  // included the grouping from the right could refuse this text.
  for (int i = 0; i < 6000; ++i) powers += L"^1";
  const auto p = teq_expr::compile(powers, Symbols());
  ASSERT_TRUE(p);
  EXPECT_EQ(p.program->evaluate(slots).value_or(-1), 1.0);
  // An even number of signs cancels out, so the result is x = 2. The text is 19,999 characters,
  // one below the limit.
  const auto signs = teq_expr::compile(std::wstring(19998, L'-') + L"x", Symbols());
  ASSERT_TRUE(signs);
  EXPECT_EQ(signs.program->evaluate(slots).value_or(0), 2.0);
}

// x + y reads slots 0 and 2 of Symbols(). Slot 1 may hold NaN without harm, but a vector that ends
// before slot 2, or a NaN or infinity in a slot that is read, gives no value.
TEST(Expression, EvaluationNeedsEveryUsedSlotFinite) {
  const auto c = teq_expr::compile(L"x + y", Symbols());
  ASSERT_TRUE(c);
  EXPECT_TRUE(c.program->uses_slot(0));
  EXPECT_FALSE(c.program->uses_slot(1));
  EXPECT_FALSE(c.program->evaluate(std::vector<double>{1.0}).has_value());  // too few slots
  EXPECT_FALSE(c.program->evaluate(std::vector<double>{no_value, 0, 1, 0}).has_value());
  EXPECT_FALSE(c.program->evaluate(std::vector<double>{1.0 / 0.0, 0, 1, 0}).has_value());
  EXPECT_EQ(c.program->evaluate(std::vector<double>{1, no_value, 1, 0}).value_or(-1), 2.0);  // unused slot
}

// Finiteness is checked on the result where a non-finite value cannot vanish on the way, so
// every step that could make one vanish (a divisor, functions, powers, comparisons, min, max,
// a condition) must still refuse it: an infinite or unset variable, an overflow or a zero
// divisor anywhere gives no value.
TEST(Expression, ANonFiniteStepIsNotHiddenByALaterOne) {
  teq_expr::SymbolTable symbols;
  symbols.variables = {L"x"};
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const wchar_t* text;
    double x;
    double value;  // NaN: no value
  };
  // Many rows have a bad step that ordinary floating point would turn back into a normal number:
  // 1/x at infinity is 0, tanh of an overflowed x*x is 1, pow(NaN, 0) is 1, and (x + x) == 1 at
  // 1e308 would compare infinity with 1 and give 0. Rows with a number guard the other side: x*3 -
  // 2*x at 1e300 stays finite throughout, and if(x, 1/x, 2) at 0 does not run the division.
  const Case cases[] = {
      {L"1/x", inf, no_value},           {L"1/(x*1e300)", 1e300, no_value},
      {L"2/(1/x)", 0, no_value},         {L"atan(x)", inf, no_value},
      {L"exp(-x)", inf, no_value},       {L"tanh(x*x)", 1e200, no_value},
      {L"x^0", no_value, no_value},      {L"(x*10)^0", 1e308, no_value},
      {L"x > 0", inf, no_value},         {L"(x + x) == 1", 1e308, no_value},
      {L"min(x, 1)", inf, no_value},     {L"max(-x, 1)", inf, no_value},
      {L"if(x, 1, 2)", no_value, no_value}, {L"if(x*1e10, 1, 2)", 1e300, no_value},
      {L"x - x", inf, no_value},         {L"0*x", inf, no_value},
      {L"-x*x + 1", 1e200, no_value},    {L"x/2", inf, no_value},
      {L"1/x", 0, no_value},             {L"(1/x)*0", 0, no_value},
      {L"x^2 - x^2", 1e200, no_value},   {L"x*3 - 2*x", 1e300, 1e300},
      {L"1/x + x", 4, 4.25},             {L"if(x, 1/x, 2)", 0, 2},
      {L"min(x, 1) * 2", -3, -6},        {L"(x > 1) + 1/(x + 1)", 3, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)) << " at " << c.x);
    const auto compiled = teq_expr::compile(c.text, symbols);
    ASSERT_TRUE(compiled);
    const auto value = compiled.program->evaluate(std::vector<double>{c.x});
    if (std::isnan(c.value)) {
      EXPECT_FALSE(value.has_value()) << *value;
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_DOUBLE_EQ(*value, c.value);
    }
  }
}

// Agreement with Python on random expressions: every value within 1e-12
// relative, every no-value a no-value there too.
TEST(Expression, AgreesWithPythonOnRandomExpressions) {
  constexpr int count = 10000;
  expr_gen::Generator gen(20261217);
  teq_expr::SymbolTable symbols;
  std::vector<double> values;
  std::ostringstream file;
  for (const auto& v : expr_gen::Variables()) {
    std::wstring name = v.ours;
    // The symbol table takes bare names, while the generator may spell them in braces: {ab}
    // becomes ab.
    if (name.front() == L'{') name = name.substr(1, name.size() - 2);
    symbols.variables.push_back(name);
    values.push_back(v.value);
    char text[64];
    // 17 significant digits carry any finite double through text without loss, so both sides can
    // start from the same bits.
    std::snprintf(text, sizeof text, "%.17g ", v.value);
    file << text;
  }
  symbols.constants = {{L"pi", std::numbers::pi}, {L"e", std::numbers::e}};
  file << "\n";
  std::vector<expr_gen::Printed> cases;
  for (int i = 0; i < count; ++i) {
    // Each expression is kept in both spellings. The results are matched to cases by order alone,
    // so the lines of the file must follow the order of the vector.
    cases.push_back(gen.Next());
    file << cases.back().python << "\n";
  }
  const auto path =
      std::filesystem::temp_directory_path() / ("expr-oracle-" + std::to_string(::getpid()) + ".txt");
  // The stream is a temporary object, destroyed at the end of this statement, so the file is
  // flushed and closed before Python is started.
  std::ofstream(path) << file.str();
  const auto run =
      test_process::Run({"python3", std::string(TARNWELL_TEST_DATA_DIR) + "/expr_oracle.py", path.string()});
  // Removed before the exit code is asserted, because a failed ASSERT returns at once and would
  // leave the file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(run.exitCode, 0) << run.out;

  std::istringstream lines(run.out);
  std::string line;
  int compared = 0, withValue = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(std::getline(lines, line)) << "python gave fewer results";
    const auto compiled = teq_expr::compile(c.ours, symbols);
    ASSERT_TRUE(compiled) << platform::ToUtf8(c.ours) << ": " << platform::ToUtf8(compiled.error.message)
                          << " at " << compiled.error.position;
    const auto ours = compiled.program->evaluate(values);
    if (line == "none") {
      EXPECT_FALSE(ours.has_value()) << platform::ToUtf8(c.ours) << " = " << *ours << "; python: no value";
    } else {
      const double ref = std::stod(line);
      ASSERT_TRUE(ours.has_value()) << platform::ToUtf8(c.ours) << ": no value; python: " << line;
      // Measured against the larger of the two sizes, so the bound is the same whichever side is
      // off. When both are 0 the bound is 0 and the difference meets it; a 0 against any other
      // number fails.
      EXPECT_LE(std::fabs(*ours - ref), 1e-12 * std::max(std::fabs(ref), std::fabs(*ours)))
          << platform::ToUtf8(c.ours) << " = " << *ours << "; python: " << line;
      ++withValue;
    }
    ++compared;
  }
  EXPECT_EQ(compared, count);
  // Without this, a generator that gave almost nothing but divisions by zero could let the
  // comparison pass on no-values alone. More than 5,000 of the 10,000 must have been compared as
  // numbers.
  EXPECT_GT(withValue, count / 2) << "the generator should mostly make expressions with a value";
}

TEST(Expression, EightThreadsEvaluateOneProgram) {
  const auto compiled = teq_expr::compile(
      L"if({Heat Power (CPU)} > 50, sqrt({Heat Power (CPU)}) * x^2 - y / 3, log(x + 10)) + max(x, y) * pi",
      Symbols());
  ASSERT_TRUE(compiled);
  const teq_expr::Program& program = *compiled.program;
  // i moves Heat Power (CPU) from 0 to 990 in steps of 10, so i up to 5 takes the log branch (50
  // is not above 50) and i from 6 the sqrt branch. t changes x and y, so the threads work on
  // different inputs.
  auto expected = [&](int t, int i) {
    const std::vector<double> s = {0.5 + t, 10.0 * i, 3.0 - t, 0.0};
    return program.evaluate(s);
  };
  std::vector<std::vector<double>> reference(8);
  // Filled on one thread before the others start and only read afterwards, so it needs no lock.
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 100; ++i) reference[t].push_back(expected(t, i).value_or(no_value));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs. The rest
    // is captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 100; ++i) {
          const std::vector<double> s = {0.5 + t, 10.0 * i, 3.0 - t, 0.0};
          const auto v = program.evaluate(s);
          // NaN != NaN is true, so two missing values would count as a mismatch; the second test
          // takes that case out. The counter is atomic because all eight threads may raise it.
          if (v.value_or(no_value) != reference[t][i] && !(std::isnan(reference[t][i]) && !v)) mismatches++;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(ExpressionParser, FacadeDeclaresSetsCompilesAndEvaluates) {
  auto parser = CreateExpressionParser();
  ASSERT_TRUE(parser);
  parser->Reset();
  parser->ResetError();
  EXPECT_TRUE(parser->Declare(L"{Heat Power (CPU)}"));
  EXPECT_TRUE(parser->Declare(L"Heat Power (CPU)"));  // the same variable
  EXPECT_TRUE(parser->Declare(L"x"));
  EXPECT_FALSE(parser->Declare(L"{}"));
  EXPECT_FALSE(parser->Declare(L"a}b"));
  EXPECT_FALSE(parser->Declare(nullptr));
  EXPECT_EQ(parser->GetVariables().size(), 2u);

  const auto expr = parser->Compile(L"{Heat Power (CPU)} * 2 + x");
  ASSERT_TRUE(expr);
  EXPECT_FALSE(parser->Evaluate(expr, {}).valid);  // values not set yet
  EXPECT_TRUE(parser->Set(L"{Heat Power (CPU)}", 10.0));
  EXPECT_TRUE(parser->Set(L"x", 0.5));
  EXPECT_FALSE(parser->Set(L"nope", 1.0));
  auto converter = znq_units::MakeUnitsConverter();
  const ExpressionValue v = parser->Evaluate(expr, converter);
  EXPECT_TRUE(v.valid);
  // 10 * 2 + 0.5. The expression was compiled before the values were set, so Evaluate has to read
  // them at the time of the call.
  EXPECT_DOUBLE_EQ(v.value, 20.5);

  EXPECT_FALSE(parser->Compile(L"1 + {unknown}"));
  EXPECT_EQ(parser->GetLastError().position, 4u);
  EXPECT_FALSE(parser->Check(L"2 +"));
  EXPECT_EQ(parser->GetLastError().position, 3u);
  EXPECT_TRUE(parser->Check(L"x^2"));
  EXPECT_FALSE(parser->Check(nullptr));

  // After a reset the old expression no longer reads this parser's values.
  parser->Reset();
  EXPECT_FALSE(parser->Evaluate(expr, converter).valid);
  EXPECT_FALSE(parser->Check(L"x"));
  EXPECT_FALSE(parser->Evaluate(boost::shared_ptr<const CompiledExpression>(), converter).valid);
}

TEST(ExpressionParser, ConstantsInTheConvertersUnits) {
  auto parser = CreateExpressionParser();
  auto converter = znq_units::MakeUnitsConverter();
  const auto g = parser->FindConstant(TEQExpression::gravitational_acceleration_string());
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->Evaluate(converter, 0).value, 9.80665);
  EXPECT_DOUBLE_EQ(g->Evaluate({}, 0).value, 9.80665);
  ASSERT_EQ(converter->SetUnit(znq_units::kind_acceleration, L"ft/s²", -1), 0);
  // 9.80665 / 0.3048, as a foot is 0.3048 m.
  EXPECT_NEAR(g->Evaluate(converter, 0).value, 32.17404855643, 1e-9);

  const auto r = parser->FindConstant(TEQExpression::gas_constant_string());
  const auto sigma = parser->FindConstant(TEQExpression::stefan_boltzmann_string());
  const auto pi = parser->FindConstant(TEQExpression::pi_string());
  ASSERT_TRUE(r && sigma && pi);
  EXPECT_DOUBLE_EQ(r->Evaluate(converter, 0).value, 8.314462618);  // per kelvin and per °C alike
  ASSERT_EQ(converter->SetUnit(znq_units::kind_temperature, L"°F", -1), 0);
  // A Fahrenheit degree is 1 / 1.8 of a kelvin, so an amount per degree is 1.8 times smaller,
  // about 4.619. Only the size of the degree matters, not the offset of 32.
  EXPECT_NEAR(r->Evaluate(converter, 0).value, 8.314462618 / 1.8, 1e-12);
  // Temperature enters to the fourth power here, so the divisor is 1.8^4 = 10.4976. The result is
  // near 5.4e-9, so the tolerance has to be this small to mean anything.
  EXPECT_NEAR(sigma->Evaluate(converter, 0).value, 5.670374419e-8 / std::pow(1.8, 4), 1e-20);
  EXPECT_DOUBLE_EQ(pi->Evaluate(converter, 0).value, std::numbers::pi);
  EXPECT_FALSE(parser->FindConstant(L"nope"));
  EXPECT_FALSE(parser->FindConstant(nullptr));
  EXPECT_EQ(std::wstring(TEQExpression::sqrt_string()), L"sqrt");

  // The physical constants can be switched off; pi and e stay.
  EXPECT_TRUE(parser->Check(L"g * 2"));
  parser->EnablePhysicalConstants(false);
  // The switch must reach both the lookup and the compiler, on a parser already in use: nothing is
  // reset in between.
  EXPECT_FALSE(parser->FindConstant(L"g"));
  EXPECT_FALSE(parser->Check(L"g * 2"));
  EXPECT_TRUE(parser->Check(L"pi * e"));
  parser->EnablePhysicalConstants(true);
  EXPECT_TRUE(parser->Check(L"sigma * R"));
}

}  // namespace

// Programs evaluated often run as machine code: it must give the stack machine's bits, and no
// value exactly where the stack machine gives none, at ordinary points and at infinite, unset,
// zero and huge variables alike.
TEST(Expression, MachineCodeGivesTheStackMachinesBits) {
  const double inf = std::numeric_limits<double>::infinity();
  // 0.0 and -0.0 differ only in the sign bit, 1e308 and 1e200 overflow when squared, and infinity
  // or NaN in a variable that is read must be refused by both forms.
  const std::vector<std::vector<double>> points = {
      {0.75, 12.5, -2.25, 3.0}, {0.0, 0.0, 0.0, 0.0},      {-1.0, 1e308, 2.0, -0.0},
      {inf, 1.0, -inf, 2.0},    {no_value, 4.0, 1.0, 0.5}, {1e-300, -7.0, 1e200, 1.0}};
  teq_expr::SymbolTable symbols;
  for (const auto& v : expr_gen::Variables()) {
    std::wstring name = v.ours;
    if (name.front() == L'{') name = name.substr(1, name.size() - 2);
    symbols.variables.push_back(name);
  }
  symbols.constants = {{L"pi", std::numbers::pi}, {L"e", std::numbers::e}};
  // Hand-written texts put the operators, the functions and nested conditions through the
  // comparison by name. In the long chains each x - ( leaves a left operand waiting until the
  // innermost part is done.
  std::vector<std::wstring> texts = {
      L"x/y + y/x - 1/{Heat Power (CPU)}",
      L"if(x > y, x^y, y^x) + min(x, y) - max(-x, y) + (x == y) + (x != y) + (x <= y) + (x >= y)",
      L"abs(x) + sqrt(y) + sin(x)*cos(y)*tan(x) + asin(x) + acos(y) + atan(x) + sinh(y) + cosh(x)",
      L"tanh(y) + exp(x) + log(y) + log10(x) + -x^2 + x^-2 + 2^x + x^0.5",
      // Calls with many positions held below them, and a stack deeper than the registers.
      L"x - (y - (x - (y - (x - (y - (x - (y - (x - (y - (x - (y - sin(x*y))))))))))))",
      L"x - (y - (x - (y - (x - (y - (x - (y - (x - (y - (x - (y - (x - (y - (x - (y - x)))))))))))))))",
      L"if(x, if(y, 1/x, 2/y), if(y < 0, -x, x^3)) * if({Heat Power (CPU)} > 10, 2, 3)",
  };
  expr_gen::Generator gen(60);
  for (int i = 0; i < 3000; ++i) texts.push_back(gen.Next().ours);
  int translated = 0;
  for (const std::wstring& text : texts) {
    const auto compiled = teq_expr::compile(text, symbols);
    ASSERT_TRUE(compiled) << platform::ToUtf8(text);
    const teq_expr::Program& program = *compiled.program;
    std::vector<std::optional<double>> interpreted;
    for (const auto& p : points) interpreted.push_back(program.interpret(p));
    // A program that is not translated is no failure by itself: its results are compared all the
    // same, and only the total is judged at the end.
    if (program.prepare_native()) ++translated;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const auto native = program.evaluate(points[k]);
      ASSERT_EQ(native.has_value(), interpreted[k].has_value()) << platform::ToUtf8(text) << " at point " << k;
      if (native) {
        // Compares bytes because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&*native, &*interpreted[k], sizeof(double)), 0)
            << platform::ToUtf8(text) << " at point " << k << ": " << *native << " against " << *interpreted[k];
      }
    }
    EXPECT_FALSE(program.evaluate(std::vector<double>{1.0}).has_value()) << "too few slots";
  }
#if defined(__x86_64__)
  // Of 3,007 texts, 7 written by hand and 3,000 generated, at most 106 may stay untranslated.
  EXPECT_GT(translated, 2900) << "nearly every program fits the registers";
#endif
}

// The translation starts by itself after a few evaluations and changes no result.
TEST(Expression, ProgramsEvaluatedOftenAreTranslated) {
  const auto compiled = teq_expr::compile(L"x*x/{Heat Power (CPU)} + 1/y", Symbols());
  ASSERT_TRUE(compiled);
  const double first = compiled.program->evaluate(slots).value_or(no_value);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(compiled.program->evaluate(slots).value_or(no_value), first);
#if defined(__x86_64__)
  EXPECT_TRUE(compiled.program->prepare_native()) << "already translated by the evaluations";
#endif
  // Written with the same operations in the same order as the expression, 4 / 100 + 1 / 3, so that
  // the rounding matches and exact equality holds.
  EXPECT_EQ(first, 2.0 * 2.0 / 100.0 + 1.0 / 3.0);
}
