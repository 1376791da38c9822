// The encrypted compact-thermal-model reader: the provider's key derivation sample, agreement
// with the openssl program, the pass-phrase setting, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/services/product_settings.h"
#include "panels/rom/tests/test_folder.h"
#include "panels/rom/xctm_reader.h"
#include "platform/base/text.h"

using namespace rom_panels;

namespace {

// Each byte becomes two lowercase digits, high half first: 0xE6 gives 14 and 6, so "e6". The
// unsigned loop variable keeps bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Gives the key in the hex form that openssl's -K option takes. EXPECT is used since the ASSERT
// macros return without a value, which a function returning a string cannot do.
std::string KeyHex(const std::string& passphrase) {
  std::array<std::uint8_t, 16> digest{};
  std::string message;
  EXPECT_TRUE(XctmDigest(passphrase, digest, message)) << message;
  const auto key = XctmKeyOfDigest(digest);
  return Hex(std::string(key.begin(), key.end()));
}

// The shell gives 0 only when the program could be started and succeeded. Tests that need it skip
// otherwise.
bool HaveOpenssl() { return std::system("openssl version >/dev/null 2>&1") == 0; }

// Encrypts plain with the openssl program under the pass phrase's key, as base64 text.
void EncryptWithOpenssl(const romtest::TempFolder& t, const std::string& plain, const std::string& passphrase,
                        const std::filesystem::path& out) {
  romtest::WriteFile(t.path / "plain.xml", plain);
  // Both providers are named because RC4 lives in the legacy one, and naming a provider stops the
  // default one from loading by itself. The -a option writes base64 broken into lines, so the
  // reader also meets line breaks.
  const std::string cmd = "openssl enc -rc4 -provider legacy -provider default -K " + KeyHex(passphrase) + " -a -in '" +
                          (t.path / "plain.xml").string() + "' -out '" + out.string() + "'";
  // A failed ASSERT leaves only this helper; the calling test runs on and then fails at its own
  // read.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Starts with '<' and holds no control bytes but line feeds, so it passes IsXctmModelText. The
// comparisons cover its last line feed too.
const char* kModel =
    "<?xml version=\"1.0\"?>\n<Q5LarCTM><model><nodes><node name=\"A\"/><node name=\"B\"/></nodes>"
    "</model></Q5LarCTM>\n";

// Clears the pass phrase variable around each test, so neither the caller's environment nor an
// earlier test decides which phrase XctmPassphrase gives.
class XctmReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ::unsetenv(kXctmPassphraseVariable); }
  void TearDown() override { ::unsetenv(kXctmPassphraseVariable); }
};

}  // namespace

TEST_F(XctmReaderTest, KeyDerivationReproducesTheProvidersSample) {
  // The provider's published sample: the MD5 digest of "1134-kelp", a 40-bit key of its first
  // five bytes with eleven zero salt bytes, and the cipher text of the bytes 00..1f.
  std::array<std::uint8_t, 16> digest{};
  std::string message;
  ASSERT_TRUE(XctmDigest("1134-kelp", digest, message)) << message;
  EXPECT_EQ(Hex(std::string(digest.begin(), digest.end())), "7340e6e274b8ea399395aa29d638b52a");
  const auto key = XctmKeyOfDigest(digest);
  // Only the first five digest bytes, 7340e6e274, survive; the other eleven are zero but still
  // part of the 16-byte key.
  EXPECT_EQ(Hex(std::string(key.begin(), key.end())), "7340e6e2740000000000000000000000");
  std::string data;
  // The data begins with a NUL byte, so it is built byte by byte and not from a literal, which
  // would end there.
  for (int i = 0; i < 32; ++i) data.push_back(static_cast<char>(i));
  // RC4 XORs the data with a key stream, so the decrypting call also encrypts, and replaces data
  // in place.
  ASSERT_TRUE(XctmRc4(key, data, message)) << message;
  EXPECT_EQ(Hex(data), "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9");
}

TEST_F(XctmReaderTest, DecryptsWhatTheOpensslProgramEncryptsWithTheDefaultPassphrase) {
  if (!HaveOpenssl()) GTEST_SKIP() << "the openssl program is not installed";
  romtest::TempFolder t;
  EncryptWithOpenssl(t, kModel, kDefaultXctmPassphrase, t.path / "model.xCTM");
  // Made without a phrase, so the reader takes the one XctmPassphrase finds.
  CxCTMEncoder reader;
  std::string text, message;
  ASSERT_TRUE(reader.ReadAndDecrypt(platform::WidePath(t.path / "model.xCTM"), text, message)) << message;
  EXPECT_EQ(text, kModel);
  // And the openssl program decrypts what our cipher makes.
  std::string cipher = kModel;
  std::array<std::uint8_t, 16> digest{};
  ASSERT_TRUE(XctmDigest(kDefaultXctmPassphrase, digest, message));
  ASSERT_TRUE(XctmRc4(XctmKeyOfDigest(digest), cipher, message));
  romtest::WriteFile(t.path / "ours.bin", cipher);
  // No -a here: ours.bin holds the raw cipher bytes, not base64.
  const std::string cmd = "openssl enc -d -rc4 -provider legacy -provider default -K " +
                          KeyHex(kDefaultXctmPassphrase) + " -in '" + (t.path / "ours.bin").string() + "' -out '" +
                          (t.path / "back.xml").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(romtest::ReadFile(t.path / "back.xml"), kModel);
}

TEST_F(XctmReaderTest, ThePassphraseIsASettingOfTheEnvironmentOrTheRegistry) {
  // The sources are added from weakest to strongest (default, stored text, environment) and then
  // taken away again, to show that each one overrides those before it.
  EXPECT_EQ(XctmPassphrase(), kDefaultXctmPassphrase);
  ASSERT_TRUE(services::WriteProductString(kXctmPassphraseValue, L"ROM", L"Stored phrase"));
  EXPECT_EQ(XctmPassphrase(), "Stored phrase");
  ::setenv(kXctmPassphraseVariable, "From the environment", 1);
  EXPECT_EQ(XctmPassphrase(), "From the environment");
  ::unsetenv(kXctmPassphraseVariable);
  // An empty stored text counts as no setting. It also leaves the default in force for the read
  // that must fail below.
  ASSERT_TRUE(services::WriteProductString(kXctmPassphraseValue, L"ROM", L""));
  EXPECT_EQ(XctmPassphrase(), kDefaultXctmPassphrase);
  if (!HaveOpenssl()) GTEST_SKIP() << "the openssl program is not installed";
  // A file made with another phrase opens once the setting holds that phrase, and the phrase
  // never reaches the product log.
  romtest::TempFolder t;
  EncryptWithOpenssl(t, kModel, "Other phrase 42", t.path / "other.xCTM");
  std::string text, message;
  // The default phrase is in force here, so the key is wrong for this file.
  EXPECT_FALSE(CxCTMEncoder().ReadAndDecrypt(platform::WidePath(t.path / "other.xCTM"), text, message));
  ::setenv(kXctmPassphraseVariable, "Other phrase 42", 1);
  ASSERT_TRUE(CxCTMEncoder().ReadAndDecrypt(platform::WidePath(t.path / "other.xCTM"), text, message)) << message;
  EXPECT_EQ(text, kModel);
  // The log is looked at only when the environment names one.
  if (const char* log = std::getenv("TARNWELL_LOG_FILE")) {
    EXPECT_EQ(romtest::ReadFile(log).find("Other phrase 42"), std::string::npos);
  }
}

TEST_F(XctmReaderTest, RefusesAWrongKeyATruncatedFileAndBadBase64) {
  if (!HaveOpenssl()) GTEST_SKIP() << "the openssl program is not installed";
  romtest::TempFolder t;
  EncryptWithOpenssl(t, kModel, kDefaultXctmPassphrase, t.path / "good.xCTM");
  const std::string good = romtest::ReadFile(t.path / "good.xCTM");
  // An empty passphrase means the setting in force. The truncated row relies on the model's
  // length: 106 bytes make 144 base64 characters, 147 with three line feeds. The cut at 147 / 2 -
  // 1 = 72 keeps one line feed and 71 characters, which is 17 whole groups and three characters
  // over. Changing kModel can move the cut onto a group's end.
  struct Case {
    const char* what;
    std::string content;
    std::string passphrase;
    const char* message;
  } cases[] = {
      {"wrong pass phrase", good, "LANTERN_HAYSTACKZ", "cannot be read"},
      {"truncated inside a base64 group", good.substr(0, good.size() / 2 - 1), "", "Decryption Error 2"},
      {"not base64", "@@@@ this is no base64 @@@@", "", "Decryption Error 2"},
      {"text outside ASCII", "\xC3\xA4\xC3\xB6", "", "Decryption Error 2"},
  };
  for (const auto& c : cases) {
    romtest::WriteFile(t.path / "case.xCTM", c.content);
    // The old content must be gone after a refusal, so that a caller cannot take it for the model.
    std::string text = "stale", message;
    EXPECT_FALSE(CxCTMEncoder(c.passphrase).ReadAndDecrypt(platform::WidePath(t.path / "case.xCTM"), text, message))
        << c.what;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    EXPECT_TRUE(text.empty()) << c.what;
  }
}

TEST_F(XctmReaderTest, ReadsNoFileBeyondTheSizeLimitAndReportsAMissingOne) {
  romtest::TempFolder t;
  // The comma expression creates the empty file first, since resize_file needs an existing one.
  // One byte over the limit is the smallest size refused.
  std::filesystem::resize_file((romtest::WriteFile(t.path / "huge.xCTM", ""), t.path / "huge.xCTM"),
                               kMaxXctmFileBytes + 1);
  std::string text, message;
  EXPECT_FALSE(CxCTMEncoder().ReadAndDecrypt(platform::WidePath(t.path / "huge.xCTM"), text, message));
  EXPECT_NE(message.find("larger than 64 MiB"), std::string::npos) << message;
  EXPECT_FALSE(CxCTMEncoder().ReadAndDecrypt(platform::WidePath(t.path / "missing.xCTM"), text, message));
  EXPECT_NE(message.find("Open file error"), std::string::npos) << message;
}

TEST_F(XctmReaderTest, ANulByteEndsTheText) {
  // The NUL needs its own string of length one; inside a literal it would end the text. The whole
  // is 106 + 1 + 5 = 112 bytes.
  std::string cipher = std::string(kModel) + std::string(1, '\0') + "after";
  std::array<std::uint8_t, 16> digest{};
  std::string message;
  ASSERT_TRUE(XctmDigest(kDefaultXctmPassphrase, digest, message));
  ASSERT_TRUE(XctmRc4(XctmKeyOfDigest(digest), cipher, message));
  // Base64 of the cipher text, through the decoder's own counterpart.
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::wstring base64;
  // Three bytes form 24 bits, read out as four 6-bit table indexes: 00 01 02 gives 0, 0, 4, 2, so
  // "AAEC". The 112 bytes leave one byte for the last group, which therefore ends in "==".
  for (std::size_t i = 0; i < cipher.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(cipher[i]) << 16;
    if (i + 1 < cipher.size()) v |= static_cast<unsigned char>(cipher[i + 1]) << 8;
    if (i + 2 < cipher.size()) v |= static_cast<unsigned char>(cipher[i + 2]);
    base64 += table[(v >> 18) & 63];
    base64 += table[(v >> 12) & 63];
    base64 += i + 1 < cipher.size() ? table[(v >> 6) & 63] : '=';
    base64 += i + 2 < cipher.size() ? table[v & 63] : '=';
  }
  std::string text;
  // Calls the decoder directly with base64 in one unbroken line, unlike the wrapped text openssl
  // writes.
  ASSERT_TRUE(CxCTMEncoder().DecryptText(base64.c_str(), static_cast<int>(base64.size()), text, message)) << message;
  EXPECT_EQ(text, kModel);
}

TEST_F(XctmReaderTest, AMissingFileAndAFolderAreCalledSo) {
  romtest::TempFolder t;
  // The folder carries the model's extension, so only the check of the file's kind can refuse it.
  std::filesystem::create_directories(t.path / "folder.xCTM");
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"missing.xCTM", " does not exist"}, {"folder.xCTM", " is a folder"}};
  for (const auto& c : cases) {
    std::string text, message;
    EXPECT_FALSE(CxCTMEncoder().ReadAndDecrypt(platform::WidePath(t.path / c.name), text, message));
    // Compares the whole message, so the path and the wording are both fixed here.
    EXPECT_EQ(message, "Open file error: " + (t.path / c.name).string() + c.says);
  }
}
