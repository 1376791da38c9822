#include "identity/internal/folders.h"

#include "identity/constants.h"
#include "identity/internal/paths.h"
#include "identity/internal/rules.h"

namespace pathora::internal {

std::wstring ProductAppDataFolder(platform::SpecialFolder kind, int alias) {
  const std::wstring special = platform::GetSpecialFolder(kind, true);
  const std::wstring folder = JoinPath(JoinPath(special, CompanyFolderName(alias)), build::kNameEx);
  platform::CreateFolderWithParents(folder);
  return AppendSeparator(folder);
}

std::wstring TemplateFolder(const std::wstring& configured,
                            const std::function<std::wstring()>& common_folder, const std::wstring& root) {
  if (!configured.empty() && platform::AnyFileMatches(JoinPath(configured, L"*.qjp")))
    return AppendSeparator(configured);
  const std::wstring common = common_folder();
  if (!common.empty() && platform::AnyFileMatches(JoinPath(common, L"template/*.qjp")))
    return JoinPath(common, L"template/");
  if (!root.empty() && platform::AnyFileMatches(JoinPath(root, L"template/*.qjp")))
    return JoinPath(root, L"template/");
  return JoinPath(common, L"template/");
}

std::wstring UserEngDbFolder(const std::wstring& configured,
                             const std::function<std::wstring()>& common_folder) {
  return AppendSeparator(configured.empty() ? common_folder() : configured);
}

}  // namespace pathora::internal
