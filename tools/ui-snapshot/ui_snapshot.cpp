// ui-snapshot: runs a named scenario headless and writes a PNG and a tree dump of each of its
// top-level windows.
//
//   ui-snapshot --scenario demo-dialog --out DIR
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "tools/ui-snapshot/scenarios.h"
#include "ui-snapshot_res.h"

namespace {

// Stand-ins for the common controls, enough for the demo: text, a sunken field and a button.
LRESULT CALLBACK DemoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcW(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  wchar_t cls[32], text[256];
  GetClassNameW(h, cls, 32);
  GetWindowTextW(h, text, 256);
  RECT r;
  GetClientRect(h, &r);
  SetBkMode(dc, TRANSPARENT);
  if (std::wcscmp(cls, L"DemoButton") == 0) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (std::wcscmp(cls, L"DemoField") == 0) {
    RECT t = r;
    t.left += 2;
    DrawTextW(dc, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    DrawTextW(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE);
  }
  EndPaint(h, &ps);
  return 0;
}

void RegisterDemoClasses() {
  const std::pair<const wchar_t*, int> classes[] = {
      {L"DemoLabel", COLOR_BTNFACE + 1}, {L"DemoField", COLOR_WINDOW + 1}, {L"DemoButton", 0}};
  for (auto [name, brush] : classes) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = DemoProc;
    wc.lpszClassName = name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(brush));
    RegisterClassExW(&wc);
  }
}

INT_PTR CALLBACK DemoDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

std::vector<HWND> DemoDialog() {
  RegisterDemoClasses();
  HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_DEMO), nullptr, DemoDialogProc, 0);
  if (!dlg) return {};
  ShowWindow(dlg, SW_SHOWNA);
  return {dlg};
}

const std::map<std::string, std::function<std::vector<HWND>()>>& Scenarios() {
  static const std::map<std::string, std::function<std::vector<HWND>()>> s = {{"demo-dialog", DemoDialog}};
  return s;
}

}  // namespace

namespace present {
std::vector<HWND> RunScenario(const std::string& name) {
  auto it = Scenarios().find(name);
  return it == Scenarios().end() ? std::vector<HWND>{} : it->second();
}
std::vector<std::string> ScenarioNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : Scenarios()) out.push_back(name);
  return out;
}
}  // namespace present

// The presenter compiles this file for its scenarios only.
#ifndef UI_SNAPSHOT_SCENARIOS_ONLY
int main(int argc, char** argv) {
  std::string scenario = "demo-dialog", out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--scenario") == 0) scenario = argv[i + 1];
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
  }
  gdi::EnsureGuiApp();
  platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  auto it = Scenarios().find(scenario);
  if (it == Scenarios().end()) {
    std::cerr << "ui-snapshot: unknown scenario \"" << scenario << "\"; known:";
    for (const auto& [name, fn] : Scenarios()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  std::vector<HWND> windows = it->second();
  if (windows.empty()) {
    std::cerr << "ui-snapshot: scenario \"" << scenario << "\" made no window\n";
    return 1;
  }
  platform::winapi::Pump();
  std::filesystem::create_directories(out);
  int index = 0;
  for (HWND h : windows) {
    const std::string base = out + "/" + scenario + (index ? "-" + std::to_string(index) : "");
    if (!present::SaveWindowPng(h, base + ".png")) {
      std::cerr << "ui-snapshot: cannot write " << base << ".png\n";
      return 1;
    }
    std::ofstream(base + ".txt") << platform::winapi::DumpTree(h);
    // Texts that do not fit their dialog-unit rectangles in the dialog face.
    for (const auto& w : present::TextOverflows(h)) std::cerr << "ui-snapshot: warning: " << w << '\n';
    std::cout << "ui-snapshot: wrote " << base << ".png and " << base << ".txt\n";
    ++index;
  }
  for (HWND h : windows) DestroyWindow(h);
  return 0;
}
#endif
