// The byte form of values that cross between processes: array bounds at the ends of the index
// range either cross whole or are refused, at both ends of the wire.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/xproc/wire.h"

namespace {

namespace wire = platform::xproc::wire;

constexpr LONG kMin = std::numeric_limits<LONG>::min();
constexpr LONG kMax = std::numeric_limits<LONG>::max();

IUnknown* NoObject(std::uint64_t) { return nullptr; }

// The bytes of an array of I4 elements as a peer sends them.
std::string I4Array(LONG lo, std::uint32_t count) {
  wire::Writer w;
  w.U16(VT_ARRAY | VT_I4);
  w.I32(lo);
  w.U32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    w.U16(VT_I4);
    w.U32(i + 7);
  }
  return w.bytes();
}

TEST(XprocWire, ArrayBoundsCrossWholeOrAreRefused) {
  struct Case {
    LONG lo;
    std::uint32_t count;
    bool crosses;
  } cases[] = {
      {0, 3, true},        {-5, 2, true},         {kMin, 0, true},       {kMin, 2, true},
      {kMax, 0, true},     {kMax, 1, true},       {kMax - 2, 3, true},   {kMax, 2, false},
      {kMax - 1, 3, false}, {kMax, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " +" + std::to_string(c.count));
    const std::string sent = I4Array(c.lo, c.count);
    wire::Reader in(sent);
    VARIANT v;
    VariantInit(&v);
    const bool read = in.Variant(&v, NoObject);
    EXPECT_EQ(read, c.crosses);
    if (!read) continue;
    LONG lo = 0;
    ASSERT_EQ(SafeArrayGetLBound(v.parray, 1, &lo), S_OK);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(v.parray->rgsabound[0].cElements, c.count);
    // What was read writes back to the same bytes.
    wire::Writer again;
    EXPECT_TRUE(again.Variant(v, [](IUnknown*) { return std::uint64_t{0}; }));
    EXPECT_EQ(again.bytes(), sent);
    VariantClear(&v);
  }
}

TEST(XprocWire, ALocalArrayWhoseIndicesPassTheLargestLongDoesNotCross) {
  for (const std::uint32_t count : {2u, 3u}) {
    SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, kMax, count);
    ASSERT_NE(sa, nullptr);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = sa;
    wire::Writer w;
    EXPECT_FALSE(w.Variant(v, [](IUnknown*) { return std::uint64_t{0}; })) << count;
    VariantClear(&v);
  }
}

}  // namespace
