// The viewer's one way to show a message box. Tests replace it, so a modal box never
// blocks them; without a display (the offscreen platform) the box becomes a line on
// standard error and in the product log instead.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plenaro {

/// One warning box request: parent (may be null), title and text; the only button is OK.
using WarningBoxFunction = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

/// Shows a warning box with an OK button through the installed function.
void showWarningBox(QWidget* parent, const QString& title, const QString& text);
/// Installs a function (empty: the default) and returns the previous one.
WarningBoxFunction setWarningBoxFunction(WarningBoxFunction function);

}  // namespace plenaro
