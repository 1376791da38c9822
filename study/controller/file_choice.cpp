#include "study/controller/file_choice.h"

#include <vector>

#include "platform/winapi/modal.h"

std::optional<std::wstring> ChooseFile(const FileChoice& choice) {
  // The filter text separates its pairs by '|'; the chooser takes them NUL-separated.
  std::wstring filter = choice.filter;
  for (auto& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  std::vector<wchar_t> buffer(4096, L'\0');
  const std::wstring initial = choice.defaultPath.substr(0, buffer.size() - 1);
  std::copy(initial.begin(), initial.end(), buffer.begin());
  std::wstring extension = choice.defaultExtension;
  if (extension.rfind(L"*.", 0) == 0) extension = extension.substr(2);
  OPENFILENAMEW ofn;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrDefExt = extension.c_str();
  ofn.Flags = OFN_HIDEREADONLY | (choice.promptOverwrite ? OFN_OVERWRITEPROMPT : 0);
  const BOOL ok = choice.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok || buffer[0] == L'\0') return std::nullopt;
  return std::wstring(buffer.data());
}
