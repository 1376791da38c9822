// The user-interface language and the paths built from it: language-dependent modules and
// files, pictures, the CAD host's resources, manuals, online manual addresses and the
// programming-interface help. Pure functions of the layout, language and edition.
#pragma once

#include <optional>
#include <string>

#include "identity/internal/paths.h"

namespace pathora::internal {

/// The language for a stored LangDir value: its last path component when a folder of that
/// name exists in the language folder, else "english".
std::wstring ReadLanguageFolder(const std::wstring& lang_dir, const std::wstring& language_folder);

/// The language this installation's product setting LangDir names, read now.
std::wstring ReadLanguageFolder();

std::wstring PlatformDependentModulePath(const InstallLayout& layout, const std::wstring& language,
                                         const std::wstring& name);
std::wstring PlatformIndependentModulePath(const InstallLayout& layout, const std::wstring& language,
                                           const std::wstring& name);
std::wstring ImagePath(const InstallLayout& layout, const std::wstring& language, const std::wstring& name);
std::wstring CadHostResourceFolder(const InstallLayout& layout, const std::wstring& language);
std::wstring ApiHelpPath(const InstallLayout& layout, const std::wstring& language, int alias);

/// A manual or help-book name with its book prefix replaced by the short book name
/// (UserGuide_HTML\index.htm gives UG_HTML\index.htm); other names unchanged.
std::wstring ShortHelpBookName(const std::wstring& name);

/// Local manual path; nullopt for a name shorter than 5 characters.
std::optional<std::wstring> ManualPath(const InstallLayout& layout, const std::wstring& language,
                                       const std::wstring& name, int alias, bool alternate_documentation);

/// The online help base address: TARNWELL_ONLINE_HELP_BASE when set, else the built-in one;
/// always ending with "/".
std::wstring OnlineHelpBase();

/// Online manual address: base, major version, language (lower case; english for a user guide
/// in a language the online guide lacks) and name.
std::wstring OnlineManualAddress(const std::wstring& base, const std::wstring& language,
                                 const std::wstring& name);

}  // namespace pathora::internal
