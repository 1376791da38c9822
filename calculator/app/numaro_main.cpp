// The calculator program: reads its command line, installs the crash handler,
// reads the unit systems and opens the main window, maximised, on an empty sheet. With a display
// the window shows there (TARNWELL_HEADLESS=1 keeps it off the display), its message boxes and
// choosers too.
//
//   Numaro "/tag/selector/folder/help"
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "calculator/app/startup.h"
#include "calculator/view/numaro_window.h"
#include "platform/base/product_log.h"
#include "platform/gdi/gdi.h"
#include "platform/present/desktop.h"
#include "platform/winapi/modal.h"

int main(int argc, char** argv) {
  const numaro::CommandLine line = numaro::ParseCommandLine(argc > 1 ? argv[1] : "");
  std::error_code error;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  const std::string reporter = error ? std::string() : (self.parent_path() / "Exolar").string();
  numaro::InstallCrashHandler(std::filesystem::temp_directory_path(error).string(), reporter);

  present::EnsureRuntimeDir();
  QGuiApplication app(argc, argv);
  gdi::EnsureGuiApp();
  const bool shown = present::ShowWindows();
  if (shown) platform::winapi::SetModalDriver(platform::winapi::InteractiveDriver());
  // Help pages live under the command line's help folder, one page per topic; without a
  // help viewer the request is written to the product log.
  numaro::SetHelpHandler([help = line.help_path](const std::string& topic) {
    const std::string page = help.empty() ? topic : (std::filesystem::path(help) / (topic + ".html")).string();
    platform::WriteProductLog(0, std::string_view("Help page: " + page));
  });
  numaro::Document doc;
  numaro::CUnitMain units;
  units.LoadUnitSystems();
  const numaro::CalculatorWindow window = numaro::CreateCalculatorWindow(doc, units, 900, 420, line.folder, line.database);
  if (window.frame == nullptr) return 1;
  std::unique_ptr<present::Desktop> desktop;
  if (shown) {
    desktop = std::make_unique<present::Desktop>(window.frame);  // the layer's screen is the display's
    ShowWindow(window.frame, SW_SHOWMAXIMIZED);
    desktop->Sync();
    desktop->Follow();
  } else {
    ShowWindow(window.frame, SW_SHOWMAXIMIZED);
  }
  MSG m;
  while (IsWindow(window.frame) && GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  numaro::RemoveCrashHandler();
  return 0;
}
