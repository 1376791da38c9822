// The tools' side of a scene of Qt widgets (Panelor's dialogs, say): the visible top-level
// widgets, their tree as text, their picture, and a person's input reaching them through Qt's
// own event delivery. The snapshot tool draws such a scene, the presenter shows it.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace present {

/// The visible top-level widgets, the scene's main one first, then the others in the order
/// they were made (a dialog the scene opened, say).
std::vector<QWidget*> ShownWidgets(QWidget* main);
/// The widget tree of each window: one line per visible widget, indented by depth, with its
/// class, object name, geometry and text ("QPushButton "accept" 10,200 80x24 "OK"").
std::string DumpWidgets(const std::vector<QWidget*>& windows);
/// The first window's picture with the others drawn over it where they stand on the screen.
QImage GrabWidgets(const std::vector<QWidget*>& windows);
/// Every shown button of the windows shows a picture or its whole text, and one showing only a
/// picture has a tip; one line per fault.
std::vector<std::string> CheckWidgetButtons(const std::vector<QWidget*>& windows);
/// The first visible widget of that object name (else of that class) in the windows, from the
/// front one back; the nth (from 1) one.
QWidget* FindWidget(const std::vector<QWidget*>& windows, const std::string& name, int nth = 1);

/// Runs one script command on a scene of widgets (click, click-at, click-in, double-click, type,
/// key, dump, focus, grab, wait, where, close); false when it failed or is not understood. `keyOf`
/// names a key of the presenter's script ("tab", "f4", "a").
bool RunWidgetCommand(const std::string& verb, const std::string& arg, QWidget* main,
                      const std::function<bool(const std::string& name, int& key)>& keyOf);

}  // namespace present
