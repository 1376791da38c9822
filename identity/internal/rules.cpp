#include "identity/internal/rules.h"

namespace pathora::internal {

int EditionCode(int alias, bool alternate_documentation) {
  // Order matters: 1300-1399 is tested before the wider ranges around it.
  if (alias >= 1000 && alias <= 1099) return 0;
  if (alias >= 1300 && alias <= 1399) return 4;
  if (alias >= 1100 && alias <= 1199) return 1;
  if (alias < 2000) return 0;
  if (alias <= 2999) return 2;
  if (alias <= 3999) return 3;
  if (alias <= 4099) return alternate_documentation ? 10 : 7;
  if (alias <= 4999) return 11;
  if (alias <= 5999) return 8;
  return 0;
}

const wchar_t* CompanyFolderName(int alias) { return alias < 1100 ? L"PELTAR Applications" : L"VELTRA"; }

const wchar_t* CadHostKey(int alias) { return alias < 1100 ? L"KADMILL" : L"TEQA\\OXU.Lab.2506"; }

bool UsesShortHelpBookNames(int alias) { return alias >= 1000 && alias <= 1099; }

bool UsesHtmlApiHelp(int alias) { return alias >= 1100; }

std::wstring CadHostRegistryRoot(int alias) { return std::wstring(L"SOFTWARE\\") + CadHostKey(alias); }

std::wstring CadHostAddInsKey(int alias) { return CadHostRegistryRoot(alias) + L"\\AddInsStartup"; }

}  // namespace pathora::internal
