// The calculator program: reads its command line, installs the crash handler,
// reads the unit systems and opens the main window, maximised, on an empty sheet (a sheet file
// named is not opened; File > Open opens it). With a display the window shows there (TARNWELL_HEADLESS=1 keeps it off the
// display), its message boxes and choosers too.
//
//   Numaro ["/tag/selector/folder/help"] [FILE.qjc]
#include <QGuiApplication>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "calculator/app/startup.h"
#include "calculator/document_file.h"
#include "calculator/view/numaro_window.h"
#include "platform/base/product_log.h"
#include "platform/base/qt_display.h"
#include "platform/gdi/gdi.h"
#include "platform/present/desktop.h"
#include "platform/winapi/modal.h"

namespace {

constexpr const char* kUsage =
    "Usage: Numaro [/TAG/SELECTOR/FOLDER/HELP] [FILE.qjc]\n"
    "Opens the engineering calculator's window on an empty sheet (a FILE.qjc named is not opened).\n"
    "  /TAG/SELECTOR/FOLDER/HELP  the launcher's command line: SELECTOR chooses the material\n"
    "                             database, FOLDER is where File Open starts, HELP the help pages\n"
    "  --help                     this text\n"
    "Needs a display (DISPLAY), or QT_QPA_PLATFORM=offscreen to draw off screen.\n";

int Usage(bool asked) {
  std::fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

bool EndsWithSheetSuffix(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".qjc";
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line, sheet;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(true);
    std::error_code error;
    if (a.empty() || a[0] == '-') {
      std::fprintf(stderr, "Numaro: unknown option %s\n", a.c_str());
      return Usage(false);
    }
    // A sheet is a file that exists or a name ending in ".qjc"; the launcher's line starts with "/".
    const bool file = EndsWithSheetSuffix(a) || std::filesystem::is_regular_file(a, error) || a[0] != '/';
    std::string& slot = file ? sheet : command_line;
    if (!slot.empty()) {
      std::fprintf(stderr, "Numaro: %s given twice (%s and %s)\n", file ? "a sheet file" : "a command line",
                   slot.c_str(), a.c_str());
      return Usage(false);
    }
    slot = a;
  }
  // The calculator always starts on an empty sheet: a file named on the command line is not
  // opened (File > Open opens it), and that is said rather than passed over.
  if (!sheet.empty())
    std::fprintf(stderr, "Numaro: %s is not opened: the calculator starts on an empty sheet (File > Open opens a sheet)\n",
                 sheet.c_str());
  if (!platform::PrepareQtDisplay(platform::QtDisplayUse::kInteractive, "Numaro")) return 1;

  const numaro::CommandLine line = numaro::ParseCommandLine(command_line);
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
  numaro::CNumaroDoc doc;
  numaro::CUnitMain units;
  units.LoadUnitSystems();
  const numaro::CalculatorWindow window = numaro::CreateCalculatorWindow(doc, units, 900, 420, line.folder, line.database);
  if (window.frame == nullptr) {
    std::fputs("Numaro: the calculator window could not be made\n", stderr);
    return 1;
  }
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
