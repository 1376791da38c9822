/*
 * Runs the whole capture inside one timer callback, in a fixed order: check that visible plots can
 * be drawn, grab, encode to PNG in memory, replace the file, report. Failure reasons go to stderr
 * and the report to stdout. A failed save still prints the full report, while missing OpenGL ends
 * the run before anything is grabbed.
 */
#include "viewer/ui/screenshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/atomic_file.h"
#include "viewer/ui/main_window.h"
#include "viewer/ui/plot_controller.h"

namespace plenaro {

void scheduleScreenshot(MainWindow* window, const QString& path, int delayMs) {
  // The window is the timer's context object, so the callback is dropped if the window is
  // destroyed first. The path is captured by copy because the caller's string may be gone by then.
  QTimer::singleShot(delayMs, window, [window, path] {
    // Without OpenGL the plots show only that they cannot be drawn: such a picture is no
    // screenshot of the model, so none is written and the run fails with the reason.
    bool plotsShown = false;
    for (QMdiSubWindow* sub : window->plotArea()->subWindowList(QMdiArea::CreationOrder))
      plotsShown = plotsShown || (!sub->isHidden() && sub->widget());
    if (plotsShown && !ZOROpenGLPlotController::openGLAvailable()) {
      std::fprintf(stderr,
                   "Plenaro: the screenshot %s was not written: OpenGL is not available here, so the plots "
                   "cannot be drawn (run it on a display with OpenGL, for example under xvfb-run)\n",
                   path.toUtf8().constData());
      std::fflush(stderr);
      // exit only tells the event loop to stop, so the return is what keeps the grab from running.
      QCoreApplication::exit(1);
      return;
    }
    const QImage image = window->grab().toImage();
    // Encoded in memory, then saved whole: a failure gives the system's reason.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::string why;
    bool saved = image.save(&buffer, "PNG");
    if (!saved) {
      why = "the picture could not be encoded";
    } else {
      std::error_code error;
      saved = platform::files::ReplaceFileAtomically(
          std::filesystem::path(path.toStdString()),
          std::string_view(png.constData(), static_cast<std::size_t>(png.size())), {}, &error);
      if (!saved) why = error.message();
    }
    if (!saved) {
      std::fprintf(stderr, "Plenaro: the screenshot %s was not written: %s\n", path.toUtf8().constData(), why.c_str());
      std::fflush(stderr);
    }
    std::printf("window: %s\n", window->windowTitle().toUtf8().constData());
    for (QMdiSubWindow* sub : window->plotArea()->subWindowList(QMdiArea::CreationOrder)) {
      if (sub->isHidden() || !sub->widget()) continue;
      QWidget* plot = sub->widget();
      // Logical pixels, whereas the image size below is in device pixels: at a scale of 2, a plot
      // at x 10 starts at image column 20.
      const QPoint at = plot->mapTo(window, QPoint(0, 0));
      std::printf("plot: %d %d %d %d %s\n", at.x(), at.y(), plot->width(), plot->height(),
                  sub->windowTitle().toUtf8().constData());
    }
    std::printf("screenshot: %s %dx%d %s\n", path.toUtf8().constData(), image.width(), image.height(),
                saved ? "written" : "FAILED");
    std::fflush(stdout);
    QCoreApplication::exit(saved ? 0 : 1);
  });
}

}  // namespace plenaro
