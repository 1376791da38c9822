/*
 * Builds the Qt windows behind the layer's interfaces: main frames with dock panels and menus, and
 * separate top-level windows. The close button of a dock or top-level window goes through
 * ClosingWidget into QtParentWindow::Close, which notifies listeners first and takes the widget
 * down afterwards. MainFrame has its own Close, which closes its panels before it reports itself
 * closed. Qt may delete a widget early, so wrappers hold widgets by QPointer, and close callbacks
 * stored in widgets hold only weak pointers back. The Vexui functions are the way in and give null
 * while there is no QApplication.
 */
#include "monitor/widgets/frames.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui_widgets {

QtParentWindow::QtParentWindow(QWidget* container, std::function<void()> remove)
    : container_(container), remove_(std::move(remove)) {}

// Destruction alone neither fires the notification nor runs `remove_`; only Close does.
QtParentWindow::~QtParentWindow() = default;

// The object must be owned by a shared_ptr, since shared_from_this is used here. Listeners run
// while the container still stands, because `remove_` comes last.
void QtParentWindow::Close() {
  if (closed_) return;
  // Set before the signal fires, so a listener that calls Close again returns at once and already
  // sees IsClosed() as true.
  closed_ = true;
  // A listener may drop the last outside reference; this one keeps the members valid until the
  // function ends.
  auto keep = shared_from_this();
  closed_signal_();
  closed_signal_.disconnect_all_slots();
  if (remove_) {
    // Moved to a local first, so the callback and what it captured are released once it has run.
    auto remove = std::move(remove_);
    remove_ = nullptr;
    remove();
  }
}

void QtParentWindow::SetTitle(const std::wstring& title) {
  // The title goes to the top-level widget around the container, which need not be the container
  // itself.
  if (container_) container_->window()->setWindowTitle(QString::fromStdWString(title));
}

ConnectionHandle QtParentWindow::ConnectClosed(std::function<void()> f) {
  return ConnectionHandle(closed_signal_.connect(std::move(f)));
}

namespace {

constexpr int kDockMinimumWidth = 200;

// The result always has a layout, which code that embeds a page or a frame relies on to add its
// widget. The zero margins let that widget fill the container.
QWidget* NewContainer(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return w;
}

/// A window whose close button goes through the parent window's own close.
template <class Base>
class ClosingWidget : public Base {
 public:
  using Base::Base;
  std::function<void()> on_close;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (on_close) {
      // Ignoring the event stops Qt from closing the widget itself; `on_close` decides when it is
      // hidden and deleted.
      event->ignore();
      // The copy keeps the callable alive while it runs, even if the member is replaced meanwhile.
      auto f = on_close;
      f();
    } else {
      Base::closeEvent(event);
    }
  }
};

// One entry of a menu, or a separator, which has no action and never activates. A click on the
// action and a direct call of Trigger take the same path to the listeners.
class MenuItem : public IGUIMenuItem {
 public:
  MenuItem(QAction* action, std::wstring text, bool separator)
      : action_(action), text_(std::move(text)), separator_(separator) {
    if (action_)
      QObject::connect(action_, &QAction::triggered, [this] { Trigger(); });
  }
  ConnectionHandle ConnectActivated(std::function<void()> f) override {
    return ConnectionHandle(activated_.connect(std::move(f)));
  }
  void Trigger() override {
    if (!separator_) activated_();
  }
  std::wstring Text() const override { return text_; }
  bool IsSeparator() const override { return separator_; }

 private:
  QPointer<QAction> action_;
  std::wstring text_;
  bool separator_;
  boost::signals2::signal<void()> activated_;
};

class Menu : public IGUIMenu {
 public:
  explicit Menu(QMenu* menu) : menu_(menu) {}
  std::shared_ptr<IGUIMenuItem> AddItem(const std::wstring& text) override {
    // When the Qt menu is gone the item is still made, without an action, and can be activated
    // through Trigger.
    QAction* action = menu_ ? menu_->addAction(QString::fromStdWString(text)) : nullptr;
    auto item = std::make_shared<MenuItem>(action, text, false);
    items_.push_back(item);
    return item;
  }
  void AddSeparator() override {
    if (menu_) menu_->addSeparator();
    // Separators are recorded too, so Items() keeps the order in which the menu was filled.
    items_.push_back(std::make_shared<MenuItem>(nullptr, L"", true));
  }
  std::vector<std::shared_ptr<IGUIMenuItem>> Items() const override { return items_; }

 private:
  QPointer<QMenu> menu_;
  std::vector<std::shared_ptr<IGUIMenuItem>> items_;
};

class MenuBar : public IGUIMenuBar {
 public:
  explicit MenuBar(QMenuBar* bar) : bar_(bar) {}
  std::shared_ptr<IGUIMenu> AddMenu(const std::wstring& title) override {
    QMenu* menu = bar_ ? bar_->addMenu(QString::fromStdWString(title)) : nullptr;
    auto m = std::make_shared<Menu>(menu);
    menus_.push_back(m);
    return m;
  }
  std::vector<std::shared_ptr<IGUIMenu>> Menus() const override { return menus_; }

 private:
  QPointer<QMenuBar> bar_;
  std::vector<std::shared_ptr<IGUIMenu>> menus_;
};

class Panel : public IGUIPanel {
 public:
  Panel(std::shared_ptr<QtParentWindow> window, QDockWidget* dock) : window_(std::move(window)), dock_(dock) {}
  std::shared_ptr<IParentWindow> ParentWindow() override { return window_; }
  void SetTitle(const std::wstring& title) override {
    // Kept here as well because the top area has no dock to carry a title.
    title_ = title;
    if (dock_) dock_->setWindowTitle(QString::fromStdWString(title));
  }
  std::wstring Title() const override { return title_; }
  bool closed() const { return window_->IsClosed(); }

 private:
  std::shared_ptr<QtParentWindow> window_;
  QPointer<QDockWidget> dock_;
  std::wstring title_;
};

class MainFrame : public IGUIMainFrame, public std::enable_shared_from_this<MainFrame> {
 public:
  explicit MainFrame(QWidget* parent_container) {
    window_ = new ClosingWidget<QMainWindow>();
    if (parent_container) {
      // A QMainWindow is a top-level window by default; the plain widget flag lets it sit inside
      // the container. The container must already have a layout, as the next step uses it
      // unchecked.
      window_->setWindowFlags(Qt::Widget);
      parent_container->layout()->addWidget(window_);
    } else {
      // The frame's destructor deletes the window, so Qt must not do so on close.
      window_->setAttribute(Qt::WA_DeleteOnClose, false);
      window_->resize(900, 640);
      window_->show();
    }
    window_->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    QWidget* top = NewContainer(window_);
    // The top area holds a bar: the dock panels below take the room it does not need.
    top->setMaximumHeight(180);
    window_->setCentralWidget(top);
    // The top area has no `remove` callback: closing it only notifies its listeners, and the
    // widget stays until the window goes.
    top_ = std::make_shared<Panel>(std::make_shared<QtParentWindow>(top, nullptr), nullptr);
    window_->setWindowTitle(QStringLiteral("Solver monitor"));
  }
  ~MainFrame() override {
    // Deferred, because the last reference may go while the window is still handling an event.
    if (window_) window_->deleteLater();
  }
  // Separate from the constructor because weak_from_this is empty until make_shared has finished.
  // Until this has run, the close button gets Qt's default handling and Close is not called.
  void Init() {
    std::weak_ptr<MainFrame> weak = weak_from_this();
    // The cast holds because the constructor creates no other type. A strong pointer here would
    // keep the frame alive through a widget that only the frame's destructor deletes.
    static_cast<ClosingWidget<QMainWindow>*>(window_.data())->on_close = [weak] {
      if (auto self = weak.lock()) self->Close();
    };
  }

  std::shared_ptr<IGUIMenuBar> MenuBar() override {
    // Made on first use, since QMainWindow::menuBar() creates a bar when there is none. The class
    // name is qualified because this method hides it inside MainFrame.
    if (!menu_bar_) menu_bar_ = std::make_shared<ui_widgets::MenuBar>(window_ ? window_->menuBar() : nullptr);
    return menu_bar_;
  }
  std::shared_ptr<IGUIPanel> TopArea() override { return top_; }
  std::shared_ptr<IGUIPanel> NewDockPanel(int) override {
    auto* dock = new ClosingWidget<QDockWidget>(window_);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    QWidget* container = NewContainer(dock);
    // Side by side in the bottom area a view keeps room for a column or two of its table.
    container->setMinimumWidth(kDockMinimumWidth);
    dock->setWidget(container);
    // The title bar's float and close buttons show only a picture: a tip says what each does.
    if (auto* b = dock->findChild<QAbstractButton*>("qt_dockwidget_floatbutton")) b->setToolTip("Float");
    if (auto* b = dock->findChild<QAbstractButton*>("qt_dockwidget_closebutton")) b->setToolTip("Close");
    // The dock is a child of the main window and can be deleted with it before the panel's window
    // is closed; the guard then turns null and the callback does nothing.
    QPointer<QDockWidget> guard(dock);
    auto window = std::make_shared<QtParentWindow>(container, [guard] {
      if (guard) {
        guard->hide();
        // Deferred because the close usually starts in this dock's own closeEvent, which must
        // return before the dock is deleted.
        guard->deleteLater();
      }
    });
    std::weak_ptr<QtParentWindow> weak = window;
    dock->on_close = [weak] {
      if (auto w = weak.lock()) w->Close();
    };
    auto panel = std::make_shared<Panel>(window, dock);
    // The frame shares ownership, so a panel stays open even when the caller drops the returned
    // pointer.
    docks_.push_back(panel);
    if (window_) {
      window_->addDockWidget(Qt::BottomDockWidgetArea, dock);
      dock->show();
    }
    return panel;
  }
  // With three docks of which one is already closed, listeners hear two dock closes, then the top
  // area's, then the frame's own. Panels closed earlier return at once from their own Close.
  void Close() override {
    if (closed_) return;
    closed_ = true;
    auto keep = shared_from_this();
    // The views close with their windows before the frame reports its own close.
    auto docks = docks_;
    for (auto& d : docks) d->ParentWindow()->Close();
    top_->ParentWindow()->Close();
    closed_signal_();
    closed_signal_.disconnect_all_slots();
    // Hidden rather than closed: close() would send another close event through `on_close`. The
    // widget is deleted with the frame.
    if (window_) window_->hide();
  }
  ConnectionHandle ConnectClosed(std::function<void()> f) override {
    return ConnectionHandle(closed_signal_.connect(std::move(f)));
  }
  // Closed panels stay in `docks_` and are filtered out here. If the second of three has been
  // closed, the result is the first and third, in creation order.
  std::vector<std::shared_ptr<IGUIPanel>> DockPanels() const override {
    std::vector<std::shared_ptr<IGUIPanel>> open;
    for (const auto& d : docks_)
      if (!d->closed()) open.push_back(d);
    return open;
  }
  QWidget* Window() const override { return window_; }
  /// The connection to the close of the window the frame is embedded in.
  ConnectionHandle parent_closed;

 private:
  QPointer<QMainWindow> window_;
  std::shared_ptr<Panel> top_;
  std::vector<std::shared_ptr<Panel>> docks_;
  std::shared_ptr<ui_widgets::MenuBar> menu_bar_;
  boost::signals2::signal<void()> closed_signal_;
  bool closed_ = false;
};

// The returned pointer is the only owner of the parent window, so the caller keeps it for as long
// as the close button is to work. With a `parent` the window is a dialog that Qt deletes along
// with it.
std::shared_ptr<IParentWindow> NewTopLevel(const std::wstring& title, QWidget* parent) {
  auto* w = new ClosingWidget<QWidget>(parent, parent ? Qt::Dialog : Qt::Window);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(4, 4, 4, 4);
  w->setWindowTitle(QString::fromStdWString(title));
  w->resize(520, 420);
  QPointer<QWidget> guard(w);
  auto window = std::make_shared<QtParentWindow>(w, [guard] {
    if (guard) {
      guard->hide();
      guard->deleteLater();
    }
  });
  std::weak_ptr<QtParentWindow> weak = window;
  w->on_close = [weak] {
    if (auto p = weak.lock()) p->Close();
  };
  w->show();
  return window;
}

}  // namespace
}  // namespace ui_widgets

namespace Vexui {

// Without a parent the frame is a window of its own; a parent that is closed or has lost its
// container gives null.
std::shared_ptr<ui_widgets::IGUIMainFrame> createEmbededMainFrame(
    const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  if (!QApplication::instance()) return nullptr;
  if (parent && (parent->IsClosed() || !parent->Container())) return nullptr;
  auto frame = std::make_shared<ui_widgets::MainFrame>(parent ? parent->Container() : nullptr);
  frame->Init();
  if (parent) {
    // Weak, so that the parent's signal does not keep the frame alive. If the frame was closed
    // first, its Close simply returns.
    std::weak_ptr<ui_widgets::MainFrame> weak = frame;
    // The frame closes with the window it is embedded in.
    frame->parent_closed = parent->ConnectClosed([weak] {
      if (auto f = weak.lock()) f->Close();
    });
  }
  return frame;
}

std::shared_ptr<ui_widgets::IParentWindow> createWidgetDialogView(
    const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  if (!QApplication::instance()) return nullptr;
  // The dialog is owned by the whole window around the container, not by the container. Without a
  // parent or container it has no owner.
  QWidget* owner = parent && parent->Container() ? parent->Container()->window() : nullptr;
  return ui_widgets::NewTopLevel(L"", owner);
}

std::shared_ptr<ui_widgets::IParentWindow> createTopLevelWindow(const std::wstring& title) {
  if (!QApplication::instance()) return nullptr;
  return ui_widgets::NewTopLevel(title, nullptr);
}

}  // namespace Vexui
