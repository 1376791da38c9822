// The reader of encrypted compact thermal models (".xCTM"): the file is base64 text of the
// model's XML encrypted with RC4, keyed by the MD5 digest of a pass phrase as the base
// cryptographic provider derives a 40-bit exportable key (five digest bytes and eleven zero
// salt bytes). The cipher is OpenSSL's (RC4 lives in its legacy provider). This is obfuscation,
// not protection: the pass phrase is a setting every reader holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/znq/znq_string.h"

namespace rom_panels {

/// Files larger than this are refused before they are read.
inline constexpr std::uintmax_t kMaxXctmFileBytes = 64u << 20;
/// The pass phrase the existing files were made with, unless the setting says otherwise.
inline constexpr const char* kDefaultXctmPassphrase = "LANTERN_HAYSTACKS";
/// The environment variable and the product registry value (under "ROM") of the setting.
inline constexpr const char* kXctmPassphraseVariable = "TARNWELL_XCTM_PASSPHRASE";
inline constexpr const wchar_t* kXctmPassphraseValue = L"xCTMPassphrase";

/// The pass phrase in force: the environment variable, else the registry value, else the
/// default. Never written to any log.
std::string XctmPassphrase();

/// The 16-byte RC4 key of an MD5 digest: the first five bytes, then eleven zero bytes.
std::array<std::uint8_t, 16> XctmKeyOfDigest(const std::array<std::uint8_t, 16>& digest);
/// MD5 of the pass phrase's bytes; false with a message when the digest cannot be made.
bool XctmDigest(const std::string& passphrase, std::array<std::uint8_t, 16>& digest, std::string& message);
/// Whether decrypted bytes are model text: XML opening with "<", no control bytes but TAB, CR, LF.
bool IsXctmModelText(const std::string& text);
/// RC4 over data in place with the key; false with a message when the cipher is unavailable.
bool XctmRc4(const std::array<std::uint8_t, 16>& key, std::string& data, std::string& message);

}  // namespace rom_panels

class CxCTMEncoder {
 public:
  /// passphrase empty: the setting's (XctmPassphrase) at each decryption.
  explicit CxCTMEncoder(std::string passphrase = {}) : m_passphrase(std::move(passphrase)) {}
  virtual ~CxCTMEncoder() = default;
  /// Asks for a file, reads and decrypts it: true with an empty text on cancel, true with the
  /// model text, false with the reason in text. folder: where to start; receives the chosen
  /// file's folder.
  bool OpenFile(const CZNQString& filter, const CZNQString& title, CZNQString& folder, CZNQString& text);
  /// Reads one file (at most kMaxXctmFileBytes) and decrypts it.
  bool ReadAndDecrypt(const std::wstring& path, std::string& text, std::string& message);
  /// Decodes the base64 text, decrypts it and checks that the result is model text (a wrong
  /// pass phrase gives bytes that are not): the text up to its first NUL byte.
  bool DecryptText(const wchar_t* base64, int length, std::string& text, std::string& message);

  CZNQString m_path;

 private:
  std::string m_passphrase;
};
