/*
 * Works out where the product keeps its data, templates and user database, and creates the
 * application data folder as part of naming it. The template and database rules take the
 * configured folder as text and the common folder as a function, so that the common folder is
 * asked for, and so created, only when the setting does not decide the matter. Template folders
 * are chosen by looking for project files inside them.
 */
#include "identity/internal/folders.h"

#include <fnmatch.h>

#include <filesystem>
#include <system_error>

#include "identity/constants.h"
#include "identity/internal/paths.h"
#include "identity/internal/rules.h"
#include "platform/base/text.h"

namespace pathora::internal {

namespace {

// True when the folder, taken literally (either separator), holds an entry whose name matches the
// file-name pattern. The folder comes from settings and the environment: wildcards in it must not
// make the search walk other folders.
bool AnyFileMatches(const std::wstring& folder, const char* name_pattern) {
  // A NUL inside the name would end the path early when it reaches the system, and a different
  // folder would be searched.
  if (folder.empty() || folder.find(L'\0') != std::wstring::npos) return false;
  std::string literal = platform::ToUtf8(folder);
  for (char& c : literal)
    if (c == '\\') c = '/';
  // With error codes instead of exceptions, a missing or unreadable folder simply counts as
  // holding no match, and an error midway ends the search.
  std::error_code ec;
  std::filesystem::directory_iterator it(literal, ec);
  if (ec) return false;
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // With no flags the match is case-sensitive: "a.qjp" fits "*.qjp" but "A.QJP" does not.
    if (::fnmatch(name_pattern, it->path().filename().c_str(), 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::wstring GetProductAppDataFolder(platform::SpecialFolder kind, int alias) {
  const std::wstring special = platform::GetSpecialFolder(kind, true);
  const std::wstring folder = JoinPath(JoinPath(special, CompanyFolderName(alias)), build::kNameEx);
  platform::CreateFolderWithParents(folder);
  return AppendBackslash(folder);
}

std::wstring TemplateFolder(const std::wstring& configured,
                            const std::function<std::wstring()>& common_folder, const std::wstring& root) {
  constexpr const char* kProjectFiles = "*.qjp";
  if (AnyFileMatches(configured, kProjectFiles)) return AppendBackslash(configured);
  const std::wstring common = common_folder();
  if (!common.empty() && AnyFileMatches(JoinPath(common, L"template"), kProjectFiles))
    return JoinPath(common, L"template/");
  if (!root.empty() && AnyFileMatches(JoinPath(root, L"template"), kProjectFiles))
    return JoinPath(root, L"template/");
  // Nothing matched anywhere, so this folder is only a default: it may be empty or absent, and it
  // is not created here.
  return JoinPath(common, L"template/");
}

std::wstring UserEngDbFolder(const std::wstring& configured,
                             const std::function<std::wstring()>& common_folder) {
  return AppendBackslash(configured.empty() ? common_folder() : configured);
}

}  // namespace pathora::internal
