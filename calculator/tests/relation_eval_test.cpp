#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculator/relation_eval.h"

namespace numaro {
namespace {

TEST(RelationEval, ValuesAndCodes) {
  struct Case {
    const char* text;
    int code;
    double value;
  } cases[] = {
      {"", 0, 0},         {"   ", 0, 0},          {"2+3*4", 0, 14},      {"2+(1)*3", 0, 5},
      {"2+sin(0)*3", 0, 2}, {"2*3^2", 0, 36},     {"2^(-1)", 0, 0.5},    {"(2)3", 0, 3},
      {"2*3(4)", 0, 24},  {"LOG10(100)", 0, 2},   {"Sin(0)", 0, 0},      {"1.2.3", 0, 1.2},
      {"+2", 0, 2},       {"-2", 0, -2},          {"-2^2", 0, -4},       {"2e5", 0, 2e5},
      {"1.8e-5*2", 0, 3.6e-5}, {"10-2-3", 0, 5},  {"8/2/2", 0, 2},       {"arccos(1)", 0, 0},
      {"tan(1.5707963267948966)", -5, 0}, {"log(0)", -4, 0}, {"2+log(0)", -4, 2},
      {"arcsin(2)", -6, 0}, {"5/0", -2, 0},       {"ctan(0)", -5, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(EvaluateExpression(c.text, value), c.code) << c.text;
    EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::abs(c.value))) << c.text;
  }
}

TEST(RelationEval, SyntaxErrorsLeaveTheValue) {
  for (const char* text : {"2^-1", "*2", "2*", "sin2", "((1)", ")(", "2 $ 3", "2\t+1", "sin", "."}) {
    double value = 7.0;
    EXPECT_EQ(EvaluateExpression(text, value), eval_code::syntax) << text;
    EXPECT_EQ(value, 7.0) << text;
  }
}

TEST(RelationEval, SubstitutedValuesReadBackExactly) {
  for (double v : {-5.0, 0.5, 0.0, 1.8e-5, 123456789.125, -3.0e-300, 1e300}) {
    std::string text = "A5+0";
    std::size_t start = 0, end = 2;
    SubstituteReferenceValue(text, start, end, v);
    EXPECT_EQ(text.substr(start), "+0");
    double value = 0;
    ASSERT_EQ(EvaluateExpression(text, value), 0) << text;
    EXPECT_EQ(value, v) << text;
  }
}

TEST(RelationEval, ReadTitleCellNumber) {
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber("  12.5  "), 12.5);
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber("-3.25"), -3.25);
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber("7 kg"), 7);
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber(".5"), 0.5);
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber("kg"), 0);
  EXPECT_DOUBLE_EQ(ReadTitleCellNumber("12345678901"), 12345678901.0);
}

TEST(RelationEval, ReferenceScannerReadsNumbersFirst) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> refs;  // (row, col)
  } cases[] = {
      {"2e5", {}},
      {"2E5+A3", {{4, 2}}},
      {"log10(B7)*c2", {{8, 3}, {3, 4}}},
      {"@4-1.5e-3", {{5, 1}}},
      {"AB12", {}},  // a letter after a letter starts nothing
      {"exp(Z1)", {{2, 27}}},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::vector<std::pair<int, int>> found;
    std::size_t start = 0, end = 0;
    std::int32_t row = 0, col = 0;
    while (FindNextReference(text, start, end, row, col)) {
      found.emplace_back(row, col);
      start = end;
    }
    EXPECT_EQ(found, c.refs) << c.text;
  }
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

TEST(RelationEval, NestedTermsEvaluateOnceAndDeepNestingIsRefused) {
  std::string text = "1";
  for (int i = 0; i < 200; ++i) text = "1+(" + text + ")*1";  // each level once, not twice
  double value = 0;
  EXPECT_EQ(EvaluateExpression(text, value), 0);
  EXPECT_EQ(value, 201.0);
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  value = 5;
  EXPECT_EQ(EvaluateExpression(deep, value), eval_code::syntax);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// The compiled relation gives exactly the value of writing the values into the
// text and evaluating it, for every text and value, errors included.
TEST(RelationProgram, SameValueAsTheWrittenOutText) {
  const char* texts[] = {"A3+B3",       "A3-B3*C3",    "A3^2",          "-A3^B3",         "2*A3/(B3-C3)",
                         "log(A3)+B3",  "cos(A3)",     "A3/B3/C3",      "(A3+B3)*(C3-A3)", "exp(-A3)*2e5",
                         "arcsin(A3)",  "A3*(-B3)",    "tan(A3)+ctan(B3)", "10-A3-B3+C3", "A3 + B3 * 2",
                         "log10(A3*B3)", "a3+b3",      "@3+A3",         "((((A3))))",      "2e5+A3",
                         // sums and differences, folded left to right in the text's order
                         "A3-B3-C3",    "-A3+B3",      "0.1+A3+0.2",    "A3-0.3+B3",      "1e308+A3+1e308",
                         "A3",          "7"};
  const double values[][3] = {{1.5, 2.0, 0.5}, {-3.0, 2.0, 4.0}, {0.0, 0.0, 0.0},  {-0.0, 1.0, 2.0},
                              {2.0, 0.0, 2.0}, {1e-300, 1e300, -1e-5}, {1.8e-5, -7.25, 3.0}, {0.25, 0.5, 0.75}};
  for (const char* text : texts) {
    RelationProgram program;
    ASSERT_TRUE(program.Compile(text)) << text;
    for (const auto& v : values) {
      std::vector<const double*> slots;
      std::string written = text;
      std::size_t start = 0, end = 0;
      std::int32_t row = 0, col = 0;
      static const double zero = 0.0;
      while (FindNextReference(written, start, end, row, col)) {
        const double* slot = col == 1 ? &zero : &v[(col - 2) % 3];
        slots.push_back(slot);
        SubstituteReferenceValue(written, start, end, *slot);
      }
      ASSERT_EQ(slots.size(), program.References().size()) << text;
      double expected = 0.0, got = 0.0;
      EvaluateExpression(written, expected);
      if (!program.Run(slots.data(), got)) continue;  // the caller writes the text out
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << written;
      } else {
        EXPECT_EQ(got, expected) << written;
      }
    }
  }
}

// Texts whose meaning changes once values are written in are not compiled.
TEST(RelationProgram, TextsThatMergeWithTheirValuesAreLeftWrittenOut) {
  for (const char* text : {"2A3", "A3 5", "A3(2)", "A3B3", ".5A3", "A3sin(1)", "A3+", "(A3", "A3 E+3", "A3%"}) {
    RelationProgram program;
    EXPECT_FALSE(program.Compile(text)) << text;
  }
}

}  // namespace
}  // namespace numaro
