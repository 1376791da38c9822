// Strict base64: a damaged text is refused whole rather than decoded into extra bytes.
#include "study/model/base64.h"

#include <array>

namespace {

constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

}  // namespace

void Base64Encode(const znq_shared_array<unsigned char>& bytes, CZNQString& text) {
  std::wstring& out = text.str();
  out.clear();
  const std::size_t n = bytes.size();
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += L"==";
  } else if (n - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += L'=';
  }
}

bool DecodeBase64(const CZNQString& text, znq_shared_array<unsigned char>& bytes) {
  bytes.clear();
  const std::wstring& in = text.str();
  if (in.empty()) return true;
  if (in.size() % 4 != 0) return false;
  std::vector<unsigned char> out;
  out.reserve(in.size() / 4 * 3);
  for (std::size_t g = 0; g < in.size(); g += 4) {
    const bool last = g + 4 == in.size();
    std::array<int, 4> s{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const wchar_t c = in[g + k];
      if (c == L'=') {
        // Padding only in the last group, only in its last two places, and nothing after it.
        if (!last || k < 2) return false;
        ++padding;
        s[k] = 0;
        continue;
      }
      if (padding > 0) return false;
      s[k] = SextetOf(c);
      if (s[k] < 0) return false;
    }
    const unsigned v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    // The bits below the last encoded byte must be zero, or the text is not a canonical encoding.
    if (padding == 2 && (v & 0xFFFF) != 0) return false;
    if (padding == 1 && (v & 0xFF) != 0) return false;
    out.push_back(static_cast<unsigned char>(v >> 16));
    if (padding < 2) out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<unsigned char>(v & 0xFF));
  }
  bytes = znq_shared_array<unsigned char>(std::move(out));
  return true;
}
