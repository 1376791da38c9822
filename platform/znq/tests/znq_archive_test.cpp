// The byte encodings of the platform archive, fixed for every format built on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/znq/znq_archive.h"

namespace {

// Compares as unsigned because plain char may be signed, and then 0xFE would not equal the
// expected value.
std::vector<unsigned char> Bytes(const CZNQBasicArchive& ar) {
  return {reinterpret_cast<const unsigned char*>(ar.data()),
          reinterpret_cast<const unsigned char*>(ar.data()) + ar.size()};
}

TEST(ZnqArchive, EncodingsAreFixed) {
  CZNQOArchive ar;
  char c = 'x';
  bool t = true, f = false;
  std::int32_t i = -2;
  std::uint32_t u = 0x01020304u;
  std::uint64_t w = 0x0102030405060708ull;
  double d = 1.0;
  // U+1F600 lies outside the 16-bit range and is written as the surrogate pair D83D DE00, so the
  // string counts 4 units, not 3 characters, and 8 bytes follow the count.
  CZNQString s(L"A\u00e9\U0001F600");
  ASSERT_TRUE(ar.serialize(c) && ar.serialize(t) && ar.serialize(f) && ar.serialize(i) && ar.serialize(u) &&
              ar.serialize(w, true) && ar.serialize(d) && ar.serialize(s));
  const std::vector<unsigned char> want = {
      'x', 1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 8, 7, 6, 5, 4, 3, 2, 1,
      0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // 1.0 as binary64, little-endian
      4, 0, 0, 0, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(Bytes(ar), want);

  // The bytes hold no type marks, so the values must be read back in exactly the order they were
  // written.
  CZNQIArchive in(ar.data(), ar.size());
  char c2 = 0;
  // The bools start as the opposite of what is expected, so a read that stores nothing is noticed.
  bool t2 = false, f2 = true;
  std::int32_t i2 = 0;
  std::uint32_t u2 = 0;
  std::uint64_t w2 = 0;
  double d2 = 0;
  CZNQString s2;
  ASSERT_TRUE(in.serialize(c2) && in.serialize(t2) && in.serialize(f2) && in.serialize(i2) && in.serialize(u2) &&
              in.serialize(w2, true) && in.serialize(d2) && in.serialize(s2));
  EXPECT_EQ(c2, c);
  EXPECT_TRUE(t2);
  EXPECT_FALSE(f2);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(s2.str(), s.str());
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(ZnqArchive, RefusesWhatTheEncodingDoesNotAllow) {
  struct Case {
    std::vector<char> bytes;
    const char* what;
  } cases[] = {{{2}, "bool byte 2"}, {{}, "bool past the end"}};
  for (const auto& c : cases) {
    CZNQIArchive in(c.bytes.data(), c.bytes.size());
    bool b = false;
    EXPECT_FALSE(in.serialize(b)) << c.what;
  }
  // Seven bytes are one short of a double; the refused read must also leave the target at 3.0.
  const char short_double[7] = {};
  CZNQIArchive in(short_double, sizeof short_double);
  double d = 3.0;
  EXPECT_FALSE(in.serialize(d));
  EXPECT_EQ(d, 3.0);
  const char long_text[] = {'\x10', 0, 0, 0, 'a', 0};  // claims 16 units, holds 1
  CZNQIArchive text_in(long_text, sizeof long_text);
  CZNQString s;
  // The count 0x10 asks for 32 bytes while 2 follow, so the read has to fail rather than run past
  // the buffer.
  EXPECT_FALSE(text_in.serialize(s));
}

}  // namespace
