// The setup program's texts by resource number, and the application title that captions its
// message boxes.
#pragma once

#include <string>

namespace remsetta {

inline constexpr int kTitleString = 0xE000;

/// The text of a resource number; empty for an unknown one.
std::wstring load_string(int id);
/// The text of id with its one placeholder ("%d" or "%s") replaced by value, as data.
std::wstring format_string(int id, const std::wstring& value);

}  // namespace remsetta
