// User-interface texts of the response-surface code.
#include "study/rsm/rsm_strings.h"

#include "study/rsm/resource_library.h"
#include "study/rsm/resources/ui_texts.h"

// An empty library text counts as not found, and a null from RsmOwnText becomes an empty string.
std::wstring RsmString(int id) {
  std::wstring text = LoadResourceText(id);
  if (!text.empty()) return text;
  const wchar_t* own = RsmOwnText(id);
  return own ? std::wstring(own) : std::wstring();
}
