// Plenaro, the response-surface viewer: Plenaro <mode word> <model file> [<parameter-value file>].
// --screenshot <png> (anywhere on the line) writes the window to a PNG and ends the program;
// -geometry WxH+X+Y places the window.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/message_box.h"
#include "platform/base/qt_display.h"
#include "platform/system/system.h"

#include "viewer/core/command_line.h"
#include "viewer/core/settings_store.h"
#include "viewer/ui/main_window.h"
#include "viewer/ui/message_box.h"
#include "viewer/ui/screenshot.h"
#include "viewer/ui/termination.h"

namespace {

const char kUsage[] =
    "Usage: Plenaro [MODE MODEL [VALUES]] [--screenshot PNG] [-geometry WxH+X+Y]\n"
    "Shows the response surfaces of a model file, one plot per response, with a slider per\n"
    "design parameter.\n"
    "  MODE               the word the viewer's starter passes first (3D)\n"
    "  MODEL              the response-surface model file (the surface.dat of a study's fit, or the\n"
    "                     rsmresults.dat the viewer's starter writes beside it)\n"
    "  VALUES             a file of plot axes and start values of design parameters\n"
    "  --screenshot PNG   writes the window to PNG once it is drawn, then ends\n"
    "  -geometry WxH+X+Y  places the window\n"
    "  --help             shows this text\n"
    "Needs a display, except with --screenshot. A MODEL that does not open is reported in the window\n"
    "(and on standard error); the empty window stays open and the run ends with exit 1 when it\n"
    "closes; with --screenshot the run ends at once with exit 1.\n";

/// Whether the line asks for a value the program does not take: the usage then goes to
/// standard error. Options of the window system are Qt's own and pass.
bool IsKnownDoubleDashOption(const char* arg) {
  static const char* const known[] = {"--screenshot", "--geometry", "--platform", "--display", "--style"};
  for (const char* k : known)
    if (std::strcmp(arg, k) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool screenshotWanted = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "Plenaro: --screenshot needs the name of a PNG file\n%s", kUsage);
        return 2;
      }
      screenshotWanted = true;
      ++i;
    } else if (std::strncmp(argv[i], "--", 2) == 0 && !IsKnownDoubleDashOption(argv[i])) {
      std::fprintf(stderr, "Plenaro: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  // A window needs a display. A picture into a file draws on the display when there is one (its
  // OpenGL view is drawn there as a person sees it), else off screen.
  if (!screenshotWanted && !platform::PrepareQtDisplay(platform::QtDisplayUse::kInteractive, "Plenaro")) return 1;
  if (screenshotWanted && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !platform::PrepareQtDisplay(platform::QtDisplayUse::kDrawsIntoFiles, "Plenaro"))
    return 1;
  // High-DPI scaling is always on in Qt 6; nothing to switch on before the application.
  QApplication app(argc, argv);
  // A viewer ended by its starter with SIGTERM closes as File > Close does and keeps its settings.
  plenaro::quitOnTerminationSignals();

  QStringList arguments = QCoreApplication::arguments();
  QString screenshot;
  const int at = arguments.indexOf(QStringLiteral("--screenshot"));
  if (at >= 0 && at + 1 < arguments.size()) {
    screenshot = arguments.at(at + 1);
    arguments.remove(at, 2);
  }
  const auto geometry = plenaro::takeGeometryOption(arguments);
  plenaro::parseCommandLine(arguments);
  if (!screenshot.isEmpty()) {
    // Unattended: nobody is there to close a box, so warnings become log lines.
    plenaro::setWarningBoxFunction([](QWidget*, const QString& title, const QString& text) {
      platform::ShowMessageBox({nullptr, text.toStdWString(), title.toStdWString(), MB_OK | MB_ICONWARNING});
    });
  }

  int code = 0;
  {
    auto window = std::make_unique<plenaro::MainWindow>();
    if (geometry)
      window->setGeometry(geometry->x, geometry->y, geometry->width, geometry->height);
    else
      window->resize(1100, 760);
    window->show();
    const std::wstring& model = plenaro::modelFileName();
    // A model named on the line that does not open is reported in the window, which stays open
    // as at any start; its starter hears why on standard error as well, before the box shows.
    // The run then ends with an exit code that says the open failed: at once for an unattended
    // screenshot, else when the empty window is closed.
    const bool opened = model.empty() || window->openModel(model, [&](const QString& reason) {
      std::fprintf(stderr, "Plenaro: %s: %s\n", QString::fromStdWString(model).toLocal8Bit().constData(),
                   reason.toLocal8Bit().constData());
      std::fflush(stderr);
    });
    if (!opened && !screenshot.isEmpty()) {
      code = 1;
    } else {
      if (opened && !screenshot.isEmpty()) plenaro::scheduleScreenshot(window.get(), screenshot, 1500);
      // A termination signal that closed a box of the open has already ended the program's run.
      if (!plenaro::terminationRequested()) code = QApplication::exec();
      if (!opened) code = 1;
    }
  }
  // Every settings object has written itself back with the windows; put them on disk.
  plenaro::internal::releaseModelSettings();
#if defined(__SANITIZE_ADDRESS__)
  // The GL driver goes with the display when the application ends; under the leak checker it
  // stays, so what it still holds is not reported as ours.
  platform::KeepLoadedLibrariesResident();
#endif
  return code;
}
