// Base64: the test vectors of RFC 4648, padding by length, refusal of malformed texts, and
// agreement with a real base64 decoder process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "model_test_support.h"
#include "study/model/base64.h"

namespace {

// Built from the iterator range, so zero bytes inside the string are kept.
znq_shared_array<unsigned char> Bytes(const std::string& s) {
  return znq_shared_array<unsigned char>(s.begin(), s.end());
}

std::string Encode(const std::string& s) {
  // The target starts with text in it, so an encoder that appended instead of replacing would fail
  // each comparison.
  CZNQString text = L"junk that must go";
  Base64Encode(Bytes(s), text);
  return CZNQStringA(text).str();
}

}  // namespace

TEST(Base64, Rfc4648TestVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Encode(plain), encoded);
    // Filled beforehand, so the empty vector also shows that decoding replaces the old content.
    znq_shared_array<unsigned char> bytes{1, 2, 3};
    ASSERT_TRUE(DecodeBase64(CZNQString(CZNQStringA(encoded)), bytes)) << encoded;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain);
  }
}

TEST(Base64, AllByteValuesAndPaddingByLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The lengths cover each remainder by three: 250 needs two pads, 251 one and 252 none. For 250
  // bytes the text has 252 / 3 * 4 = 336 characters.
  for (std::size_t n = 250; n <= 256; ++n) {
    const std::string text = Encode(all.substr(0, n));
    const std::size_t pads = (3 - n % 3) % 3;
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    // Counts the characters after the last one that is not a pad: for 336 characters with the last
    // data at index 333, that is 2.
    EXPECT_EQ(text.size() - 1 - text.find_last_not_of('='), pads) << n;
    // The text must stay on one line at this length, where MIME encoders would break it.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    znq_shared_array<unsigned char> bytes;
    ASSERT_TRUE(DecodeBase64(CZNQString(CZNQStringA(text)), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), all.substr(0, n));
  }
}

TEST(Base64, MalformedTextsAreRefusedNotPaddedWithZeros) {
  // Stray bits are those the last character holds beyond the final whole byte. In "Zg==" the g is
  // 100000 and its low four bits are zero; in "Zh==" the h is 100001, so one is set.
  const char* bad[] = {
      "Zg",         // missing padding
      "Zg=",        // short padding
      "Zm9v!",      // outside the alphabet
      "Zm9v Yg==",  // blank inside
      "Zm9vYg==\n",
      "Zg==Zg==",  // padding before the end
      "Z===",      // three pads
      "=Zg=",
      "Zh==",   // stray bits after the last byte
      "Zm9=",   // stray bits after the last two bytes
      "Zm9vY",  // five characters
      "Zm-v",   // the URL alphabet is another encoding
  };
  for (const char* text : bad) {
    // Old content must be gone after a refusal as well, so a caller cannot take it for decoded
    // data.
    znq_shared_array<unsigned char> bytes{9, 9};
    EXPECT_FALSE(DecodeBase64(CZNQString(CZNQStringA(text)), bytes)) << text;
    EXPECT_TRUE(bytes.empty()) << text;
  }
  // Empty text is valid and decodes to no bytes, which sets it apart from the refused ones.
  znq_shared_array<unsigned char> bytes{9};
  EXPECT_TRUE(DecodeBase64(CZNQString(), bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(Base64, OutputDecodesWithTheSystemDecoder) {
  if (std::system("command -v base64 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no base64 program";
  model_test::TempDir dir;
  std::string payload;
  // 37 is odd, so the low byte runs through all 256 values before it repeats.
  for (int i = 0; i < 1000; ++i) payload += static_cast<char>((i * 37 + 11) & 0xff);
  // The literal is split after \xb0 because a hex escape takes in each hex digit that follows, and
  // C is one.
  payload +=
      "{\"d\":{\"20\":2},\"s\":\"SI\",\"u\":{\"20\":\"\xc2\xb0"
      "C\"},\"v\":1}";
  const auto encoded = dir.path() / "state.b64";
  const auto decoded = dir.path() / "state.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(encoded, std::ios::binary) << Encode(payload);
  const std::string command = "base64 -d '" + encoded.string() + "' > '" + decoded.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(decoded, std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, payload);
}
