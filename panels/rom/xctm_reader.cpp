/*
 * Turns an encrypted model file into XML text: the file is checked and read, its bytes are
 * widened, decoded from base64, decrypted with RC4 and cut at the first NUL. The key comes from
 * the MD5 digest of a pass phrase, either the object's own or the one in the settings. RC4 itself
 * cannot report a wrong key, so the result must look like XML before it is handed out. The digest
 * and cipher steps share one OpenSSL context, made at first use.
 */
#include "panels/rom/xctm_reader.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "common/services/product_settings.h"
#include "platform/base/text.h"
#include "platform/winapi/modal.h"

namespace rom_panels {

namespace {

// A library context of our own with the legacy provider (RC4) and the default one (MD5): loading
// a provider into the process-wide context would stop the default one from loading itself for
// everyone else.
struct CryptoContext {
  OSSL_LIB_CTX* ctx = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* base = nullptr;
  // A provider that fails to load stays null and is not reported here; the later fetch of its
  // algorithm fails instead, and XctmDigest or XctmRc4 gives the message.
  CryptoContext() {
    ctx = OSSL_LIB_CTX_new();
    if (!ctx) return;
    legacy = OSSL_PROVIDER_load(ctx, "legacy");
    base = OSSL_PROVIDER_load(ctx, "default");
  }
  // The providers belong to the context, so they are unloaded before it is freed.
  ~CryptoContext() {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (base) OSSL_PROVIDER_unload(base);
    if (ctx) OSSL_LIB_CTX_free(ctx);
  }
};

// Built on the first call, once even when threads race for it, and kept until the program ends.
CryptoContext& Crypto() {
  static CryptoContext context;
  return context;
}

}  // namespace

bool IsXctmModelText(const std::string& text) {
  // The model is XML: it opens with '<' after optional white space (or a UTF-8 byte-order mark)
  // and holds no control bytes but TAB, CR and LF. Bytes decrypted with the wrong key fail this.
  std::size_t i = 0;
  // On a text shorter than three bytes compare sees only what is there and finds no match.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // Empty text and text of white space alone are refused here.
  if (i >= text.size() || text[i] != '<') return false;
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
    // byte without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\r' && u != '\n') return false;
  }
  return true;
}


// The first source that yields a phrase wins: a non-empty environment variable, the stored product
// setting, the default. Nothing is cached, so a changed setting counts from the next call.
std::string XctmPassphrase() {
  if (const char* env = std::getenv(kXctmPassphraseVariable); env && *env) return env;
  CZNQString stored;
  if (services::ReadProductText(kXctmPassphraseValue, L"ROM", stored)) return platform::ToUtf8(stored.str());
  return kDefaultXctmPassphrase;
}

// Keeps five digest bytes and leaves eleven zeros. The zeros matter: RC4's key set-up runs over
// all 16 bytes, and a key of five bytes would give a different stream.
std::array<std::uint8_t, 16> XctmKeyOfDigest(const std::array<std::uint8_t, 16>& digest) {
  std::array<std::uint8_t, 16> key{};
  for (int i = 0; i < 5; ++i) key[static_cast<std::size_t>(i)] = digest[static_cast<std::size_t>(i)];
  return key;
}

bool XctmDigest(const std::string& passphrase, std::array<std::uint8_t, 16>& digest, std::string& message) {
  std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(Crypto().ctx, "MD5", nullptr), &EVP_MD_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!md || !hash || EVP_DigestInit_ex(hash.get(), md.get(), nullptr) != 1) {
    message = "Decryption Error: Could not create empty hash object";
    return false;
  }
  unsigned length = 0;
  // The phrase is hashed as its bytes without a terminator. The length check makes sure that the
  // whole 16-byte array was filled.
  if (EVP_DigestUpdate(hash.get(), passphrase.data(), passphrase.size()) != 1 ||
      EVP_DigestFinal_ex(hash.get(), digest.data(), &length) != 1 || length != digest.size()) {
    message = "Decryption Error: Could not add data to the hash";
    return false;
  }
  return true;
}

// Works in place and in both directions, since RC4 is its own inverse. On failure data keeps its
// old content, because the output goes to a separate string first.
bool XctmRc4(const std::array<std::uint8_t, 16>& key, std::string& data, std::string& message) {
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> rc4(EVP_CIPHER_fetch(Crypto().ctx, "RC4", nullptr),
                                                              &EVP_CIPHER_free);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!rc4 || !cipher || EVP_DecryptInit_ex2(cipher.get(), rc4.get(), key.data(), nullptr, nullptr) != 1) {
    message = "Decryption Error: Could not derive the key";
    return false;
  }
  // Comes after the key set-up, so a missing cipher is reported for empty data too.
  if (data.empty()) return true;
  // A stream cipher adds no padding, so the output needs just the input's size.
  std::string out(data.size(), '\0');
  int written = 0, last = 0;
  if (EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
    message = "Decryption Error: the data could not be decrypted";
    return false;
  }
  out.resize(static_cast<std::size_t>(written + last));
  data.swap(out);
  return true;
}

}  // namespace rom_panels

bool CxCTMEncoder::DecryptText(const wchar_t* base64, int length, std::string& text, std::string& message) {
  // Cleared before any check, so each refusal below leaves the text empty.
  text.clear();
  if (!base64 || length < 0) {
    message = "Decryption Error 1";
    return false;
  }
  std::string encoded;
  encoded.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const wchar_t c = base64[i];
    // Tested before narrowing: 0x141 cut to a byte would be 0x41, a valid 'A'.
    if (c > 0x7F) {
      message = "Decryption Error 2";
      return false;
    }
    encoded.push_back(static_cast<char>(c));
  }
  // Four characters give at most three bytes, and the extra three cover a partial group: 10
  // characters reserve 2 * 3 + 3 = 9.
  std::string data(encoded.size() / 4 * 3 + 3, '\0');
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> decoder(EVP_ENCODE_CTX_new(), &EVP_ENCODE_CTX_free);
  if (!decoder) {
    message = "Decryption Error 1";
    return false;
  }
  EVP_DecodeInit(decoder.get());
  int written = 0, last = 0;
  // The update returns 0 at the end of the data and 1 when more may follow, so only a negative
  // value is an error. The final call fails when characters of an unfinished group are left over.
  // Line breaks are skipped by the decoder.
  if (EVP_DecodeUpdate(decoder.get(), reinterpret_cast<unsigned char*>(data.data()), &written,
                       reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size())) < 0 ||
      EVP_DecodeFinal(decoder.get(), reinterpret_cast<unsigned char*>(data.data()) + written, &last) != 1) {
    message = "Decryption Error 2";
    return false;
  }
  data.resize(static_cast<std::size_t>(written + last));
  std::array<std::uint8_t, 16> digest{};
  if (!rom_panels::XctmDigest(m_passphrase.empty() ? rom_panels::XctmPassphrase() : m_passphrase, digest, message))
    return false;
  if (!rom_panels::XctmRc4(rom_panels::XctmKeyOfDigest(digest), data, message)) return false;
  // Must come before the XML check, which would refuse the NUL as a control byte.
  if (const auto nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
  if (!rom_panels::IsXctmModelText(data)) {
    message = "Decryption Error: the file cannot be read with the pass phrase in force";
    return false;
  }
  text = std::move(data);
  return true;
}

bool CxCTMEncoder::ReadAndDecrypt(const std::wstring& path, std::string& text, std::string& message) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(platform::PathFromWide(path));
  // The error_code forms keep file system errors from throwing; they end as messages.
  const auto status = fs::status(file, ec);
  if (!fs::exists(status)) {
    message = "Open file error: " + file.string() + " does not exist";
    return false;
  }
  if (fs::is_directory(status)) {
    message = "Open file error: " + file.string() + " is a folder";
    return false;
  }
  // On an error the size is meaningless, so ec is checked before it is compared.
  const auto size = fs::file_size(file, ec);
  if (ec) {
    message = "Open file error: cannot read " + file.string() + ": " + ec.message();
    return false;
  }
  // Checked before the buffer is allocated. The limit also keeps the casts of lengths to int in
  // range. The shift by 20 turns bytes into MiB for the message.
  if (size > rom_panels::kMaxXctmFileBytes) {
    message = "Open file error: the file is larger than " + std::to_string(rom_panels::kMaxXctmFileBytes >> 20) +
              " MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string raw(static_cast<std::size_t>(size), '\0');
  // A short read counts as a failure, for example when the file shrank after its size was taken.
  if (!in || !in.read(raw.data(), static_cast<std::streamsize>(raw.size()))) {
    message = "Open file error: cannot read " + file.string();
    return false;
  }
  std::wstring wide(raw.begin(), raw.end());
  // The constructor above sign-extends where char is signed, making 0xC3 into -61, which would
  // pass DecryptText's test for values above 0x7F. This loop stores 195 instead, which is refused.
  for (std::size_t i = 0; i < raw.size(); ++i) wide[i] = static_cast<unsigned char>(raw[i]);
  return DecryptText(wide.c_str(), static_cast<int>(wide.size()), text, message);
}

// Returns true with empty text when no file was chosen. A model that was read is never empty, as
// it holds at least a '<', so callers can tell the two apart. On false, text holds the message.
bool CxCTMEncoder::OpenFile(const CZNQString& filter, const CZNQString& title, CZNQString& folder, CZNQString& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::wstring start = folder.str();
  // An unusable start folder falls back to Documents under HOME, then HOME itself, or "/" when
  // HOME is unset or empty.
  if (start.empty() || !fs::is_directory(platform::PathFromWide(start), ec)) {
    const char* home = std::getenv("HOME");
    const fs::path documents = fs::path(home && *home ? home : "/") / "Documents";
    start = platform::WidePath(fs::is_directory(documents, ec) ? documents : fs::path(home && *home ? home : "/"));
  }
  // The filter's pairs are separated by "|"; the dialog takes NUL-separated pairs.
  std::wstring pairs = filter.str();
  for (auto& c : pairs)
    if (c == L'|') c = L'\0';
  // Together with the terminator of c_str this gives the double NUL that ends the list: "A|B"
  // becomes A, NUL, B, NUL, NUL.
  pairs.push_back(L'\0');
  std::wstring buffer(4096, L'\0');
  OPENFILENAMEW ofn;
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = start.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER;
  ofn.lpstrDefExt = L"*.xCTM";
  text.clear();
  // Folder and m_path keep their values on this way out.
  if (!GetOpenFileNameW(&ofn)) return true;
  const std::wstring path(buffer.c_str());
  if (path.empty()) {
    text = CZNQString(L"Open file error: Empty path");
    return false;
  }
  const auto slash = path.find_last_of(L"/\\");
  // Handed back for the next call's start: "/data/a.xCTM" gives "/data". It is set before the
  // read, so a file that is then refused changes it too.
  folder = CZNQString(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
  m_path = CZNQString(path);
  std::string plain, message;
  const bool ok = ReadAndDecrypt(path, plain, message);
  text = CZNQString(platform::FromUtf8(ok ? plain : message));
  return ok;
}
