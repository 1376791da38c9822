// Build constants of the identity library: which edition this build is, its version parts and
// names. The rules that branch on the edition take these as arguments, so they can be checked
// for every edition; the exports pass this build's values.
#pragma once

namespace pathora::build {

/// Edition alias of this build.
inline constexpr int kAliasId = 1002;
/// Selects the alternative manual folder and names, and one edition code.
inline constexpr bool AlternateDocumentation = false;

inline constexpr const wchar_t* kMajor = L"2026";
inline constexpr const wchar_t* kMinor = L"0";
inline constexpr const wchar_t* kAdd = L".0";
inline constexpr const wchar_t* kServicePackSeparator = L" SP";
inline constexpr const wchar_t* kServicePackVersion = L"0.0";
inline constexpr const wchar_t* kGeneralSeparator = L" ";
inline constexpr int kDate365 = 6837;
inline constexpr int kDateYear = 2025;
inline constexpr const wchar_t* kName = L"Tarnwell";
inline constexpr const wchar_t* kNameEx = L"Tarnwell 2026";
inline constexpr const char* kNameExNarrow = "Tarnwell 2026";

/// The product's registry key, under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* kSoftName = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";
inline constexpr const wchar_t* kStandAloneSolverServiceName = L"Remote Solver for Tarnwell 2026";
inline constexpr const wchar_t* kAddInsGuid = L"{85914DF7-BA25-4A2A-808A-769E28ADDA94}";
inline constexpr const wchar_t* kAddInsDesc = L"KADMILL Tarnwell 2026 - Fluid Flow Analysis for KADMILL";
inline constexpr const wchar_t* kAddInsTitle = L"KADMILL Tarnwell 2026";
inline constexpr const wchar_t* kNameSolverRegistry = L"Tarnwell 2026_0";

/// Online help of the CAD host's maker, used when TARNWELL_ONLINE_HELP_BASE is not set.
inline constexpr const wchar_t* kDefaultOnlineHelpBase = L"https://help.kadmill.example/tarnwell/";

}  // namespace pathora::build
