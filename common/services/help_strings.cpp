/*
 * Finds the user guide, opens help topics in it and loads UI strings with the product's name
 * filled in. Three replaceable hooks (help system, host version query, string source) live in
 * function-local statics behind one mutex; each setter swaps its hook and returns the previous
 * one. Readers copy a hook under the lock and call the copy after releasing it, so a hook may call
 * back into these functions without deadlock. HelpTopic::Show asks GetUserGuidePath, which lets
 * UseWebHelp choose between the online and the local manual.
 */
#include "common/services/help_strings.h"

#include <mutex>

#include "common/services/module_loader.h"
#include "common/services/product_identity.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "platform/winapi/module.h"

namespace services {
namespace {

std::mutex& HelpMutex() {
  static std::mutex mu;
  return mu;
}
HelpSystem& Help() {
  static HelpSystem system;
  return system;
}
CadHostVersionQuery& HostVersion() {
  static CadHostVersionQuery query;
  return query;
}
UIStringSource& UiStrings() {
  static UIStringSource source;
  return source;
}

// Every occurrence of what by with; answers how many were replaced.
int ReplaceAllIn(std::wstring& text, const std::wstring& what, const std::wstring& with) {
  int n = 0;
  // The search resumes behind the inserted text, so a replacement that contains the placeholder is
  // not replaced again. The text searched for must not be empty, as that would match at every
  // position.
  for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
    ++n;
  }
  return n;
}

// The UI library where the identity library places it (the language folder), else from the
// product's trusted library folders (the program's own folder first): the build and the programs
// keep every resource library beside their modules, and a harness without the identity library
// still has its texts. Not finding it is no failure to report: the texts are then empty.
HMODULE OpenUILibrary() {
  constexpr const wchar_t* kName = L"ZNQ_UI_res.dll";
  const std::wstring placed = GetPlatformModulePath(kName);
  if (!placed.empty())
    if (HMODULE library = LoadLibraryW(placed.c_str())) return library;
  for (const std::wstring& folder : BuildLibrarySearchPath())
    if (IsTrustedLibraryFolder(folder))
      if (HMODULE library = LoadLibraryFromPath(JoinPath(folder, kName))) return library;
  return nullptr;
}

using ResourceTextFn = const wchar_t* (*)(int);

// A string of the platform's UI library, found once.
std::wstring DefaultUIString(unsigned id) {
  // The search runs once per process and its result is kept, a null one included: a library that
  // appears later is not picked up. The handle is never freed.
  static HMODULE library = OpenUILibrary();
  return LoadLibraryUIString(library, id);
}

}  // namespace

std::wstring LoadLibraryUIString(HMODULE library, unsigned id) {
  if (!library) return {};
  wchar_t buf[1024];
  // LoadStringW cuts longer texts to 1023 characters and returns the length without the
  // terminator. It answers 0 for a missing string, which leads on to the exported function.
  if (const int n = LoadStringW(library, id, buf, 1024); n > 0) return std::wstring(buf, static_cast<std::size_t>(n));
  const auto text = reinterpret_cast<ResourceTextFn>(GetProcAddress(library, "tarnwell_resource_text"));
  const wchar_t* own = text ? text(static_cast<int>(id)) : nullptr;
  return own ? std::wstring(own) : std::wstring();
}

void HelpTopic::Show() const {
  HelpSystem system;
  {
    std::lock_guard lock(HelpMutex());
    system = Help();
  }
  const std::wstring path = GetUserGuidePath();
  if (system.setHelpPath)
    system.setHelpPath(path);
  else
    platform::WriteProductLog(platform::kLogProgress, L"help path " + path);
  // Each member is tested by itself, so a help system may supply one and leave the other to the
  // log. A null name becomes an empty topic, because a std::string cannot be built from null.
  if (system.showHelpPage)
    system.showHelpPage(name ? name : "");
  else
    platform::WriteProductLog(platform::kLogProgress, std::string("help topic ") + (name ? name : ""));
}

HelpSystem SetHelpSystem(HelpSystem system) {
  std::lock_guard lock(HelpMutex());
  std::swap(Help(), system);
  return system;
}

CadHostVersionQuery SetCadHostVersionQuery(CadHostVersionQuery query) {
  std::lock_guard lock(HelpMutex());
  std::swap(HostVersion(), query);
  return query;
}

bool UseWebHelp() {
  CadHostVersionQuery query;
  {
    std::lock_guard lock(HelpMutex());
    query = HostVersion();
  }
  int a = 0, b = 0, c = 0;
  // Without a query, or when it reports no host, there is no release year to build the key from,
  // and web help is the answer.
  if (!query || !query(a, b, c)) return true;
  // The year comes from the second number: 33 gives 2025.
  const std::wstring key =
      L"SOFTWARE\\KADMILL\\KADMILL " + std::to_wstring(b + 1992) + L"\\User Interface\\Settings\\WebHelp\\";
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return true;
  DWORD value = 0, size = sizeof value;
  // Reads at most four bytes; a longer value fails with ERROR_MORE_DATA and so counts as web help.
  const LSTATUS r =
      RegQueryValueExW(h, L"Use Web Help", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
  // Closed before the result is examined, so both returns below leave no open key.
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return true;
  return value != 0;
}

std::wstring GetUserGuidePath() {
  return UseWebHelp() ? GetOnlineManualPath(L"UserGuide_HTML") : GetLocalManualPath(L"UserGuide_HTML");
}

void ReplaceProductNamePlaceholders(std::wstring& text, const std::wstring& withYear,
                                    const std::wstring& shortName, const std::wstring& branded) {
  if (ReplaceAllIn(text, L"__PRODUCT_NAME__", withYear) > 0) return;
  if (ReplaceAllIn(text, L"__PRODUCT_NAME_SHORT__", shortName) > 0) return;
  ReplaceAllIn(text, L"__PRODUCT_NAME_BRANDED__", branded);
}

void ReplaceProductNamePlaceholders(std::wstring& text) {
  // The prefix is common to all three placeholders, so a text without any skips the lookups of the
  // product names.
  if (text.find(L"__PRODUCT_NAME") == std::wstring::npos) return;
  ReplaceProductNamePlaceholders(text, ProductNameWithYear(), ProductName(), ProductNameBranded());
}

UIStringSource SetUIStringSource(UIStringSource source) {
  std::lock_guard lock(HelpMutex());
  std::swap(UiStrings(), source);
  return source;
}

std::wstring LoadUIString(unsigned id) {
  UIStringSource source;
  {
    std::lock_guard lock(HelpMutex());
    source = UiStrings();
  }
  // An installed source answers alone: if it returns an empty text, the default library is not
  // tried.
  std::wstring text = source ? source(id) : DefaultUIString(id);
  ReplaceProductNamePlaceholders(text);
  return text;
}

}  // namespace services
