#include "panels/results/user_params_panel/user_params_texts.h"

#include <cwchar>
#include <map>

#include "identity/pathora.h"

namespace user_params_panel {

std::wstring Text(int id) {
  static const std::map<int, const wchar_t*> texts{
      {184, L"Remove\nRemove the selected user parameters"},
      {291, L"Add\nAdd a user parameter"},
      {5044, L"Copy\nCopy the selected cells"},
      {5045, L"Copy all\nCopy the whole table"},
      {5050, L"Paste\nPaste rows from the clipboard"},
      {5091, L"Close\nClose without keeping the changes"},
      {5502, L"OK\nCheck the parameters and keep them"},
      {13082, L"Cancel"},
      {41324, L"No units"},
      {45222, L"Groups\nShow or hide the parameters of a group"},
      {47903, L"Row %d and row %d give the same name in one group."},
      {47907, L"The expression in row %d cannot be read."},
      {47908, L"The parameter in row %d has no name."},
      {47909, L"The parameter in row %d has no value."},
      {47910, L"The name \"%ls\" is already used in the project."},
      {61029, L"Go back and correct the units"},
      {61330, L"Inconsistent units"},
      {61331, L"Some units differ from their expressions."},
      {61332, L"Keep the parameters as they are"},
      {61333, L"Keep them and stop checking units"},
  };
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : found->second;
}

std::wstring Caption() { return PrjNameEx(); }

std::wstring FormatText(int id, int a, int b) {
  wchar_t buffer[512] = {};
  std::swprintf(buffer, 512, Text(id).c_str(), a, b);
  return buffer;
}

std::wstring FormatText(int id, const std::wstring& name) {
  wchar_t buffer[512] = {};
  std::swprintf(buffer, 512, Text(id).c_str(), name.c_str());
  return buffer;
}

}  // namespace user_params_panel
