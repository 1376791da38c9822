// ui-snapshot: runs a named scenario headless and writes a PNG and a tree dump of its main
// window, with the popups it owns (tooltips, dropped lists) drawn over it where they stand.
//
//   ui-snapshot --scenario demo-dialog --out DIR
//   ui-snapshot --scenario S --check-buttons   also fails (exit 3) when a toolbar button or push
//                           button shows neither a picture nor its whole text, or a picture
//                           button has no tip
//   ui-snapshot --list      the scenarios, one a line
//   ui-snapshot --help      this usage and the scenarios
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/base/qt_display.h"
#include "platform/files/atomic_file.h"
#include "platform/gdi/gdi.h"
#include "platform/present/desktop.h"
#include "platform/winapi/modal.h"
#include "tools/ui-present/widget_scene.h"
#include "tools/ui-snapshot/button_check.h"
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

// NAME.png and NAME.txt, each put in place whole by a rename: a link planted at either name is
// replaced, never written through. False (said on stderr) when either cannot be written.
bool WriteSnapshot(const std::string& base, const QImage& picture, const std::string& dump) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  platform::files::ReplaceOptions options;
  options.sync = false;
  std::error_code error;
  if (picture.isNull() || !picture.save(&buffer, "PNG") ||
      !platform::files::ReplaceFileAtomically(base + ".png", std::string_view(png.constData(), png.size()), options,
                                              &error)) {
    std::cerr << "ui-snapshot: cannot write " << base << ".png" << (error ? ": " + error.message() : std::string())
              << "\n";
    return false;
  }
  if (!platform::files::ReplaceFileAtomically(base + ".txt", dump, options, &error)) {
    std::cerr << "ui-snapshot: cannot write " << base << ".txt: " << error.message() << "\n";
    return false;
  }
  return true;
}

}  // namespace

namespace {
constexpr const char* kUsage =
    "usage: ui-snapshot [--scenario NAME] [--out DIR] [--check-buttons] [--pane-width PX] [--check-layout]\n"
    "                   | --list | --help\n"
    "Runs a scenario headless and writes NAME.png and NAME.txt (its window tree) into DIR.\n"
    "--pane-width narrows (or widens) the stand-in host's task pane of a panel scenario to PX pixels\n"
    "(a scene window holding one panel, the study panel's, takes that client width);\n"
    "--check-layout then prints each control of the pane that has no area, overlaps a sibling, is cut\n"
    "by its parent or the pane, or whose text does not fit (\"ui-snapshot: layout: ...\").";
}  // namespace

// A scene of Qt widgets: its windows shown off screen, their picture and widget tree written.
int SnapshotWidgets(const present::Scene& scene, const std::string& base, bool check_buttons) {
  for (QWidget* w : scene.widgets) w->show();
  QApplication::processEvents();
  const std::vector<QWidget*> windows = present::ShownWidgets(scene.widgets.front());
  const QImage picture = present::GrabWidgets(windows);
  std::ostringstream dump;
  dump << present::DumpWidgets(windows);
  for (const auto& note : scene.notes) {
    dump << "not made: " << note << '\n';
    std::cerr << "ui-snapshot: warning: " << note << '\n';
  }
  if (!WriteSnapshot(base, picture, dump.str())) return 1;
  std::cout << "ui-snapshot: wrote " << base << ".png and " << base << ".txt\n";
  int code = 0;
  if (check_buttons) {
    for (const auto& fault : present::CheckWidgetButtons(windows)) {
      std::cerr << "ui-snapshot: " << std::filesystem::path(base).filename().string() << ": " << fault << '\n';
      code = 3;
    }
  }
  return code;
}

int main(int argc, char** argv) {
  std::string scenario = "demo-dialog", out = ".";
  bool list = false, help = false, check_buttons = false, check_layout = false;
  int pane_width = 0;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help = true;
    } else if (std::strcmp(argv[i], "--check-buttons") == 0) {
      check_buttons = true;
    } else if (std::strcmp(argv[i], "--check-layout") == 0) {
      check_layout = true;
    } else if (std::strcmp(argv[i], "--pane-width") == 0 && value) {
      const std::string v = argv[++i];
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 100 || n > 4000) {
        std::cerr << "ui-snapshot: --pane-width " << v << ": give a width from 100 to 4000 pixels\n";
        return 2;
      }
      pane_width = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--scenario") == 0 && value) {
      scenario = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0 && value) {
      out = argv[++i];
    } else {
      std::cerr << "ui-snapshot: unknown argument " << argv[i] << '\n' << kUsage << '\n';
      return 2;
    }
  }
  present::AddToolScenarios();
  if (list) {
    for (const auto& name : present::ScenarioNames()) std::cout << name << '\n';
    return 0;
  }
  if (help) {
    std::cout << present::ScenarioUsage(kUsage);
    return 0;
  }
  // The folder first: a run that cannot write its pictures does not start.
  std::error_code made;
  std::filesystem::create_directories(out, made);
  if (made || !std::filesystem::is_directory(out)) {
    std::cerr << "ui-snapshot: cannot make the folder " << out << (made ? ": " + made.message() : std::string())
              << '\n';
    return 1;
  }
  if (!platform::PrepareQtDisplay(platform::QtDisplayUse::kDrawsIntoFiles, "ui-snapshot")) return 1;
  present::EnsureRuntimeDir();
  // The application lives on the stack so that Qt's font database (and what fontconfig holds
  // for it) is released at the end.
  // Qt widgets need the widget application; the layer's windows keep the one they always had.
  std::unique_ptr<QGuiApplication> app = present::IsWidgetScenario(scenario)
                                             ? std::make_unique<QApplication>(argc, argv)
                                             : std::make_unique<QGuiApplication>(argc, argv);
  gdi::EnsureGuiApp();
  platform::winapi::SetModalDriver(platform::winapi::HeadlessDriver());
  present::Scene scene = present::RunScenario(scenario);
  if (!scene.widgets.empty() && scene.windows.empty()) {
    const int code = SnapshotWidgets(scene, out + "/" + scenario, check_buttons);
    if (scene.release) scene.release();
    return code;
  }
  if (scene.windows.empty()) {
    std::cerr << "ui-snapshot: " << present::NoWindowReason(scenario, scene) << '\n';
    return 2;
  }
  platform::winapi::Pump();
  // A panel scenario in the host's task pane of the width asked for; a scene whose window holds
  // one panel as a pane does (the study panel's) has its client take that width.
  const HWND pane = present::ScenePane(scene.windows.front());
  if (pane && pane_width > 0) present::SetScenePaneWidth(scene.windows.front(), pane_width);
  const std::string base = out + "/" + scenario;
  const QImage picture = Compose(scene.windows);
  std::ostringstream dump;
  for (HWND h : scene.windows) dump << platform::winapi::DumpTree(h);
  // What the scene could not make stays visible in the dump and on the console.
  for (const auto& note : scene.notes) {
    dump << "not made: " << note << '\n';
    std::cerr << "ui-snapshot: warning: " << note << '\n';
  }
  if (!WriteSnapshot(base, picture, dump.str())) return 1;
  // Texts that do not fit their dialog-unit rectangles in the dialog face.
  for (const auto& w : present::TextOverflows(scene.windows.front()))
    std::cerr << "ui-snapshot: warning: " << w << '\n';
  std::cout << "ui-snapshot: wrote " << base << ".png and " << base << ".txt\n";
  int code = 0;
  if (check_layout && pane)
    for (const auto& fault : present::CheckLayout(scene.windows.front(), pane))
      std::cerr << "ui-snapshot: layout: " << fault.key << " (" << fault.detail << ")\n";
  if (check_buttons) {
    for (const auto& fault : present::CheckButtons(scene.windows)) {
      std::cerr << "ui-snapshot: " << scenario << ": " << fault << '\n';
      code = 3;
    }
  }
  for (HWND h : scene.windows)
    if (IsWindow(h)) DestroyWindow(h);
  return code;
}
