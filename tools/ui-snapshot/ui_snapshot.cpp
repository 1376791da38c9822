// ui-snapshot: runs a named scenario headless and writes a PNG and a tree dump of its main
// window, with the popups it owns (tooltips, dropped lists) drawn over it where they stand.
//
//   ui-snapshot --scenario demo-dialog --out DIR
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "tools/ui-snapshot/scenarios.h"

namespace {

// The main window's picture with every other visible window of the scene over it.
QImage Compose(const std::vector<HWND>& windows) {
  QImage image = gdi::RenderWindow(windows.front());
  if (image.isNull()) return image;
  RECT base;
  GetWindowRect(windows.front(), &base);
  QPainter p(&image);
  for (std::size_t i = 1; i < windows.size(); ++i) {
    if (!IsWindowVisible(windows[i])) continue;
    RECT r;
    GetWindowRect(windows[i], &r);
    p.drawImage(r.left - base.left, r.top - base.top, gdi::RenderWindow(windows[i]));
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = "demo-dialog", out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--scenario") == 0) scenario = argv[i + 1];
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
  }
  // The application lives on the stack so that Qt's font database (and what fontconfig holds
  // for it) is released at the end.
  QGuiApplication app(argc, argv);
  gdi::EnsureGuiApp();
  platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  present::AddToolScenarios();
  present::Scene scene = present::RunScenario(scenario);
  if (scene.windows.empty()) {
    std::cerr << "ui-snapshot: scenario \"" << scenario << "\" made no window; known:";
    for (const auto& name : present::ScenarioNames()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  platform::winapi::Pump();
  std::filesystem::create_directories(out);
  const std::string base = out + "/" + scenario;
  const QImage picture = Compose(scene.windows);
  if (picture.isNull() || !picture.save(QString::fromStdString(base + ".png"), "PNG")) {
    std::cerr << "ui-snapshot: cannot write " << base << ".png\n";
    return 1;
  }
  std::ofstream dump(base + ".txt");
  for (HWND h : scene.windows) dump << platform::winapi::DumpTree(h);
  // What the scene could not make stays visible in the dump and on the console.
  for (const auto& note : scene.notes) {
    dump << "not made: " << note << '\n';
    std::cerr << "ui-snapshot: warning: " << note << '\n';
  }
  // Texts that do not fit their dialog-unit rectangles in the dialog face.
  for (const auto& w : present::TextOverflows(scene.windows.front()))
    std::cerr << "ui-snapshot: warning: " << w << '\n';
  std::cout << "ui-snapshot: wrote " << base << ".png and " << base << ".txt\n";
  for (HWND h : scene.windows)
    if (IsWindow(h)) DestroyWindow(h);
  return 0;
}
