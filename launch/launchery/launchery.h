// Launchery: the launcher server through which scripts reach the product from outside. Its one
// class, OXULauncher, starts the CAD host with the product (through Startiva) and hands back the
// product's API object once it appears in the running object table, lists the installed CAD-host
// versions and attaches to a running product. Other processes reach it through the shared
// running object table; it is started on demand with "-Embedding".
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"

namespace launchery {

inline constexpr CLSID kOXULauncherClsid{
    0x9923BDFE, 0xA2DC, 0x4F79, {0x8E, 0xA3, 0xE6, 0xB7, 0x96, 0xCD, 0xCF, 0xDA}};
inline constexpr IID kIOXULauncherIid{
    0x4CA4A002, 0x747A, 0x43AC, {0xB5, 0x6C, 0xD8, 0x63, 0x69, 0x1A, 0x44, 0xF6}};
inline constexpr GUID kLauncheryLibid{
    0xAD0721B5, 0xA964, 0x432C, {0x90, 0x2F, 0xD7, 0xD6, 0xA4, 0xAE, 0x19, 0x57}};
inline constexpr GUID kLauncheryAppId{
    0x9553923A, 0xE309, 0x4732, {0x8C, 0x05, 0xB4, 0x71, 0x0C, 0x00, 0x07, 0xB1}};

inline constexpr DISPID kRunProduct = 1;
inline constexpr DISPID kRunProductSpecificVersion = 2;
inline constexpr DISPID kGetAvailableCADVersions = 3;
inline constexpr DISPID kAttach2RunningCADInstance = 4;

/// The item name's ending of the product's API entries ("<pid>OXUApiLibROT").
inline constexpr const wchar_t* kApiEntryTag = L"OXUApiLibROT";

/// The waits of a launch: the pause between looks at the table, how many looks, and the most
/// time a launch waits for another one to end.
struct Waits {
  std::chrono::milliseconds poll{1000};
  int rounds = 100;
  std::chrono::milliseconds turn{std::chrono::minutes(5)};
};
/// The waits, with TARNWELL_LAUNCHERY_POLL_MS, TARNWELL_LAUNCHERY_ROUNDS and
/// TARNWELL_LAUNCHERY_TURN_MS over the defaults.
Waits WaitsFromEnvironment();

/// The server's object (one reference).
IDispatch* MakeLauncher(const Waits& waits);

/// The display names of the running object table's entries now (a launch's snapshot); empty
/// when the table cannot be had.
std::set<std::wstring> RunningNames();
/// The first entry of the running object table, in the table's own order, whose display name
/// holds kApiEntryTag after its first character and is not in `before`: its object as IDispatch
/// (one reference), or null when there is none.
IDispatch* FirstApiEntry(const std::set<std::wstring>& before = {});

/// The installed CAD-host versions ("Kadmill NNNN" keys whose program folder exists).
std::vector<std::wstring> AvailableCadVersions();

/// The launcher's folder (Path and BIN of the product key); empty when the installation does
/// not name one that holds Startiva.
std::string LauncherFolder();

/// The type library LauncheryLib 1.2506 (locale 0x409): IOXULauncher's four operations with
/// their help strings, and the class OXULauncher.
platform::com::TypeLibData TypeLibrary();
/// The type library's file beside the server program: a program cannot be opened as a library,
/// so the build writes its type library there (Launchery.tlb).
std::wstring TypeLibraryPath(const std::wstring& module_path);

/// The registry script of the class (the REGISTRY 106 resource).
const wchar_t* RegistryScript();
/// Registers (true) or removes the class below the classes root, with this program's path, and
/// its type library: registration fails when the library's file cannot be read.
HRESULT UpdateRegistry(bool registering, const std::wstring& module_path);

}  // namespace launchery
