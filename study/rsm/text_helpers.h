// Small text helpers of the response-surface code: wide text <-> UTF-8, base64 of byte strings,
// the cleaning of names for file names and C identifiers, the characterisation's model file names
// and the category of a kind mask. They hold no state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/znq/znq_string.h"

/// UTF-8 of wide text (one code point per wchar_t). A surrogate or a value beyond U+10FFFF raises
/// std::range_error "bad conversion".
std::string UTF8Encode(const wchar_t* text);
std::string UTF8Encode(const std::wstring& text);
std::string UTF8Encode(const CZNQString& text);

/// Wide text of UTF-8 bytes; bytes that are not valid UTF-8 (overlong forms, surrogates, stray
/// continuation bytes, truncated sequences) raise std::range_error "bad conversion".
std::wstring UTF8Decode(const char* text);
std::wstring UTF8Decode(const std::string& text);

/// The same characters as a standard wide string.
std::wstring ToStdWString(const CZNQString& text);

/// Base64 (standard alphabet, "=" padding) of a byte string; empty for an empty input.
std::string Base64Encode(const std::string& bytes);

/// The bytes of a base64 text. The padding may be left out; anything else that is not
/// well-formed base64 (a character outside the alphabet, "=" inside the text, more than two
/// "=", a lone final character, stray bits) raises std::invalid_argument.
std::string Base64Decode(const std::string& text);

/// Removes ( ) [ ] < > % / * - + ! ^ & | ? = " and backslash, then turns every blank into "_".
std::wstring SanitizeName(const wchar_t* name);
std::wstring SanitizeName(const std::wstring& name);

/// "Delta_Total_Enthalpy_" + SanitizeName(arm name) + "_rsmresults.dat".
std::wstring MakeDeltaEnthalpyRsmFileName(const std::wstring& armName);
/// "Net_Heat_Flow_rsmresults.dat".
std::wstring MakeNetHeatFlowRsmFileName();

/// 1 for any of 0x01 0x04 0x20 0x40; else 2 for 0x08; else 3 for 0x02 or 0x80; else 0.
int FeatureCategory(std::uint8_t mask);
