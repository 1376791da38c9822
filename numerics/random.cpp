#include "numerics/random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
std::int32_t state = 314159;

constexpr std::int32_t kModulus = 2147483647;
constexpr std::int32_t kMultiplier = 16807;

constexpr std::int32_t kQ = kModulus / kMultiplier;  // 127773
constexpr std::int32_t kR = kModulus % kMultiplier;  // 2836

// state * 16807 mod (2^31 - 1). For a state in [1, 2^31 - 2], the generator's own range, the 64-bit
// product and a remainder by a constant (compiled to multiplications) give what Schrage's 32-bit method
// gives; a state outside it, which only seed can set, takes Schrage's method itself.
std::int32_t step() {
  if (state > 0 && state < kModulus) {
    // The product is below 2^46. As 2^31 is 1 modulo 2^31 - 1, its bits above 31 added to the 31 below
    // give a congruent value below 2 (2^31 - 1): one subtraction at most leaves the remainder, without
    // the longer chain of a 64-bit remainder.
    const std::uint64_t product = static_cast<std::uint64_t>(state) * kMultiplier;
    std::uint64_t folded = (product & 0x7fffffffu) + (product >> 31);
    if (folded >= static_cast<std::uint64_t>(kModulus)) folded -= kModulus;
    state = static_cast<std::int32_t>(folded);
    return state;
  }
  std::int32_t s = kMultiplier * (state % kQ) - kR * (state / kQ);
  if (s <= 0) s += kModulus;
  state = s;
  return s;
}

constexpr double kP = 1e10;
double round10(double x) { return std::floor(kP * x + 0.5) / kP; }
}  // namespace

void seed(std::int32_t value) { state = value; }

std::int32_t randomState() { return state; }

float randomUniform() { return static_cast<float>(step()) / static_cast<float>(kModulus); }

int randomInt(int lo, int hi) {
  const float u = static_cast<float>(step()) / static_cast<float>(kModulus);
  const float t = u * static_cast<float>(hi - lo);
  const double x = static_cast<double>(t) + 0.5;
  // Below 2^19, x (a float plus one half) is a whole number or at least 2^-25 from one, and
  // 1e10 * x is exact for a whole x: rounding to ten decimals cannot move the floor.
  // x is at least one half, so its floor is its truncation (one conversion, no rounding call).
  if (hi - lo >= 0 && hi - lo < (1 << 19)) return lo + static_cast<int>(x);
  return lo + static_cast<int>(floor10(x));
}

void shuffle(std::vector<int>& list) {
  std::vector<std::pair<float, int>> keyed;
  keyed.reserve(list.size());
  for (int v : list) keyed.emplace_back(static_cast<float>(step()) / static_cast<float>(kModulus), v);
  std::stable_sort(
      keyed.begin(), keyed.end(),
      [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

double floor10(double x) { return std::floor(round10(x)); }

double ceil10(double x) { return std::ceil(round10(x)); }

double roundHalfUp10(double x) { return std::floor(round10(x) + 0.5); }

bool less10(double a, double b) { return round10(a) < round10(b); }
