/*
 * Checks how JSON numbers become C++ integers: a value is accepted when it is whole and fits the
 * target type, however it was spelled, and refused otherwise. A table drives the 32-bit and 16-bit
 * conversions over both document types; separate tests cover the 64-bit limits and the lookup of
 * object members with a fallback.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"

namespace {

// One JSON text with the results expected for two target types. For example 65536 fits a signed
// 32-bit integer but is one past the unsigned 16-bit range, so only the second result is empty.
struct Case {
  const char* text;
  std::optional<std::int64_t> as_int32;  // nothing: refused
  std::optional<std::int64_t> as_uint16;
};

// Parsed from text, as a reader sees the numbers of a file.
const Case kCases[] = {
    {"0", 0, 0},
    {"-0.0", 0, 0},
    {"17", 17, 17},
    {"1e3", 1000, 1000},
    {"42.0", 42, 42},
    {"-5", -5, std::nullopt},
    {"65535", 65535, 65535},
    {"65536", 65536, std::nullopt},
    {"2147483647", 2147483647, std::nullopt},
    {"2147483648", std::nullopt, std::nullopt},
    {"-2147483648", -2147483648LL, std::nullopt},
    {"-2147483649", std::nullopt, std::nullopt},
    {"2147483647.0", 2147483647, std::nullopt},
    {"2147483648.0", std::nullopt, std::nullopt},
    {"-2147483648.0", -2147483648LL, std::nullopt},
    {"-2147483649.0", std::nullopt, std::nullopt},
    {"1e10", std::nullopt, std::nullopt},
    {"-1e10", std::nullopt, std::nullopt},
    {"1e308", std::nullopt, std::nullopt},
    {"-1e308", std::nullopt, std::nullopt},
    {"18446744073709551615", std::nullopt, std::nullopt},
    {"-9223372036854775808", std::nullopt, std::nullopt},
    {"1.5", std::nullopt, std::nullopt},
    {"-0.5", std::nullopt, std::nullopt},
    {"1e-300", std::nullopt, std::nullopt},
    {"\"7\"", std::nullopt, std::nullopt},
    {"true", std::nullopt, std::nullopt},
    {"null", std::nullopt, std::nullopt},
    {"[1]", std::nullopt, std::nullopt},
    {"{}", std::nullopt, std::nullopt},
};

// Widens a result to 64 bits so that one table type can hold the expectations for both targets; an
// empty result stays empty.
template <class Int>
std::optional<std::int64_t> Wide(std::optional<Int> v) {
  return v ? std::optional<std::int64_t>(*v) : std::nullopt;
}

TEST(JsonIntegerTest, WholeNumbersInRangeOnly) {
  for (const Case& c : kCases) {
    // Adds the JSON text to the message of a failing check, since all rows share the same lines.
    SCOPED_TRACE(c.text);
    const auto plain = platform::ParseJson<nlohmann::json>(c.text);
    const auto ordered = platform::ParseJson<nlohmann::ordered_json>(c.text);
    const auto i = platform::JsonInteger<std::int32_t>(plain);
    EXPECT_EQ(Wide(i), c.as_int32);
    // The document type affects key order only, so both must give the same integer.
    EXPECT_EQ(platform::JsonInteger<std::int32_t>(ordered), i);
    EXPECT_EQ(Wide(platform::JsonInteger<std::uint16_t>(plain)), c.as_uint16);
  }
}

TEST(JsonIntegerTest, SixtyFourBitEdges) {
  using J = nlohmann::json;
  // Both ends of the signed range must come through exactly; a detour through double would round
  // 9223372036854775807 up to 2^63.
  EXPECT_EQ(platform::JsonInteger<std::int64_t>(platform::ParseJson<J>("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(platform::JsonInteger<std::int64_t>(platform::ParseJson<J>("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(platform::JsonInteger<std::int64_t>(platform::ParseJson<J>("9223372036854775808")), std::nullopt);
  // This is 2^63, which a double holds exactly. INT64_MAX converted to double rounds to the same
  // value, so a plain "not greater than the maximum" test in double would let it through.
  EXPECT_EQ(platform::JsonInteger<std::int64_t>(platform::ParseJson<J>("9223372036854775808.0")),
            std::nullopt);
  // The lower limit, -2^63, is exact as a double and in range, so the floating spelling is
  // accepted.
  EXPECT_EQ(platform::JsonInteger<std::int64_t>(platform::ParseJson<J>("-9223372036854775808.0")), INT64_MIN);
  EXPECT_EQ(platform::JsonInteger<std::uint64_t>(platform::ParseJson<J>("18446744073709551615")), UINT64_MAX);
  // The same edge for the unsigned type: 2^64 is exact as a double and one past UINT64_MAX.
  EXPECT_EQ(platform::JsonInteger<std::uint64_t>(platform::ParseJson<J>("18446744073709551616.0")),
            std::nullopt);
  EXPECT_EQ(platform::JsonInteger<std::uint64_t>(platform::ParseJson<J>("-1")), std::nullopt);
}

// The fallback stands in for an absent member only. A member that is present but out of range or
// not a number gives an empty result, so a caller can tell bad data from missing data.
TEST(JsonIntegerTest, MembersFallBackOnlyWhenMissing) {
  const auto doc = platform::ParseJson<nlohmann::json>(R"({"n": 3, "big": 1e10, "text": "3"})");
  EXPECT_EQ(platform::JsonInteger<int>(doc, "n", 9), 3);
  EXPECT_EQ(platform::JsonInteger<int>(doc, "absent", 9), 9);
  EXPECT_EQ(platform::JsonInteger<int>(doc, "big", 9), std::nullopt);
  EXPECT_EQ(platform::JsonInteger<int>(doc, "text", 9), std::nullopt);
  // An array has no members, so the lookup counts as missing and gives the fallback.
  EXPECT_EQ(platform::JsonInteger<int>(nlohmann::json::array(), "n", 9), 9);
}

}  // namespace
