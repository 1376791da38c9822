// The numerics' one random generator (Park-Miller minimal standard, process-wide state) and
// the helpers that round to ten decimals before flooring, ceiling or comparing.
// The state is not locked: one fit, design or optimisation runs at a time in a process.
#pragma once
#include <cstdint>
#include <vector>

/// Sets the generator's state (314159 at load).
void seed(std::int32_t value);
/// The current state (for tests and diagnostics).
std::int32_t randomState();
/// Steps the state and returns state / 2147483647 in single precision, in (0, 1].
float randomUniform();
/// Steps the state once and returns a whole number from lo to hi (the ends half as likely).
int randomInt(int lo, int hi);
/// Permutes the list by sorting it on one drawn key per element.
void shuffle(std::vector<int>& list);

/// floor after rounding to ten decimals.
double floor10(double x);
/// ceil after rounding to ten decimals.
double ceil10(double x);
/// Rounds half up after rounding to ten decimals.
double roundHalfUp10(double x);
/// a < b after rounding both to ten decimals.
bool less10(double a, double b);
