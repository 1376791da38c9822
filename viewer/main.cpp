// Plenaro, the response-surface viewer: Plenaro <mode word> <model file> [<parameter-value file>].
// --screenshot <png> (anywhere on the line) writes the window to a PNG and ends the program;
// -geometry WxH+X+Y places the window.
#include <QApplication>
#include <QStringList>
#include <memory>

#include "platform/base/message_box.h"
#include "platform/system/system.h"

#include "viewer/core/command_line.h"
#include "viewer/core/settings_store.h"
#include "viewer/ui/main_window.h"
#include "viewer/ui/message_box.h"
#include "viewer/ui/screenshot.h"
#include "viewer/ui/termination.h"

int main(int argc, char** argv) {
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
    window->openModel(plenaro::modelFileName());
    if (!screenshot.isEmpty()) plenaro::scheduleScreenshot(window.get(), screenshot, 1500);
    // A termination signal that closed a box of the open has already ended the program's run.
    if (!plenaro::terminationRequested()) code = QApplication::exec();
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
