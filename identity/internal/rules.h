// Edition-dependent rules of the identity library, as pure functions of the edition alias and
// the alternate-documentation flag, so every edition can be checked from one build.
#pragma once

#include <string>

namespace pathora::internal {

/// Edition code answered by GetQJProductName for an alias.
int EditionCode(int alias, bool alternate_documentation);

/// Company folder name under the application-data folders.
const wchar_t* CompanyFolderName(int alias);

/// Key of the CAD host under SOFTWARE, filled into its registry root and add-in key.
const wchar_t* CadHostKey(int alias);

/// Whether local manuals fall back to the short help-book names.
bool UsesShortHelpBookNames(int alias);

/// Whether the programming-interface help is the HTML index (else the compiled help file).
bool UsesHtmlApiHelp(int alias);

/// "SOFTWARE\<host key>" and "SOFTWARE\<host key>\AddInsStartup".
std::wstring CadHostRegistryRoot(int alias);
std::wstring CadHostAddInsKey(int alias);

}  // namespace pathora::internal
