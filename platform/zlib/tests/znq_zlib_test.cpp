/*
 * Round trips and failure cases for the stream wrapper, checked against zlib's own one-shot
 * functions. DeflateAll builds the compressed input for the tests in a single finishing call, and
 * the tests then inflate it, damage it or compare it byte for byte. Streams are driven in the
 * order init, buffers, deflate or inflate, end.
 */
#include "platform/zlib/znq_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using CZNQ_Zlib::ZNQ_z_stream;

namespace {

std::vector<unsigned char> DeflateAll(const std::string& text, int level) {
  ZNQ_z_stream s;
  EXPECT_EQ(s.ZNQ_deflateInit(level), CZNQ_Zlib::ZNQ_OK);
  // The single ZNQ_FINISH call ends the stream only if the whole output fits, so the 256 spare
  // bytes cover the header, the checksum and data that does not shrink, as at level 0.
  std::vector<unsigned char> out(text.size() + 256);
  s.set_next_in(text.data());
  s.set_avail_in(static_cast<std::uint32_t>(text.size()));
  s.set_next_out(out.data());
  s.set_avail_out(static_cast<std::uint32_t>(out.size()));
  EXPECT_EQ(s.ZNQ_deflate(CZNQ_Zlib::ZNQ_FINISH), CZNQ_Zlib::ZNQ_STREAM_END);
  out.resize(out.size() - s.get_avail_out());
  EXPECT_EQ(s.ZNQ_deflateEnd(), CZNQ_Zlib::ZNQ_OK);
  return out;
}

}  // namespace

TEST(ZnqZlib, DeflateProducesAStreamThatZlibItselfInflates) {
  const std::string text(10000, 'q');
  const auto packed = DeflateAll(text + "tail", 2);
  std::vector<unsigned char> back(20000);
  uLongf n = back.size();
  ASSERT_EQ(uncompress(back.data(), &n, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(std::string(back.begin(), back.begin() + n), text + "tail");
}

TEST(ZnqZlib, InflateReportsProgressThenEndOfStream) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::to_string(i * 7919 % 1000);
  const auto packed = DeflateAll(text, 2);
  ZNQ_z_stream s;
  ASSERT_EQ(s.ZNQ_inflateInit(), CZNQ_Zlib::ZNQ_OK);
  s.set_next_in(packed.data());
  s.set_avail_in(static_cast<std::uint32_t>(packed.size()));
  std::string got;
  int r = CZNQ_Zlib::ZNQ_OK;
  int progress_calls = 0;
  // All input is set before the loop, so only the output window is renewed. The text is far longer
  // than 512 bytes, which forces several ZNQ_OK rounds; any failure code also ends the loop.
  while (r == CZNQ_Zlib::ZNQ_OK) {
    char chunk[512];
    s.set_next_out(chunk);
    s.set_avail_out(sizeof chunk);
    r = s.ZNQ_inflate(CZNQ_Zlib::ZNQ_NO_FLUSH);
    got.append(chunk, sizeof chunk - s.get_avail_out());
    if (r == CZNQ_Zlib::ZNQ_OK) ++progress_calls;
  }
  EXPECT_EQ(r, CZNQ_Zlib::ZNQ_STREAM_END);
  EXPECT_GT(progress_calls, 0);
  EXPECT_EQ(got, text);
  // Asking again after the end keeps answering end of stream.
  EXPECT_EQ(s.ZNQ_inflate(CZNQ_Zlib::ZNQ_FINISH), CZNQ_Zlib::ZNQ_STREAM_END);
  EXPECT_EQ(s.ZNQ_inflateEnd(), CZNQ_Zlib::ZNQ_OK);
}

TEST(ZnqZlib, DamagedInputAndMisuseAreFailures) {
  auto packed = DeflateAll("some text that will be damaged", 2);
  // The first byte goes from 0x78 to 0x87, which breaks the header's method field and its check
  // value.
  packed[0] ^= 0xFF;  // broken zlib header
  ZNQ_z_stream s;
  ASSERT_EQ(s.ZNQ_inflateInit(), CZNQ_Zlib::ZNQ_OK);
  char out[64];
  s.set_next_in(packed.data());
  s.set_avail_in(static_cast<std::uint32_t>(packed.size()));
  s.set_next_out(out);
  s.set_avail_out(sizeof out);
  const int r = s.ZNQ_inflate(CZNQ_Zlib::ZNQ_NO_FLUSH);
  EXPECT_NE(r, CZNQ_Zlib::ZNQ_OK);
  EXPECT_NE(r, CZNQ_Zlib::ZNQ_STREAM_END);

  ZNQ_z_stream idle;
  // An idle stream is refused by its mode before zlib is called.
  EXPECT_LT(idle.ZNQ_deflate(CZNQ_Zlib::ZNQ_NO_FLUSH), 0);
  EXPECT_LT(idle.ZNQ_inflateEnd(), 0);
}

TEST(ZnqZlib, LevelIsHonoured) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + (i * i) % 23);
  // Level 0 only stores, so its output is longer than the text, while level 2 shrinks this
  // repeating pattern.
  EXPECT_GT(DeflateAll(text, 0).size(), DeflateAll(text, 2).size());
  // Level 2 is zlib's level 2, byte for byte (levels 1 to 4 all differ on this text).
  std::string numbers;
  // The largest product, 5999 * 5999 * 31 = 1115628031, still fits in an int.
  for (int i = 0; i < 6000; ++i) numbers += std::to_string(i * i * 31 % 9973) + " ";
  std::vector<unsigned char> want(compressBound(numbers.size()));
  uLongf n = want.size();
  ASSERT_EQ(compress2(want.data(), &n, reinterpret_cast<const Bytef*>(numbers.data()), numbers.size(), 2),
            Z_OK);
  want.resize(n);
  EXPECT_EQ(DeflateAll(numbers, 2), want);
}
