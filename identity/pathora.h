// Pathora, the product identity library: names, version parts, edition, registry roots,
// installation, language, manual and data folders, and formatted message boxes, as plain C
// exports. Callers load libPathora.so and import each function by its ordinal through
// Pathora_ordinal. Results named *_s are new BSTRs the caller frees with SysFreeString; all
// other strings are static and never freed.
#pragma once

#include "platform/base/wintypes.h"

#define PATHORA_API __attribute__((visibility("default")))

extern "C" {

PATHORA_API const wchar_t* PrjNameHAbout();                                 // 2
PATHORA_API void msg_printf(const char* format, ...);                       // 3
PATHORA_API void wmsg_printf(const wchar_t* format, ...);                   // 4
PATHORA_API const wchar_t* PrjName();                                       // 5
PATHORA_API const wchar_t* GetCurrentLanguage();                            // 6
PATHORA_API int GetQJProductName();                                         // 8
PATHORA_API const wchar_t* PrjNameEx();                                     // 10
PATHORA_API BSTR GetQJDir_s();                                              // 11
PATHORA_API BSTR GetQJBinDir_s();                                           // 12
PATHORA_API const wchar_t* SoftName();                                      // 13
PATHORA_API BSTR GetPath2PlatformDependentModule_s(const wchar_t* name);    // 14
PATHORA_API int PrjAliasID();                                               // 16
PATHORA_API const wchar_t* StandAloneSlvServiceName();                      // 17
PATHORA_API const wchar_t* AppIDStandAloneSlv();                            // 18
PATHORA_API int PrjDate365();                                               // 19
PATHORA_API const wchar_t* PrjSPVer();                                      // 20
PATHORA_API const wchar_t* PrjMAJOR();                                      // 21
PATHORA_API const wchar_t* PrjGSEPAR();                                     // 22
PATHORA_API const wchar_t* PrjADD();                                        // 24
PATHORA_API const wchar_t* PrjMINOR();                                      // 25
PATHORA_API const wchar_t* SCMBranchName();                                 // 26
PATHORA_API const wchar_t* QOV_reg_root();                                  // 27
PATHORA_API const wchar_t* AddInsGuid();                                    // 28
PATHORA_API const wchar_t* cu_QOV_addins();                                 // 29
PATHORA_API const wchar_t* AddInsDesc();                                    // 30
PATHORA_API const wchar_t* AddIns_DESC();                                   // 31
PATHORA_API const wchar_t* AddIns_TITLE();                                  // 35
PATHORA_API const wchar_t* PrjSEPAR();                                      // 38
PATHORA_API int RegDeleteKeyNetComputers();                                 // 39
PATHORA_API void SetResDir(const wchar_t* value);                           // 41
PATHORA_API BSTR GetTEQAPIHelpPath_s();                                     // 42
PATHORA_API BSTR GetQOVResDir_s();                                          // 44
PATHORA_API BSTR GetPath2Image_s(const wchar_t* name);                      // 49
PATHORA_API BSTR GetPath2PlatformIndependentModule_s(const wchar_t* name);  // 50
PATHORA_API const wchar_t* AddInsTitle();                                   // 51
PATHORA_API BSTR GetPath2ChemicalTableFolder_s();                           // 52
PATHORA_API BSTR GetQJBinCommonDir_s();                                     // 53
PATHORA_API BSTR GetMonitorLayoutsDir_s();                                  // 56
PATHORA_API BSTR GetCompanyName_s();                                        // 57
PATHORA_API BSTR GetExternalChemBaseCacheDir_s();                           // 58
PATHORA_API const wchar_t* PrjNameSolverRegistry();                         // 59
PATHORA_API const wchar_t* PrjNameHAboutBranded();                          // 60
PATHORA_API const wchar_t* PrjBrandedPrefix();                              // 62
PATHORA_API const wchar_t* PrjForCadSuffix();                               // 63
PATHORA_API const wchar_t* PrjForCadSuffixCadAware();                       // 65
PATHORA_API BSTR GetPath2Manual_s(const wchar_t* name);                     // 66
PATHORA_API int PrjDateYear();                                              // 68
PATHORA_API BSTR GetPath2OnlineManual_s(const wchar_t* name);               // 69
PATHORA_API BSTR GetPathForUserEngDB_s();                                   // 70
PATHORA_API BSTR GetPathForTemplate_s();                                    // 71

/// The address of the export with that ordinal; null for any other ordinal.
PATHORA_API void* Pathora_ordinal(int ordinal);

}  // extern "C"

namespace pathora {

/// One export of the ordinal table.
struct OrdinalEntry {
  int ordinal;
  const char* name;
};

/// Every exported ordinal with its name, in ordinal order (for loaders and tests).
inline constexpr OrdinalEntry kOrdinals[] = {
    {2, "PrjNameHAbout"},
    {3, "msg_printf"},
    {4, "wmsg_printf"},
    {5, "PrjName"},
    {6, "GetCurrentLanguage"},
    {8, "GetQJProductName"},
    {10, "PrjNameEx"},
    {11, "GetQJDir_s"},
    {12, "GetQJBinDir_s"},
    {13, "SoftName"},
    {14, "GetPath2PlatformDependentModule_s"},
    {16, "PrjAliasID"},
    {17, "StandAloneSlvServiceName"},
    {18, "AppIDStandAloneSlv"},
    {19, "PrjDate365"},
    {20, "PrjSPVer"},
    {21, "PrjMAJOR"},
    {22, "PrjGSEPAR"},
    {24, "PrjADD"},
    {25, "PrjMINOR"},
    {26, "SCMBranchName"},
    {27, "QOV_reg_root"},
    {28, "AddInsGuid"},
    {29, "cu_QOV_addins"},
    {30, "AddInsDesc"},
    {31, "AddIns_DESC"},
    {35, "AddIns_TITLE"},
    {38, "PrjSEPAR"},
    {39, "RegDeleteKeyNetComputers"},
    {41, "SetResDir"},
    {42, "GetTEQAPIHelpPath_s"},
    {44, "GetQOVResDir_s"},
    {49, "GetPath2Image_s"},
    {50, "GetPath2PlatformIndependentModule_s"},
    {51, "AddInsTitle"},
    {52, "GetPath2ChemicalTableFolder_s"},
    {53, "GetQJBinCommonDir_s"},
    {56, "GetMonitorLayoutsDir_s"},
    {57, "GetCompanyName_s"},
    {58, "GetExternalChemBaseCacheDir_s"},
    {59, "PrjNameSolverRegistry"},
    {60, "PrjNameHAboutBranded"},
    {62, "PrjBrandedPrefix"},
    {63, "PrjForCadSuffix"},
    {65, "PrjForCadSuffixCadAware"},
    {66, "GetPath2Manual_s"},
    {68, "PrjDateYear"},
    {69, "GetPath2OnlineManual_s"},
    {70, "GetPathForUserEngDB_s"},
    {71, "GetPathForTemplate_s"},
};

}  // namespace pathora
