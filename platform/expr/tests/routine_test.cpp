// Routines of machine code: each step does what it says, near the base address and far from
// it, and every exit returns its own code.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/expr/native_code.h"

namespace teq_expr::native {
namespace {

// Whether two addresses are more than 2 GiB apart, so that one is reached the long way from
// the other (the heap and the stack are).
bool Far(const void* a, const void* b) {
  // Works on integers, as subtracting pointers into different objects is undefined. The range is
  // that of a signed 32-bit offset: addresses 2147483647 apart still count as near, with a at
  // 2147483648 above b they are far.
  const auto d = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a) - reinterpret_cast<std::uintptr_t>(b));
  return d > std::numeric_limits<std::int32_t>::max() || d < std::numeric_limits<std::int32_t>::min();
}

int Enter(const Code& code, void* context = nullptr) {
  // The finished code is called like a C function: context is its one argument, and the int it
  // returns is the code of the exit taken.
  return reinterpret_cast<Routine::Entry>(const_cast<void*>(code.address()))(context);
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when the bits match.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(Routine, MovesAddsAndSubtractsInEveryRegister) {
  auto values = std::make_unique<double[]>(4);
  values[0] = 1.5;
  values[1] = 0.25;
  double far_value = 0.0;
  // values is on the heap and far_value on the stack. If they lay close together, the steps below
  // would not cover the long form of an address, so the test stops.
  ASSERT_TRUE(Far(&far_value, values.get()));
  Routine r;
  // Traced: 1.5 + 0.125 = 1.625 goes to values[2], 0.25 - 0.125 = 0.125 to far_value, and 0.125 +
  // 0.125 = 0.25 to values[3]. values[0] must keep its 1.5, because the loop below loads it again.
  r.Load(0, &values[0]);
  r.LoadConstant(7, 0.125);
  r.Add(0, 7);
  r.Store(0, &values[2]);
  r.Load(0, &values[1]);
  r.Subtract(0, 7);
  r.Store(0, &far_value);  // far from the base, which the first address sets
  r.Load(7, &far_value);
  r.Add(7, 0);
  r.Store(7, &values[3]);
  r.Return(0);
  r.Store(7, &values[0]);  // after the end: never runs
  r.Return(1);
  auto code = r.Finish();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(Enter(*code), 0);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(values[2], 1.5 + 0.125);
  EXPECT_EQ(far_value, 0.25 - 0.125);
  EXPECT_EQ(values[3], (0.25 - 0.125) * 2);

  // Every register on its own routine, the high ones needing another prefix.
  for (int reg = 0; reg < Routine::registers; ++reg) {
    Routine each;
    const int other = (reg + 5) % Routine::registers;
    each.Load(reg, &values[0]);
    // The constant changes with the register, so a result left by the routine before cannot pass.
    // For register 3, 1.5 - 5 = -3.5 goes to far_value, its double, -7, to values[3], and the exit
    // code is 103.
    each.LoadConstant(other, 2.0 + reg);
    each.Subtract(reg, other);
    each.Store(reg, &far_value);
    each.Load(other, &far_value);
    each.Add(other, other);
    each.Store(other, &values[3]);
    each.Return(100 + reg);
    auto code = each.Finish();
    ASSERT_NE(code, nullptr) << reg;
    EXPECT_EQ(Enter(*code), 100 + reg);
    EXPECT_EQ(far_value, 1.5 - (2.0 + reg)) << reg;
    EXPECT_EQ(values[3], 2 * (1.5 - (2.0 + reg))) << reg;
  }
}

// Multiply, divide and move between every pair of a low and a high register, both ways:
// the same bits as the operations in C++, a NaN operand's payload included. Of two NaNs the
// processor keeps the first operand's (C++ leaves a product's order to the compiler).
TEST(Routine, MultipliesDividesAndMovesBetweenRegisters) {
  // Sign and payload differ, so the bits of a result show which operand it came from.
  const double nan_a = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'0123});
  const double nan_b = std::bit_cast<double>(std::uint64_t{0xFFF8'0000'0000'0456});
  const double cases[][2] = {{3.0, 7.0},      {1e308, 10.0},   {5e-324, 0.5}, {-0.0, 2.0},
                             {1.0, 0.0},      {nan_a, nan_b},  {nan_b, 1.0},  {2.0, nan_a},
                             {1.0 / 3, 3e-310}, {-7.5, -0.0}};
  for (int to = 0; to < Routine::registers; ++to)
    for (const int from : {(to + 1) % Routine::registers, (to + 9) % Routine::registers}) {
      for (const auto& c : cases) {
        // The routine is built with the addresses of in and out, so it is made anew for each case
        // and entered while they are in scope.
        double in[2] = {c[0], c[1]}, out[3] = {};
        Routine r;
        r.Load(to, &in[0]);
        r.Load(from, &in[1]);
        r.Multiply(to, from);
        r.Store(to, &out[0]);
        // Multiply left the product in this register, so the first operand is loaded again; the
        // other register still holds the second.
        r.Load(to, &in[0]);
        r.Divide(to, from);
        r.Store(to, &out[1]);
        r.Move(from, to);
        r.Store(from, &out[2]);
        r.Return(3);
        auto code = r.Finish();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(Enter(*code), 3);
        // volatile makes the program do the product and the quotient at run time instead of using
        // results folded by the compiler.
        volatile double a = c[0], b = c[1];
        const bool two_nans = std::isnan(c[0]) && std::isnan(c[1]);
        EXPECT_TRUE(SameBits(out[0], two_nans ? c[0] : a * b)) << to << " " << from << " " << c[0] << " " << c[1];
        EXPECT_TRUE(SameBits(out[1], two_nans ? c[0] : a / b)) << to << " " << from << " " << c[0] << " " << c[1];
        EXPECT_TRUE(SameBits(out[2], out[1])) << to << " " << from;
      }
    }
}

TEST(Routine, ExitsOnValuesNotPlainNumbers) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double denormal = std::numeric_limits<double>::denorm_min(), most = std::numeric_limits<double>::max();
  // Negative zero exits along with the infinities and NaNs, while positive zero, the denormals and
  // the largest finite numbers go on to Return(1).
  const struct {
    double value;
    bool exits;
  } cases[] = {{0.0, false},  {-0.0, true},      {1.0, false},      {-1.0, false}, {denormal, false},
               {-denormal, false}, {most, false}, {-most, false},    {inf, true},   {-inf, true},
               {nan, true},   {-nan, true},      {std::bit_cast<double>(0x7FF0'0000'0000'0001ULL), true}};
  auto value = std::make_unique<double>();
  for (const auto& c : cases)
    for (const int reg : {0, 9}) {
      Routine r;
      r.Load(reg, value.get());
      r.ExitIfNotPlain(reg, 7);
      r.Return(1);
      auto code = r.Finish();
      ASSERT_NE(code, nullptr);
      *value = c.value;
      EXPECT_EQ(Enter(*code), c.exits ? 7 : 1) << c.value << " in register " << reg;
    }
}

TEST(Routine, CopiesSetsAndTestsBytes) {
  auto bytes = std::make_unique<char[]>(4);
  char far_flag = 0;
  ASSERT_TRUE(Far(&far_flag, bytes.get()));
  Routine r;
  r.CopyByte(&bytes[0], &bytes[1]);
  r.CopyByte(&bytes[0], &far_flag);
  r.SetByte(&bytes[2], 1);
  r.ExitIfZero(&bytes[3], 3);
  r.ExitIfZero(&far_flag, 4);
  r.Return(5);
  auto code = r.Finish();
  ASSERT_NE(code, nullptr);
  bytes[0] = 1;
  bytes[3] = 0;
  // The copies and the set come before the tests in the routine, so they have taken effect even on
  // this early exit.
  EXPECT_EQ(Enter(*code), 3);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(far_flag, 1);
  EXPECT_EQ(bytes[2], 1);
  bytes[3] = 1;
  bytes[0] = 0;
  EXPECT_EQ(Enter(*code), 4);  // the copied zero
  EXPECT_EQ(bytes[1], 0);
  bytes[0] = 1;
  EXPECT_EQ(Enter(*code), 5);
}

// Index 1 multiplies v[0], which the routine stores from the result of index 0. The second call
// therefore gives 3 / 7 * 7 only if that store came first.
double Ratio(int index, const double* v) { return index == 0 ? v[1] / v[2] : v[0] * v[2]; }

struct Calls {
  std::vector<std::uint32_t> args;
  int refuse_at = -1;
};

int Helper(void* context, std::uint32_t arg) {
  auto* calls = static_cast<Calls*>(context);
  calls->args.push_back(arg);
  // A nonzero answer makes the routine leave with the code given as the last argument of
  // CallHelper.
  return static_cast<int>(arg) == calls->refuse_at ? 1 : 0;
}

TEST(Routine, CallsSolversAndHelpersKeepingTheContext) {
  auto v = std::make_unique<double[]>(3);
  v[1] = 3.0;
  v[2] = 7.0;
  double far_value = 0.0;
  ASSERT_TRUE(Far(&far_value, v.get()));
  Routine r;
  r.CallSolver(&Ratio, 0, v.get(), 10);
  r.Store(10, &v[0]);
  r.CallHelper(&Helper, 11, 20);
  r.CallSolver(&Ratio, 1, v.get(), 0);
  r.Store(0, &far_value);
  // Needs the context pointer intact after two solver calls and a helper call; otherwise 12 would
  // not land in calls.args.
  r.CallHelper(&Helper, 12, 21);
  r.Return(22);
  auto code = r.Finish();
  ASSERT_NE(code, nullptr);
  Calls calls;
  EXPECT_EQ(Enter(*code, &calls), 22);
  EXPECT_EQ(calls.args, (std::vector<std::uint32_t>{11, 12}));
  EXPECT_TRUE(SameBits(v[0], 3.0 / 7.0));
  EXPECT_TRUE(SameBits(far_value, 3.0 / 7.0 * 7.0));
  calls = {{}, 11};
  EXPECT_EQ(Enter(*code, &calls), 20);
  EXPECT_EQ(calls.args, (std::vector<std::uint32_t>{11}));
  calls = {{}, 12};
  EXPECT_EQ(Enter(*code, &calls), 21);
}

TEST(Routine, AStepOnARegisterThatIsNoneMakesNoCode) {
  double value = 0.0;
  for (const int reg : {-1, Routine::registers}) {
    Routine r;
    r.Load(0, &value);
    r.Load(reg, &value);
    r.Return(0);
    // One bad register spoils the whole routine although its other steps are valid. The two
    // numbers tried are the nearest ones outside the range, just below 0 and just past the last
    // register.
    EXPECT_EQ(r.Finish(), nullptr) << reg;
  }
}

}  // namespace
}  // namespace teq_expr::native
