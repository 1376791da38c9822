// The pieces of the tree dialogs' text form: escaped texts, lists, locale-free numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace znq_tree_dialogs::text_form {

/// "\" as "\\", line breaks as "\n" and "\r", "|" as "\p".
std::wstring Escape(const std::wstring& text);
/// False for an unknown escape or a trailing "\".
bool Unescape(const std::wstring& text, std::wstring& out);
/// Escaped elements joined with "|"; an empty list is the empty text, a list of one empty
/// element is "\e".
std::wstring JoinList(const std::vector<std::wstring>& items);
bool SplitList(const std::wstring& text, std::vector<std::wstring>& items);
/// The shortest text that reads back to the same double ("inf", "-inf" and "nan" included).
std::wstring FormatDouble(double value);
bool ParseDouble(const std::wstring& text, double& value);
bool ParseInteger(const std::wstring& text, long long& value);
/// Lines "id=value" into pairs; false for a line that is not of that form.
bool Split(const std::wstring& text, std::vector<std::pair<int, std::wstring>>& lines);

}  // namespace znq_tree_dialogs::text_form
