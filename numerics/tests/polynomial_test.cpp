/*
 * Checks polynomials, their model file block and the functions built on fitted responses against
 * values worked out by hand. A polynomial is given as exponent rows with one coefficient each, and
 * the same quadratic feeds the value, gradient and argument size checks. The objective tests put
 * small linear models under a meta function, first calling it on response values directly and then
 * through setModels on a design, where the chain rule must carry the models' gradients through.
 * Apart from the file block, which goes through a temporary file, the tests work in memory.
 */
#include "numerics/polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "numerics/objective.h"
#include "numerics/text_writer.h"

namespace {

using ZOR::LinearPolynomial;
using ZOR::Polynomial;

// 1 + 2 x0 - x1 + 3 x0^2 + 4 x0 x1 + 0.5 x1^2
Polynomial quadratic() {
  return Polynomial({{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}, {1, 2, -1, 3, 4, 0.5});
}

TEST(PolynomialTest, ValueGradientAndCoefficients) {
  Polynomial p = quadratic();
  std::vector<double> x{0.5, -2.0};
  const double expected = 1 + 1 + 2 + 0.75 - 4 + 2;
  EXPECT_DOUBLE_EQ(p.value(x), expected);
  std::vector<double> g;
  // g arrives empty, so this also shows that the vector form sizes the gradient itself. At (0.5,
  // -2) it is (2 + 3 - 8, -1 + 2 - 2) = (-3, -1).
  p.gradient(x, g);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_DOUBLE_EQ(g[0], 2 + 6 * 0.5 + 4 * -2.0);
  EXPECT_DOUBLE_EQ(g[1], -1 + 4 * 0.5 + 1.0 * -2.0);
  // central differences agree
  for (int i = 0; i < 2; ++i) {
    std::vector<double> xp = x, xm = x;
    xp[i] += 1e-6;
    xm[i] -= 1e-6;
    EXPECT_NEAR((p.value(xp) - p.value(xm)) / 2e-6, g[i], 1e-6);
  }
  EXPECT_EQ(p.constantTerm(), 1);
  EXPECT_EQ(p.linearCoefficient(1), -1);
  EXPECT_EQ(p.quadraticCoefficient(1, 0), 4);
  // The cross term is stored once, as exponents {1, 1}, and both index orders must return its full
  // coefficient 4, not half of it.
  EXPECT_EQ(p.quadraticCoefficient(0, 1), 4);
  EXPECT_EQ(p.quadraticCoefficient(1, 1), 0.5);
  EXPECT_FALSE(p.isLinear());
  ZOR::Matrix gm(2, 1);
  EXPECT_DOUBLE_EQ(p.valueAndGradient(ZOR::Matrix(x), gm), expected);
  EXPECT_DOUBLE_EQ(gm(0, 0), g[0]);
}

TEST(PolynomialTest, LinearityAndZeroPowers) {
  // Linearity depends on coefficients as well as exponents: a square with coefficient 0 does not
  // count, while a NaN coefficient on a product does, because NaN is not equal to zero.
  EXPECT_TRUE(Polynomial({{0, 0}, {1, 0}, {2, 0}}, {1, 2, 0}).isLinear());
  EXPECT_FALSE(Polynomial({{1, 1}}, {std::numeric_limits<double>::quiet_NaN()}).isLinear());
  EXPECT_TRUE(Polynomial({{0, 0}}, {5}).isLinear());
  // exponent 0 on a zero parameter: the coefficient, no power computed
  EXPECT_EQ(Polynomial({{0, 1}}, {3}).value(std::vector<double>{0.0, 2.0}), 6.0);
  EXPECT_THROW(Polynomial({}, {}), std::out_of_range);
  // a short argument is refused instead of read past its end
  std::vector<double> shortX{1.0}, g;
  EXPECT_THROW(quadratic().value(shortX), std::out_of_range);
  EXPECT_THROW(quadratic().gradient(shortX, g), std::out_of_range);
}

TEST(PolynomialTest, LinearPolynomialConstantLast) {
  LinearPolynomial plain({2.0, 3.0});
  EXPECT_EQ(plain.constantTerm(), 0.0);
  LinearPolynomial withConstant(7.0, {2.0, 3.0});
  EXPECT_EQ(withConstant.constantTerm(), 7.0);
  EXPECT_EQ(withConstant.value(std::vector<double>{0.0, 0.0}), 7.0);
  EXPECT_EQ(withConstant.value(std::vector<double>{1.0, 1.0}), 12.0);
  EXPECT_EQ(withConstant.linearCoefficient(1), 3.0);
  // The constant is the first constructor argument but the last term, so code that pairs exponents
  // with coefficients must not expect it at the front.
  EXPECT_EQ(withConstant.exponents().back(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(withConstant.isLinear());
}

TEST(PolynomialTest, WritesItsModelFileBlock) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time from writing to the same file.
  fs::path file = fs::temp_directory_path() / ("zor_poly_" + std::to_string(::getpid()) + ".txt");
  {
    ZORWriter w(file.wstring(), 0);
    Polynomial p({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}, {1.5, 2, -1, 4, 1e16});
    p.write(w, {std::string(28, ' ') + "x1", std::string(28, ' ') + "x2"});
  }
  // Binary mode keeps the \r\n line ends as written on platforms where text mode would translate
  // them.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  fs::remove(file);
  auto pad = [](const std::string& n) { return std::string(30 - n.size(), ' ') + n; };
  auto f = [](double v) { return formatFixed(v, 30, 15); };
  // The quadratic block is a full symmetric table: the x1 x2 coefficient 4 appears in both rows,
  // and the absent x1 square is written as 0. With 15 decimals 1e16 needs 33 characters, too many
  // for the 30 wide column, hence the separate formatter for that cell.
  const std::string expected = "Constant term\r\n" + f(1.5) + "\r\n\r\nLinear terms\r\n" +
                               "                   Design par.                         Value\r\n" +
                               pad("x1") + f(2) + "\r\n" + pad("x2") + f(-1) + "\r\n\r\nQuadratic terms\r\n" +
                               std::string(30, ' ') + pad("x1") + pad("x2") + "\r\n" + pad("x1") + f(0) +
                               f(4) + "\r\n" + pad("x2") + f(4) + formatFixedInWidth(1e16, 30, 15) +
                               "\r\n\r\n\r\n";
  EXPECT_EQ(s.str(), expected);
}

class Model : public ZOR::FunctionAndGradient {
 public:
  Model(double a, double b) : FunctionAndGradient(2), a_(a), b_(b) {}
  using FunctionAndGradient::valueAndGradient;
  // Writes into g without resizing it, so callers must pass at least two elements.
  double valueAndGradient(const std::vector<double>& x, std::vector<double>& g) override {
    g[0] = a_;
    g[1] = b_;
    return a_ * x[0] + b_ * x[1];
  }

 private:
  double a_, b_;
};

TEST(ObjectiveTest, LinearMetaFunctionComposesModels) {
  ZOR::LinearPolynomialMetaFunctionAndGradient f({2.0, -1.0});
  EXPECT_EQ(f.dimension(), 2);
  EXPECT_EQ(f.valueFromResponses({3.0, 4.0}), 2.0);
  Model m0(1, 0), m1(0, 3);
  ZOR::LinearPolynomialMetaFunctionAndGradient g3({2.0, -1.0});
  g3.setModels({&m0, &m1});
  std::vector<double> x{1.0, 2.0}, grad(2);
  // The models give 1 and 3 * 2 = 6, so the value is 2 - 6 = -4. The gradient is 2 * (1, 0) - 1 *
  // (0, 3) = (2, -3).
  EXPECT_EQ(g3.valueAndGradient(x, grad), 2.0 * 1.0 - 6.0);
  EXPECT_EQ(grad, (std::vector<double>{2.0, -3.0}));
  EXPECT_EQ(g3.value(x), -4.0);
}

TEST(ObjectiveTest, TargetFormUsesMinusWeightAtTarget) {
  Model m0(1, 0), m1(0, 1);
  ZOR::AbsTargetMetaFunctionAndGradient t({0.0, 1.0}, {2.0, 3.0}, {1.0, 5.0});
  EXPECT_EQ(t.dimension(), 2);
  // Each response adds a * y + b * |y - target|: the first gives 0 + 2 * 0, the second 6 + 3 * 1,
  // in total 9.
  EXPECT_EQ(t.valueFromResponses({1.0, 6.0}), 0.0 + 3.0 + 6.0);
  t.setModels({&m0, &m1});
  std::vector<double> x{1.0, 6.0}, grad(2);
  EXPECT_EQ(t.valueAndGradient(x, grad), 9.0);
  EXPECT_EQ(grad[0], -2.0);       // response equals its target: -b
  EXPECT_EQ(grad[1], 1.0 + 3.0);  // above its target: a + b
}

TEST(ObjectiveTest, MetaConstraintOnResponses) {
  ZOR::LinearPolynomialMetaFunctionAndGradient f({1.0, 1.0});
  ZOR::MetaConstraintAndGradient c(&f, ZOR::kLowerBound, 10.0, 0.0);
  // A sum equal to the bound, 4 + 6 = 10, is satisfied; a violation is reported as a positive
  // shortfall, 10 - 9 = 1.
  EXPECT_TRUE(c.isSatisfiedByResponses({4.0, 6.0}));
  EXPECT_FALSE(c.isSatisfiedByResponses({4.0, 5.0}));
  EXPECT_EQ(c.violationFromResponses({4.0, 5.0}), 1.0);
  Model m0(1, 0), m1(0, 1);
  // The models are set on f after c was built on it, and c must see them.
  f.setModels({&m0, &m1});
  EXPECT_TRUE(c.isSatisfied(std::vector<double>{5.0, 5.0}));
  EXPECT_EQ(c.violation(std::vector<double>{2.0, 5.0}), 3.0);
}

}  // namespace
