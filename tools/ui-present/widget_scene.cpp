/*
 * Drives and inspects the visible Qt windows of one process from script commands. RunWidgetCommand
 * takes a fresh window list from ShownWidgets for each command, resolves a name or a point to a
 * widget, and sends it synthetic mouse or key events through QTest. The same list feeds the text
 * dump, the composed picture and the button check. Two orders are in use: the list itself has the
 * main window first, while name lookup and commands on the front window go through FrontFirst. No
 * state is kept here between calls; what persists is Qt's own focus, active window and widget
 * tree.
 */
#include "tools/ui-present/widget_scene.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

namespace present {
namespace {

// What a widget shows as its text, on one line.
QString ShownText(QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    text = b->text();
    if (b->isCheckable()) text += b->isChecked() ? " [x]" : " [ ]";
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    text = l->text();
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    text = e->text();
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    text = t->toPlainText();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    text = p->toPlainText();
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    text = c->currentText();
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    // The cast order matters from here down: list, table and tree widgets are item views too, so
    // the general view branch must come after them or it would take them all.
    text = g->title();
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      text += (i ? " | " : "") + item->text();
      // Items are checkable by default: only one with a check state shows a box.
      if (item->data(Qt::CheckStateRole).isValid()) text += item->checkState() == Qt::Checked ? " [x]" : " [ ]";
      if (item->isSelected()) text += " *";
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    for (int r = 0; r < table->rowCount(); ++r) {
      text += r ? " | " : "";
      // A cell that was never given an item is a null pointer and counts as empty text. Two rows
      // a, b and c, unset give "a ; b | c ; ".
      for (int c = 0; c < table->columnCount(); ++c)
        text += (c ? " ; " : "") + (table->item(r, c) ? table->item(r, c)->text() : QString());
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      text += (text.isEmpty() ? "" : " | ") + (*it)->text(0) + ((*it)->isSelected() ? " *" : "");
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) text += (i ? " | " : "") + tabs->tabText(i) + (i == tabs->currentIndex() ? " *" : "");
  } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
    // Any other view (a plot's legend, say): its rows' first column.
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
      const QModelIndex index = model->index(r, 0, view->rootIndex());
      text += (r ? " | " : "") + index.data().toString();
      if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid())
        text += check.toInt() == Qt::Checked ? " [x]" : " [ ]";
    }
  } else {
    text = w->windowTitle();
  }
  // A line break becomes a backslash and an n, which keeps the dump at one line per widget.
  text.replace('\n', "\\n");
  return text;
}

// Writes one widget and then its children, depth first. A hidden widget ends the descent, since
// nothing inside it can be visible either.
void DumpOne(QWidget* w, int depth, std::ostringstream& out) {
  if (!w->isVisible()) return;
  // For a child this is relative to its parent, for a window it is on the screen without the
  // frame.
  const QRect g = w->geometry();
  out << std::string(2 * static_cast<std::size_t>(depth), ' ') << w->metaObject()->className() << " \""
      << w->objectName().toStdString() << "\" " << g.x() << ',' << g.y() << ' ' << g.width() << 'x' << g.height();
  if (!w->isEnabled()) out << " disabled";
  if (w->hasFocus()) out << " focus";
  out << " \"" << ShownText(w).toStdString() << "\"\n";
  // A dialog parented to this widget is among its children but is a window of its own;
  // ShownWidgets lists it separately, so it is left out here to avoid dumping it twice.
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) DumpOne(cw, depth + 1, out);
}

// The windows from the front one back: the active window first, then the others last-made first.
std::vector<QWidget*> FrontFirst(const std::vector<QWidget*>& windows) {
  std::vector<QWidget*> order(windows.rbegin(), windows.rend());
  if (QWidget* active = QApplication::activeWindow()) {
    auto it = std::find(order.begin(), order.end(), active);
    // Moves only the active window and keeps the rest in order: made A, B, C with A active, the
    // reversed C, B, A becomes A, C, B. An active window outside the list changes nothing.
    if (it != order.end()) std::rotate(order.begin(), it, it + 1);
  }
  return order;
}

// The point of a widget in the window's own coordinates, clicked as a person's hand does: on
// the window (Qt finds the widget under the point), never on the widget directly.
void ClickAt(QWidget* w, QPoint at, const std::string& kind) {
  const Qt::MouseButton button = kind == "right-click" ? Qt::RightButton : Qt::LeftButton;
  if (kind == "double-click") {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
  } else {
    QTest::mouseClick(w, button, {}, at);
  }
}

// An item view takes clicks on its viewport.
QWidget* ClickTarget(QWidget* w) {
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) return view->viewport();
  return w;
}

}  // namespace

std::vector<QWidget*> ShownWidgets(QWidget* main) {
  std::vector<QWidget*> out;
  // A null or hidden main is left out, so the first entry may be another window and the list may
  // be empty.
  if (main && main->isVisible()) out.push_back(main);
  for (QWidget* w : QApplication::topLevelWidgets())
    // A tip is no window of the scene (the type is a value: Qt::Window's bit is in Qt::ToolTip).
    if (w != main && w->isVisible() && w->isWindow() && w->windowType() != Qt::ToolTip) out.push_back(w);
  return out;
}

std::string DumpWidgets(const std::vector<QWidget*>& windows) {
  std::ostringstream out;
  for (QWidget* w : windows) DumpOne(w, 0, out);
  return out.str();
}

QImage GrabWidgets(const std::vector<QWidget*>& windows) {
  if (windows.empty()) return {};
  QImage image = windows.front()->grab().toImage();
  if (image.isNull()) return image;
  QPainter p(&image);
  // Client area corners are compared, because grab() paints no window frame. With the first window
  // at 100,100 and a dialog at 150,130, the dialog is drawn at 50,30. The image keeps the first
  // window's size, so whatever reaches past it is cut off.
  const QPoint base = windows.front()->mapToGlobal(QPoint(0, 0));
  for (std::size_t i = 1; i < windows.size(); ++i)
    p.drawImage(windows[i]->mapToGlobal(QPoint(0, 0)) - base, windows[i]->grab().toImage());
  return image;
}

std::vector<std::string> CheckWidgetButtons(const std::vector<QWidget*>& windows) {
  std::vector<std::string> faults;
  for (QWidget* top : windows) {
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
      if (!b->isVisible()) continue;
      QString text = b->text();
      // In a doubled marker the first one is kept, as it stands for a real ampersand: "&Save"
      // becomes "Save" and "A && B" becomes "A & B".
      text.remove(QRegularExpression("&(?!&)"));  // an access key's marker takes no room
      const std::string name = std::string(b->metaObject()->className()) + " \"" + b->objectName().toStdString() +
                               "\" \"" + text.toStdString() + "\"";
      // The order of the tests carries meaning: once this one has failed, an empty text implies
      // there is a picture, so the next asks only for the tip.
      if (text.isEmpty() && b->icon().isNull()) {
        faults.push_back(name + " shows neither a picture nor a text");
      } else if (text.isEmpty() && b->toolTip().isEmpty()) {
        faults.push_back(name + " shows only a picture and has no tip");
      } else if (!text.isEmpty() && b->sizeHint().width() > b->width()) {
        // The button's own wish for room is what its whole text and frame need.
        faults.push_back(name + " is " + std::to_string(b->width()) + " wide, its text needs " +
                         std::to_string(b->sizeHint().width()));
      }
    }
  }
  return faults;
}

QWidget* FindWidget(const std::vector<QWidget*>& windows, const std::string& name, int nth) {
  const QString wanted = QString::fromStdString(name);
  // Object names are tried in all windows before any class name, so a name match in a back window
  // wins over a class match in the front one. The count starts anew for the second pass.
  for (const bool byClass : {false, true}) {
    int left = nth;
    for (QWidget* top : FrontFirst(windows)) {
      // The window itself is a candidate too, ahead of its descendants.
      std::vector<QWidget*> all{top};
      for (QWidget* w : top->findChildren<QWidget*>()) all.push_back(w);
      for (QWidget* w : all) {
        if (!w->isVisible()) continue;
        // The class must be the widget's exact one; a widget of a derived class with its own meta
        // object does not match its base's name.
        const bool match = byClass ? wanted == w->metaObject()->className() : wanted == w->objectName();
        // Counts down before comparing, so nth 1 takes the first match, and 0 finds nothing.
        if (match && --left == 0) return w;
      }
    }
  }
  return nullptr;
}

bool RunWidgetCommand(const std::string& verb, const std::string& arg, QWidget* main,
                      const std::function<bool(const std::string& name, int& key)>& keyOf) {
  // Taken anew for every command, as an earlier one may have opened or closed windows.
  const std::vector<QWidget*> windows = ShownWidgets(main);
  QWidget* front = windows.empty() ? nullptr : FrontFirst(windows).front();
  std::istringstream in(arg);
  if (verb == "click" || verb == "right-click" || verb == "double-click") {
    // A widget by object name (or class), NAME#N the n-th one.
    std::string name = arg;
    int nth = 1;
    if (const auto hash = name.find('#'); hash != std::string::npos) {
      // "accept#2" gives the name "accept" and nth 2. Without digits after the mark atoi yields 0,
      // which FindWidget never matches, so the command fails.
      nth = std::atoi(name.c_str() + hash + 1);
      name.resize(hash);
    }
    QWidget* w = FindWidget(windows, name, nth);
    if (!w) return false;
    QWidget* target = ClickTarget(w);
    ClickAt(target, target->rect().center(), verb);
  } else if (verb == "click-in") {
    // A point of a widget: "click-in NAME X Y".
    std::string name;
    int x = 0, y = 0;
    // Reading by words means the name cannot hold spaces here, unlike in the click commands, which
    // take the whole argument. For an item view the point counts from its viewport's corner.
    if (!(in >> name >> x >> y)) return false;
    int nth = 1;
    if (const auto hash = name.find('#'); hash != std::string::npos) {
      nth = std::atoi(name.c_str() + hash + 1);
      name.resize(hash);
    }
    QWidget* w = FindWidget(windows, name, nth);
    if (!w) return false;
    ClickAt(ClickTarget(w), QPoint(x, y), "click");
  } else if (verb == "click-at" || verb == "right-click-at" || verb == "double-click-at") {
    int x = 0, y = 0;
    if (!front || !(in >> x >> y)) return false;
    // The point is in the front window's client area. With no child there the window itself takes
    // the click; otherwise mapFrom turns the point into the child's coordinates.
    QWidget* under = front->childAt(x, y);
    QWidget* target = under ? under : front;
    // Dropping the last three characters, "-at", leaves the kind ClickAt knows: "right-click-at"
    // becomes "right-click".
    ClickAt(target, target->mapFrom(front, QPoint(x, y)), verb.substr(0, verb.size() - 3));
  } else if (verb == "type") {
    // Typed into the focused widget, a key event with its text for each character.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) focus = front;
    if (!focus) return false;
    QTest::keyClicks(focus, QString::fromUtf8(arg.c_str()));
  } else if (verb == "key") {
    Qt::KeyboardModifiers mods;
    std::string name = arg;
    // Each prefix is tested once, in this order. "ctrl+shift+a" yields both modifiers and "a", but
    // "shift+ctrl+a" loses only "shift+" and hands "ctrl+a" to keyOf.
    for (const auto& [prefix, mod] : {std::pair{"ctrl+", Qt::ControlModifier}, std::pair{"alt+", Qt::AltModifier},
                                      std::pair{"shift+", Qt::ShiftModifier}})
      if (name.rfind(prefix, 0) == 0) {
        mods |= mod;
        name = name.substr(std::strlen(prefix));
      }
    int key = 0;
    // The one use of keyOf; it must hold a callable for this verb, as calling an empty
    // std::function throws.
    if (!keyOf(name, key)) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) focus = front;
    if (!focus) return false;
    QTest::keyClick(focus, static_cast<Qt::Key>(key), mods);
  } else if (verb == "dump") {
    std::cout << DumpWidgets(windows) << std::flush;
  } else if (verb == "focus") {
    QWidget* f = QApplication::focusWidget();
    std::cout << "focus " << (f ? f->metaObject()->className() : "none") << " \""
              << (f ? f->objectName().toStdString() : std::string()) << "\" \""
              << (f ? ShownText(f).toStdString() : std::string()) << '"' << std::endl;
  } else if (verb == "grab") {
    // With no windows the picture is null, saving it fails, and so does the command.
    if (arg.empty() || !GrabWidgets(windows).save(QString::fromStdString(arg), "PNG")) return false;
  } else if (verb == "where") {
    if (!front) return false;
    // Includes the title bar and borders, unlike the geometry in the dump.
    const QRect r = front->frameGeometry();
    std::cout << "window at " << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << std::endl;
  } else if (verb == "close") {
    // The close request the window system sends when the title bar's close button is clicked.
    if (!front || !front->windowHandle()) return false;
    QCloseEvent request;
    // The request goes to the native window's object, and Qt passes it on to the widget, which may
    // refuse it; the command reports true either way.
    QCoreApplication::sendEvent(front->windowHandle(), &request);
  } else if (verb == "wait") {
    // Keeps handling events during the wait, in milliseconds. The argument must start with a
    // number, since std::stoi throws otherwise.
    QTest::qWait(std::stoi(arg));
  } else {
    return false;
  }
  // Handles what the command left queued, such as repaints, so the next command meets the updated
  // scene. Failed commands have returned before this.
  QApplication::processEvents();
  return true;
}

}  // namespace present
