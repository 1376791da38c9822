// The exported functions of Pathora and its ordinal table. Each export is a thin layer over
// the internal rules, called with this build's constants.
#include <algorithm>
#include <cstdarg>
#include <string>

#include "identity/build_id.h"
#include "identity/constants.h"
#include "identity/internal/folders.h"
#include "identity/internal/language.h"
#include "identity/internal/messages.h"
#include "identity/internal/paths.h"
#include "identity/internal/product_registry.h"
#include "identity/internal/rules.h"
#include "identity/pathora.h"
#include "platform/base/bstr.h"
#include "platform/base/message_box.h"

namespace {

using namespace pathora::internal;
namespace build = pathora::build;

// Copies the text into a new BSTR that the caller owns and releases with SysFreeString. The length
// is taken from c_str(), so the copy ends at the first NUL.
BSTR Bstr(const std::wstring& text) { return SysAllocString(text.c_str()); }

// A formatted static string: its own buffer, filled once and then unchanged for the process.
constexpr std::size_t kFormattedChars = 260;
// Cuts the text to 259 characters, because copy() writes no terminator and the last place is kept
// for it. A text of 300 characters fills places 0 to 258 and gets its NUL at 259; one of 10 gets
// it at 10. The callers run this from a static initializer, which is what makes it happen once.
const wchar_t* FillOnce(wchar_t (&buffer)[kFormattedChars], const std::wstring& text) {
  text.copy(buffer, kFormattedChars - 1);
  buffer[std::min(text.size(), kFormattedChars - 1)] = L'\0';
  return buffer;
}

const std::wstring& CommonProductFolder() {
  // GetProductAppDataFolder also creates the folder, so that happens on the first call only. Later
  // calls return the stored path without looking at the disk.
  static const std::wstring folder =
      GetProductAppDataFolder(platform::SpecialFolder::kCommonAppData, build::kAliasId);
  return folder;
}

// Returns a reference to a static string, so it stays valid after the call. The paths are built on
// first use and do not follow later changes to the user's folder.
const std::wstring& UserProductSubfolder(const wchar_t* name) {
  static const std::wstring user =
      GetProductAppDataFolder(platform::SpecialFolder::kUserAppData, build::kAliasId);
  static const std::wstring monitor_layouts = JoinPath(user, L"Monitor Layouts/");
  static const std::wstring external_cache = JoinPath(user, L"External DB Cache/");
  // Only the exact name "Monitor Layouts" is tested for; every other name gives the cache folder.
  // A third kept folder needs its own branch here, or its files would land in the cache.
  return std::wstring_view(name) == L"Monitor Layouts" ? monitor_layouts : external_cache;
}

// A folder the product keeps its files in: made again when someone removed it.
BSTR KeptFolder(const wchar_t* name) {
  const std::wstring& folder = UserProductSubfolder(name);
  // Runs on every call, outside the cached path lookup, because the stored path says nothing about
  // whether the folder still exists.
  platform::CreateFolderWithParents(folder);
  return Bstr(folder);
}

}  // namespace

extern "C" {

const wchar_t* PrjNameHAbout() { return build::kNameEx; }

// A null format shows nothing. The text is completely formatted and the argument list closed
// before the box is opened, so the box works on a string of its own.
void msg_printf(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatNarrowMessage(format, args);
  va_end(args);
  MessageBoxA(platform::GetActiveWindow(), text.c_str(), build::kNameExNarrow, MB_TOPMOST);
}

void wmsg_printf(const wchar_t* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::wstring text = FormatWideMessage(format, args);
  va_end(args);
  MessageBoxW(platform::GetActiveWindow(), text.c_str(), build::kNameEx, MB_TOPMOST);
}

const wchar_t* PrjName() { return build::kName; }

// Decided once per loaded copy; every language-dependent export asks here.
const wchar_t* GetCurrentLanguage() {
  // The static string owns the characters returned, so callers must not free them and may keep the
  // pointer. A language setting changed after the first call is not seen until the process starts
  // again.
  static const std::wstring language = ReadLanguageFolder();
  return language.c_str();
}

int GetQJProductName() { return EditionCode(build::kAliasId, build::AlternateDocumentation); }

const wchar_t* PrjNameEx() { return build::kNameEx; }

// The layout is asked for on each call, whereas the language is held after its first use. The same
// goes for the other exports that build paths from the layout.
BSTR GetQJDir_s() { return Bstr(DetectInstallLayout().root); }

BSTR GetQJBinDir_s() { return Bstr(DetectInstallLayout().bin); }

const wchar_t* SoftName() { return build::kSoftName; }

BSTR GetPath2PlatformDependentModule_s(const wchar_t* name) {
  // Must come before the call below: the rule takes a std::wstring, and building one from a null
  // pointer is undefined. The other exports that take a name test it for the same reason.
  if (!name) return nullptr;
  return Bstr(PlatformDependentModulePath(DetectInstallLayout(), GetCurrentLanguage(), name));
}

int PrjAliasID() { return build::kAliasId; }

const wchar_t* StandAloneSlvServiceName() { return build::kStandAloneSolverServiceName; }

const wchar_t* AppIDStandAloneSlv() { return L""; }

int PrjDate365() { return build::kDate365; }

const wchar_t* PrjSPVer() { return build::kServicePackVersion; }

const wchar_t* PrjMAJOR() { return build::kMajor; }

const wchar_t* PrjGSEPAR() { return build::kGeneralSeparator; }

const wchar_t* PrjADD() { return build::kAdd; }

const wchar_t* PrjMINOR() { return build::kMinor; }

const wchar_t* SCMBranchName() { return PATHORA_SCM_BRANCH_NAME; }

const wchar_t* QOV_reg_root() {
  static wchar_t text[kFormattedChars];
  // The initializer of this static runs once, and threads arriving meanwhile wait for it, so
  // nobody sees a half-written buffer. Callers get the same pointer each time and must not free
  // it.
  static const wchar_t* const answer = FillOnce(text, CadHostRegistryRoot(build::kAliasId));
  return answer;
}

const wchar_t* AddInsGuid() { return build::kAddInsGuid; }

const wchar_t* cu_QOV_addins() {
  // A buffer separate from the one in QOV_reg_root, so a caller can hold both answers at once.
  static wchar_t text[kFormattedChars];
  static const wchar_t* const answer = FillOnce(text, CadHostAddInsKey(build::kAliasId));
  return answer;
}

const wchar_t* AddInsDesc() { return build::kAddInsDesc; }

const wchar_t* AddIns_DESC() { return L"Description"; }

const wchar_t* AddIns_TITLE() { return L"Title"; }

const wchar_t* PrjSEPAR() { return build::kServicePackSeparator; }

int RegDeleteKeyNetComputers() { return DeleteNetComputers(); }

// Does not touch the language GetCurrentLanguage holds: once that has been asked for, this process
// goes on using the earlier answer.
void SetResDir(const wchar_t* value) { WriteLanguageSetting(value); }

BSTR GetTEQAPIHelpPath_s() {
  return Bstr(ApiHelpPath(DetectInstallLayout(), GetCurrentLanguage(), build::kAliasId));
}

BSTR GetQOVResDir_s() { return Bstr(CadHostResourceFolder(DetectInstallLayout(), GetCurrentLanguage())); }

BSTR GetPath2Image_s(const wchar_t* name) {
  if (!name) return nullptr;
  return Bstr(ImagePath(DetectInstallLayout(), GetCurrentLanguage(), name));
}

BSTR GetPath2PlatformIndependentModule_s(const wchar_t* name) {
  if (!name) return nullptr;
  return Bstr(PlatformIndependentModulePath(DetectInstallLayout(), GetCurrentLanguage(), name));
}

const wchar_t* AddInsTitle() { return build::kAddInsTitle; }

// Takes the path held by CommonProductFolder, so a folder removed while the process runs is not
// made again here, unlike those from KeptFolder.
BSTR GetPath2ChemicalTableFolder_s() { return Bstr(CommonProductFolder()); }

BSTR GetQJBinCommonDir_s() { return Bstr(DetectInstallLayout().common_bin); }

BSTR GetMonitorLayoutsDir_s() { return KeptFolder(L"Monitor Layouts"); }

BSTR GetCompanyName_s() { return SysAllocString(CompanyFolderName(build::kAliasId)); }

BSTR GetExternalChemBaseCacheDir_s() { return KeptFolder(L"External DB Cache"); }

const wchar_t* PrjNameSolverRegistry() { return build::kNameSolverRegistry; }

const wchar_t* PrjNameHAboutBranded() { return build::kNameEx; }

const wchar_t* PrjBrandedPrefix() { return L""; }

const wchar_t* PrjForCadSuffix() { return L""; }

const wchar_t* PrjForCadSuffixCadAware() { return L""; }

BSTR GetPath2Manual_s(const wchar_t* name) {
  if (!name) return nullptr;
  const auto path = ManualPath(DetectInstallLayout(), GetCurrentLanguage(), name, build::kAliasId,
                               build::AlternateDocumentation);
  // Null has two causes here: no name was given, or ManualPath refused one shorter than five
  // characters, such as "a.pd". A path that is returned may still name a file that does not exist.
  return path ? Bstr(*path) : nullptr;
}

int PrjDateYear() { return build::kDateYear; }

BSTR GetPath2OnlineManual_s(const wchar_t* name) {
  // A missing name has no address; answered like the other name-taking exports.
  if (!name) return nullptr;
  // The base address is read from the environment on each call, while the language is the one
  // fixed at first use.
  return Bstr(OnlineManualAddress(OnlineHelpBase(), GetCurrentLanguage(), name));
}

BSTR GetPathForUserEngDB_s() {
  // The common folder is passed as a function because asking for it creates it on disk. With a
  // configured folder the lambda is never run and nothing is created.
  return Bstr(UserEngDbFolder(ReadProductRegistryString(L"PathForUserEngDB"), [] {
    return GetProductAppDataFolder(platform::SpecialFolder::kCommonAppData, build::kAliasId);
  }));
}

BSTR GetPathForTemplate_s() {
  // TemplateFolder runs the lambda only if the configured folder holds no project file, so a
  // usable setting leaves the common folder untouched. The registry value and the layout are read
  // in either case.
  return Bstr(TemplateFolder(
      ReadProductRegistryString(L"PathForTemplate"),
      [] { return GetProductAppDataFolder(platform::SpecialFolder::kCommonAppData, build::kAliasId); },
      DetectInstallLayout().root));
}

// Gives the address of an export by its number, or null for a number not in the table. The void
// pointer carries no signature, so the caller must cast it back to the exact type of that function
// before calling; msg_printf and wmsg_printf, for example, are variadic.
void* Pathora_ordinal(int ordinal) {
  switch (ordinal) {
// Expands to one case label with its return. Two entries with the same number therefore fail to
// compile, while a number paired with the wrong function would not be noticed.
#define PATHORA_ORDINAL(n, fn) \
  case n:                      \
    return reinterpret_cast<void*>(&fn);
    // Callers know these functions by number alone, so an existing number must keep its function.
    // The gaps are part of the table: 7, 9 and 15, for instance, fall through to the default.
    PATHORA_ORDINAL(2, PrjNameHAbout)
    PATHORA_ORDINAL(3, msg_printf)
    PATHORA_ORDINAL(4, wmsg_printf)
    PATHORA_ORDINAL(5, PrjName)
    PATHORA_ORDINAL(6, GetCurrentLanguage)
    PATHORA_ORDINAL(8, GetQJProductName)
    PATHORA_ORDINAL(10, PrjNameEx)
    PATHORA_ORDINAL(11, GetQJDir_s)
    PATHORA_ORDINAL(12, GetQJBinDir_s)
    PATHORA_ORDINAL(13, SoftName)
    PATHORA_ORDINAL(14, GetPath2PlatformDependentModule_s)
    PATHORA_ORDINAL(16, PrjAliasID)
    PATHORA_ORDINAL(17, StandAloneSlvServiceName)
    PATHORA_ORDINAL(18, AppIDStandAloneSlv)
    PATHORA_ORDINAL(19, PrjDate365)
    PATHORA_ORDINAL(20, PrjSPVer)
    PATHORA_ORDINAL(21, PrjMAJOR)
    PATHORA_ORDINAL(22, PrjGSEPAR)
    PATHORA_ORDINAL(24, PrjADD)
    PATHORA_ORDINAL(25, PrjMINOR)
    PATHORA_ORDINAL(26, SCMBranchName)
    PATHORA_ORDINAL(27, QOV_reg_root)
    PATHORA_ORDINAL(28, AddInsGuid)
    PATHORA_ORDINAL(29, cu_QOV_addins)
    PATHORA_ORDINAL(30, AddInsDesc)
    PATHORA_ORDINAL(31, AddIns_DESC)
    PATHORA_ORDINAL(35, AddIns_TITLE)
    PATHORA_ORDINAL(38, PrjSEPAR)
    PATHORA_ORDINAL(39, RegDeleteKeyNetComputers)
    PATHORA_ORDINAL(41, SetResDir)
    PATHORA_ORDINAL(42, GetTEQAPIHelpPath_s)
    PATHORA_ORDINAL(44, GetQOVResDir_s)
    PATHORA_ORDINAL(49, GetPath2Image_s)
    PATHORA_ORDINAL(50, GetPath2PlatformIndependentModule_s)
    PATHORA_ORDINAL(51, AddInsTitle)
    PATHORA_ORDINAL(52, GetPath2ChemicalTableFolder_s)
    PATHORA_ORDINAL(53, GetQJBinCommonDir_s)
    PATHORA_ORDINAL(56, GetMonitorLayoutsDir_s)
    PATHORA_ORDINAL(57, GetCompanyName_s)
    PATHORA_ORDINAL(58, GetExternalChemBaseCacheDir_s)
    PATHORA_ORDINAL(59, PrjNameSolverRegistry)
    PATHORA_ORDINAL(60, PrjNameHAboutBranded)
    PATHORA_ORDINAL(62, PrjBrandedPrefix)
    PATHORA_ORDINAL(63, PrjForCadSuffix)
    PATHORA_ORDINAL(65, PrjForCadSuffixCadAware)
    PATHORA_ORDINAL(66, GetPath2Manual_s)
    PATHORA_ORDINAL(68, PrjDateYear)
    PATHORA_ORDINAL(69, GetPath2OnlineManual_s)
    PATHORA_ORDINAL(70, GetPathForUserEngDB_s)
    PATHORA_ORDINAL(71, GetPathForTemplate_s)
#undef PATHORA_ORDINAL
    default:
      // Also reached for zero and negative numbers, so callers must test the result before using
      // it.
      return nullptr;
  }
}

}  // extern "C"
