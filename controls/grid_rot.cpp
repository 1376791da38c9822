// The GUI-test registration: when HKEY_LOCAL_MACHINE "SOFTWARE\GUIAutoTest\" value "Test" reads
// 1, every grid window is published in this process's running object table under
// "TEQ_FLEXGRID_HWND_" + its handle in 16 upper-case hex digits, from its creation to its
// destruction. Without the value nothing is published; the table never leaves the process.
#include "controls/internal/grid_rot.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "platform/com/com.h"
#include "platform/com/rot.h"
#include "platform/flexgrid/grid.h"
#include "platform/registry/registry.h"

namespace widgora {
namespace {

std::map<HWND, DWORD>& Cookies() {
  static std::map<HWND, DWORD> cookies;
  return cookies;
}

bool GuiTestRequested() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\GUIAutoTest\\", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD value = 0, type = 0, size = sizeof value;
  const LSTATUS st = RegQueryValueExW(key, L"Test", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return st == ERROR_SUCCESS && size == sizeof value && value == 1;
}

void OnGridCreated(gridkit::IGridControl* grid, HWND window) {
  RegisterGridInRunningObjectTable(grid, window);
}
void OnGridDestroyed(gridkit::IGridControl* grid, HWND window) {
  RevokeGridFromRunningObjectTable(grid, window);
}

}  // namespace

std::wstring GridMonikerName(HWND window) {
  wchar_t buf[260];
  std::swprintf(buf, 260, L"TEQ_FLEXGRID_HWND_%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return buf;
}

void RegisterGridInRunningObjectTable(gridkit::IGridControl* grid, HWND window) {
  if (!grid || !GuiTestRequested()) return;
  IUnknown* unk = nullptr;
  if (FAILED(grid->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk))) || !unk) return;
  IRunningObjectTable* rot = nullptr;
  if (FAILED(GetRunningObjectTable(0, &rot)) || !rot) {
    unk->Release();
    return;
  }
  const std::wstring name = GridMonikerName(window);
  IMoniker* moniker = nullptr;
  if (SUCCEEDED(CreateItemMoniker(L"", name.c_str(), &moniker)) && moniker) {
    DWORD cookie = 0;
    if (SUCCEEDED(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, unk, moniker, &cookie)) && cookie)
      Cookies()[window] = cookie;
    moniker->Release();
  }
  rot->Release();
  unk->Release();
}

void RevokeGridFromRunningObjectTable(gridkit::IGridControl*, HWND window) {
  if (!GuiTestRequested()) return;
  IRunningObjectTable* rot = nullptr;
  if (FAILED(GetRunningObjectTable(0, &rot)) || !rot) return;
  auto it = Cookies().find(window);
  if (it != Cookies().end()) {
    if (it->second) rot->Revoke(it->second);
    Cookies().erase(it);
  }
  rot->Release();
}

void InstallGridRotHooks() { gridkit::SetGridWindowHooks(&OnGridCreated, &OnGridDestroyed); }

}  // namespace widgora
