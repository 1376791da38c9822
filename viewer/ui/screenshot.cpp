#include "viewer/ui/screenshot.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "viewer/ui/main_window.h"

namespace plenaro {

void scheduleScreenshot(MainWindow* window, const QString& path, int delayMs) {
  QTimer::singleShot(delayMs, window, [window, path] {
    const QImage image = window->grab().toImage();
    const bool saved = image.save(path, "PNG");
    std::printf("window: %s\n", window->windowTitle().toUtf8().constData());
    for (QMdiSubWindow* sub : window->plotArea()->subWindowList(QMdiArea::CreationOrder)) {
      if (sub->isHidden() || !sub->widget()) continue;
      QWidget* plot = sub->widget();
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
