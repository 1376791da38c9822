/*
 * Sends each warning to one process-wide function, or to a built-in default while that function is
 * empty.
 */
#include "viewer/ui/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/base/message_box.h"

namespace plenaro {
namespace {

// Created on first call, so it can be used during static initialization too.
WarningBoxFunction& installed() {
  static WarningBoxFunction function;
  return function;
}

void defaultWarningBox(QWidget* parent, const QString& title, const QString& text) {
  const QString platformName = QGuiApplication::platformName();
  if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal")) {
    // Nobody could press OK: hand it to the process's message-box sink, which answers at once.
    platform::ShowMessageBox({nullptr, text.toStdWString(), title.toStdWString(), MB_OK | MB_ICONWARNING});
    return;
  }
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent,
                  parent ? Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint : Qt::WindowFlags());
  // Blocks the caller until the box is closed, but its nested event loop still delivers timers and
  // other events.
  box.exec();
}

}  // namespace

void showWarningBox(QWidget* parent, const QString& title, const QString& text) {
  if (installed()) {
    installed()(parent, title, text);
  } else {
    defaultWarningBox(parent, title, text);
  }
}

// Pass the returned function back to restore the earlier state; if none was installed it is empty,
// which brings back the default.
WarningBoxFunction setWarningBoxFunction(WarningBoxFunction function) {
  WarningBoxFunction previous = std::move(installed());
  installed() = std::move(function);
  return previous;
}

}  // namespace plenaro
