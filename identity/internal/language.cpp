/*
 * Picks the user-interface language and builds the paths and addresses that depend on it. The
 * stored setting is reduced to a folder name and accepted only if that folder exists; the path
 * rules then combine the language with the install layout, where a build tree and an installed
 * product keep the same files in different places. Most rules only join text, but the language
 * choice and the help-book fallback also look at the disk.
 */
#include "identity/internal/language.h"

#include <locale.h>
#include <wctype.h>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <utility>

#include "identity/constants.h"
#include "identity/internal/product_registry.h"
#include "identity/internal/rules.h"
#include "platform/base/text.h"
#include "platform/system/system.h"

namespace pathora::internal {

namespace {

constexpr const wchar_t* kDefaultLanguage = L"english";
// The trailing slash matters: the language or a subfolder is appended directly to this text.
constexpr const wchar_t* kSourceLanguages = L"/source/L_A_N_G/";

wchar_t Lower(wchar_t c) { return platform::ToLowerChar(c); }

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // Equal lengths are required first, which also keeps the index into b in range.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::wstring ReadLanguageFolder(const std::wstring& lang_dir, const std::wstring& language_folder) {
  std::wstring value = lang_dir;
  // Only one trailing separator is dropped. "lang\german\" becomes "lang\german" and then
  // "german", but with two at the end nothing follows the last separator and the default is used.
  if (!value.empty() && IsSeparator(value.back())) value.pop_back();
  const std::size_t cut = value.find_last_of(L"\\/");
  if (cut != std::wstring::npos) value = value.substr(cut + 1);
  // "." and ".." exist everywhere but name no language; they would lead paths out of the folder.
  if (value.empty() || value == L"." || value == L"..") return kDefaultLanguage;
  // Mode 0 asks only whether the path exists. An empty value had to be turned away before this,
  // since it would lead to the language folder itself.
  if (platform::WAccess(JoinPath(language_folder, value), 0) == 0) return value;
  return kDefaultLanguage;
}

std::wstring ReadLanguageFolder() {
  return ReadLanguageFolder(ReadProductRegistryString(L"LangDir"), DetectInstallLayout().language_folder);
}

std::wstring PlatformDependentModulePath(const InstallLayout& layout, const std::wstring& language,
                                         const std::wstring& name) {
  return JoinPath(JoinPath(layout.language_folder, language), name);
}

std::wstring PlatformIndependentModulePath(const InstallLayout& layout, const std::wstring& language,
                                           const std::wstring& name) {
  // An installed product keeps these files beside the language-dependent ones; only a build tree
  // has a separate place for them.
  if (!layout.build_tree) return PlatformDependentModulePath(layout, language, name);
  return JoinPath(JoinPath(layout.root, kSourceLanguages + language), name);
}

std::wstring ImagePath(const InstallLayout& layout, const std::wstring& language, const std::wstring& name) {
  if (!layout.build_tree) return PlatformDependentModulePath(layout, language, name);
  // In a build tree the pictures are shared by all languages, so the language is not used on this
  // path.
  return JoinPath(JoinPath(layout.root, std::wstring(kSourceLanguages) + L"pics/"), name);
}

std::wstring CadHostResourceFolder(const InstallLayout& layout, const std::wstring& language) {
  return JoinPath(JoinPath(layout.root, L"/Kadmill/lang"), language);
}

// The HTML help is English whatever the language. The .chm file follows the language in an
// installed product, but comes from the English documents in a build tree.
std::wstring ApiHelpPath(const InstallLayout& layout, const std::wstring& language, int alias) {
  const std::wstring docs = std::wstring(kSourceLanguages) + L"english/Docs/";
  if (UsesHtmlApiHelp(alias)) {
    if (layout.build_tree) return JoinPath(layout.root, docs + L"apihelp/html/index.html");
    return JoinPath(layout.language_folder, L"english/apihelp/html/index.html");
  }
  if (layout.build_tree) return JoinPath(JoinPath(layout.root, docs), L"CQJAPI.chm");
  return JoinPath(JoinPath(layout.language_folder, language), L"CQJAPI.chm");
}

std::wstring ShortHelpBookName(const std::wstring& name) {
  static const std::array<std::pair<std::wstring, std::wstring>, 4> books = {{
      {L"TechnicalReference_HTML", L"TR_HTML"},
      {L"Tutorial_HTML", L"T_HTML"},
      {L"UserGuide_HTML", L"UG_HTML"},
      {L"Validations_HTML", L"V_HTML"},
  }};
  for (const auto& [book, short_name] : books) {
    // Case is ignored in the prefix and the rest is kept as given, so "tutorial_html\a.htm" gives
    // "T_HTML\a.htm". No book name begins with another, so the order of the table does not matter.
    if (book.size() <= name.size() &&
        EqualsIgnoringCase(std::wstring_view(name).substr(0, book.size()), book))
      return short_name + name.substr(book.size());
  }
  return name;
}

std::optional<std::wstring> ManualPath(const InstallLayout& layout, const std::wstring& language,
                                       const std::wstring& name, int alias, bool alternate_documentation) {
  // Guarantees four characters for the extension and at least one before it, so the subtraction
  // below cannot wrap around.
  if (name.size() < 5) return std::nullopt;
  const std::wstring folder = JoinPath(JoinPath(layout.manuals_base, language), layout.manuals_suffix);
  const std::wstring_view ext = std::wstring_view(name).substr(name.size() - 4);
  if (EqualsIgnoringCase(ext, L".pdf")) {
    // "Guide.PDF" becomes "GuideQW.pdf": the extension is rewritten in lower case along with the
    // suffix.
    if (alternate_documentation) return JoinPath(folder, name.substr(0, name.size() - 4) + L"QW.pdf");
    return JoinPath(folder, name);
  }
  std::wstring path = JoinPath(folder, name);
  // The long book name wins if it exists. The short one is a fallback that is not itself checked,
  // so the returned path may be missing.
  if (UsesShortHelpBookNames(alias) && platform::WAccess(path, 0) != 0)
    path = JoinPath(folder, ShortHelpBookName(name));
  return path;
}

std::wstring OnlineHelpBase() {
  std::wstring base = build::kDefaultOnlineHelpBase;
  // A variable that is set but empty counts as not set.
  if (const char* setting = std::getenv("TARNWELL_ONLINE_HELP_BASE"); setting && *setting)
    base = platform::FromUtf8(setting);
  if (base.back() != L'/') base += L'/';
  return base;
}

std::wstring OnlineManualAddress(const std::wstring& base, const std::wstring& language,
                                 const std::wstring& name) {
  std::wstring lang = language;
  for (wchar_t& c : lang) c = Lower(c);
  // The book name has 14 characters, so a shorter name cannot contain it. The search is
  // case-sensitive and accepts it anywhere in the name. For "German", "UserGuide_HTML/a.htm" gives
  // "2026/english/UserGuide_HTML/a.htm" after the base, while "Tutorial_HTML/a.htm" stays under
  // "2026/german/".
  if (name.size() >= 14 && name.find(L"UserGuide_HTML") != std::wstring::npos && lang != L"english" &&
      lang != L"japanese" && lang != L"korean")
    lang = L"english";
  return base + build::kMajor + L"/" + lang + L"/" + name;
}

}  // namespace pathora::internal
