// The product's widget layer as Panelor uses it: list models with seven change notifications,
// main frames with menus and dock panels, parent windows, property-manager pages with their
// controls, and page widgets built from JSON user-interface models. The implementation stands
// over Qt Widgets; no Qt header is included here.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

class QWidget;
class IZNQUIUnitsConverter;

namespace ui_widgets {

using Json = nlohmann::ordered_json;

/// Owns one connection; copies share it, and releasing the last copy disconnects.
class ConnectionHandle {
 public:
  ConnectionHandle() = default;
  explicit ConnectionHandle(boost::signals2::connection c)
      : c_(std::make_shared<boost::signals2::scoped_connection>(std::move(c))) {}
  /// A connection whose token disconnects it when the last copy goes.
  explicit ConnectionHandle(std::shared_ptr<void> token) : token_(std::move(token)) {}
  bool connected() const { return (c_ && c_->connected()) || token_; }

 private:
  std::shared_ptr<boost::signals2::scoped_connection> c_;
  std::shared_ptr<void> token_;
};
using Connections = std::vector<ConnectionHandle>;

class IListModel;

/// A model value: 0 empty, 1 integer (not produced here), 2 double, 3 boolean, 4 string,
/// 5 a nested list model.
using ModelValue = std::variant<std::monostate, std::int64_t, double, bool, CZNQString, std::shared_ptr<IListModel>>;
/// (role number from 1, name) pairs.
using RoleNames = znq_shared_array<std::pair<std::int32_t, CZNQStringA>>;
using RoleList = znq_shared_array<std::int32_t>;

/// A list the widgets show: rows of roles, and seven notifications of its changes.
class IListModel {
 public:
  virtual int rowCount() const = 0;
  virtual ModelValue data(int row, int role) const = 0;
  virtual bool setData(int row, const ModelValue& value, int role) = 0;
  virtual RoleNames roleNames() const = 0;
  /// 1: rows are about to be added (first, count); 2: they were added.
  virtual ConnectionHandle connectRowsAboutToBeInserted(std::function<void(int, int)> f) = 0;
  virtual ConnectionHandle connectRowsInserted(std::function<void()> f) = 0;
  /// 3, 4: rows are about to be removed (first, count); they were removed.
  virtual ConnectionHandle connectRowsAboutToBeRemoved(std::function<void(int, int)> f) = 0;
  virtual ConnectionHandle connectRowsRemoved(std::function<void()> f) = 0;
  /// 5, 6: the whole content is about to be replaced; it was replaced.
  virtual ConnectionHandle connectModelAboutToBeReset(std::function<void()> f) = 0;
  virtual ConnectionHandle connectModelReset(std::function<void()> f) = 0;
  /// 7: values changed (first row, count or last row, roles).
  virtual ConnectionHandle connectDataChanged(std::function<void(int, int, const RoleList&)> f) = 0;
  virtual ~IListModel() = default;
};

/// A notification of a list model: handlers run in connection order on the UI thread, where
/// models live, so the list needs no lock. A handler may connect or disconnect others while it
/// runs (handlers connected then run from the next notification on) and may destroy the model.
template <class Signature>
class ModelSignal;
template <class... Args>
class ModelSignal<void(Args...)> {
 public:
  ModelSignal() = default;
  ModelSignal(const ModelSignal&) = delete;
  ModelSignal& operator=(const ModelSignal&) = delete;

  ConnectionHandle connect(std::function<void(Args...)> f) {
    const std::uint64_t id = ++state_->next;
    state_->handlers.push_back({id, std::move(f), true});
    std::weak_ptr<State> weak = state_;
    return ConnectionHandle(std::shared_ptr<void>(nullptr, [weak, id](void*) {
      if (auto state = weak.lock()) state->Disconnect(id);
    }));
  }
  void operator()(Args... args) {
    const std::shared_ptr<State> keep = state_;
    const std::size_t n = keep->handlers.size();
    ++keep->emitting;
    for (std::size_t i = 0; i < n; ++i) {
      Handler& slot = keep->handlers[i];  // a deque: handlers added meanwhile move nothing
      if (slot.live) slot.f(args...);
    }
    if (--keep->emitting == 0) keep->Compact();
  }
  std::size_t num_slots() const {
    std::size_t live = 0;
    for (const auto& s : state_->handlers) live += s.live ? 1 : 0;
    return live;
  }
  void disconnect_all_slots() {
    for (auto& s : state_->handlers) s.live = false;
    state_->Compact();
  }

 private:
  struct Handler {
    std::uint64_t id;
    std::function<void(Args...)> f;
    bool live;
  };
  struct State {
    std::deque<Handler> handlers;
    std::uint64_t next = 0;
    int emitting = 0;
    void Disconnect(std::uint64_t id) {
      for (auto& s : handlers)
        if (s.id == id) s.live = false;
      Compact();
    }
    void Compact() {
      if (emitting) return;
      std::erase_if(handlers, [](const Handler& s) { return !s.live; });
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// The seven notifications and their connect operations, once for every model.
class ListModelBase : public IListModel {
 public:
  ConnectionHandle connectRowsAboutToBeInserted(std::function<void(int, int)> f) override;
  ConnectionHandle connectRowsInserted(std::function<void()> f) override;
  ConnectionHandle connectRowsAboutToBeRemoved(std::function<void(int, int)> f) override;
  ConnectionHandle connectRowsRemoved(std::function<void()> f) override;
  ConnectionHandle connectModelAboutToBeReset(std::function<void()> f) override;
  ConnectionHandle connectModelReset(std::function<void()> f) override;
  ConnectionHandle connectDataChanged(std::function<void(int, int, const RoleList&)> f) override;

 protected:
  ModelSignal<void(int, int)> rowsAboutToBeInserted_;
  ModelSignal<void()> rowsInserted_;
  ModelSignal<void(int, int)> rowsAboutToBeRemoved_;
  ModelSignal<void()> rowsRemoved_;
  ModelSignal<void()> modelAboutToBeReset_;
  ModelSignal<void()> modelReset_;
  ModelSignal<void(int, int, const RoleList&)> dataChanged_;
};

/// A window pages are made in.
class IParentWindow {
 public:
  virtual ~IParentWindow() = default;
  /// Closes the window; its close notification follows, once.
  virtual void Close() = 0;
  virtual ConnectionHandle ConnectClosed(std::function<void()> f) = 0;
  /// The Qt container inside the window (the layer's own use).
  virtual QWidget* Container() const = 0;
  virtual bool IsClosed() const = 0;
  /// The title of the window (a dialog's caption).
  virtual void SetTitle(const std::wstring& title) = 0;
};

/// The top area or a dock panel of a main frame.
class IGUIPanel {
 public:
  virtual ~IGUIPanel() = default;
  virtual std::shared_ptr<IParentWindow> ParentWindow() = 0;
  virtual void SetTitle(const std::wstring& title) = 0;
  virtual std::wstring Title() const = 0;
};

class IGUIMenuItem {
 public:
  virtual ~IGUIMenuItem() = default;
  virtual ConnectionHandle ConnectActivated(std::function<void()> f) = 0;
  /// Activates the item as a click on it does.
  virtual void Trigger() = 0;
  virtual std::wstring Text() const = 0;
  virtual bool IsSeparator() const = 0;
};

class IGUIMenu {
 public:
  virtual ~IGUIMenu() = default;
  virtual std::shared_ptr<IGUIMenuItem> AddItem(const std::wstring& text) = 0;
  virtual void AddSeparator() = 0;
  /// Items and separators in order.
  virtual std::vector<std::shared_ptr<IGUIMenuItem>> Items() const = 0;
};

class IGUIMenuBar {
 public:
  virtual ~IGUIMenuBar() = default;
  virtual std::shared_ptr<IGUIMenu> AddMenu(const std::wstring& title) = 0;
  virtual std::vector<std::shared_ptr<IGUIMenu>> Menus() const = 0;
};

/// A window with a menu bar, a top area and dock panels.
class IGUIMainFrame {
 public:
  virtual ~IGUIMainFrame() = default;
  virtual std::shared_ptr<IGUIMenuBar> MenuBar() = 0;
  virtual std::shared_ptr<IGUIPanel> TopArea() = 0;
  virtual std::shared_ptr<IGUIPanel> NewDockPanel(int kind) = 0;
  virtual void Close() = 0;
  virtual ConnectionHandle ConnectClosed(std::function<void()> f) = 0;
  /// The dock panels still open, in opening order.
  virtual std::vector<std::shared_ptr<IGUIPanel>> DockPanels() const = 0;
  virtual QWidget* Window() const = 0;
};

/// The JSON pointer text that a binding's dotted path names: "." between tokens, "~2" for a
/// dot inside one ("~0" and "~1" as in the pointer's text); the empty path is the whole model.
std::string DottedPathPointer(const std::string& dotted);

/// A named entry of a user-interface model: a JSON value or a list model.
struct ModelItem {
  std::string name;
  std::variant<Json, std::shared_ptr<IListModel>> value;
};

/// A widget built from a user-interface model.
class IPageWidget {
 public:
  virtual ~IPageWidget() = default;
  virtual std::string ModelName() const = 0;
  /// The value at a JSON pointer of a named model; null when absent or the pointer is bad.
  virtual Json Read(const std::string& model, const std::string& pointer) const = 0;
  /// Writes a value: an empty path replaces the whole model, a path without a leading "/" names
  /// a top-level key. The change notification follows synchronously.
  virtual bool Write(const std::string& model, const std::string& path, const Json& value) = 0;
  /// Changes of a model as {"path": JSON pointer, "value": new value}.
  virtual ConnectionHandle ConnectModelChanged(const std::string& model, std::function<void(const Json&)> f) = 0;
  virtual ConnectionHandle ConnectCommand(const std::string& command, std::function<void(const Json&)> f) = 0;
  /// Raises a command as the widgets do.
  virtual void RaiseCommand(const std::string& command, const Json& argument) = 0;
  /// A list model entry; null when the entry is JSON or absent.
  virtual std::shared_ptr<IListModel> ListModel(const std::string& name) const = 0;
  virtual QWidget* Widget() const = 0;
};

class IGUIWidgetsBuilder {
 public:
  virtual ~IGUIWidgetsBuilder() = default;
  /// Null when the entries do not fit the model (a named entry of the wrong kind).
  virtual std::shared_ptr<IPageWidget> Build(const std::string& model_name,
                                             const std::shared_ptr<IZNQUIUnitsConverter>& units,
                                             const std::vector<ModelItem>& entries) = 0;
};

/// Shows one page widget at a time in a parent window.
class IGUIWidgetView {
 public:
  virtual ~IGUIWidgetView() = default;
  virtual bool Show(const std::shared_ptr<IPageWidget>& widget) = 0;
  virtual std::shared_ptr<IPageWidget> Shown() const = 0;
};

class IVisuWidgetFactory {
 public:
  virtual ~IVisuWidgetFactory() = default;
  virtual std::vector<std::string> ModelNames() const = 0;
};

}  // namespace ui_widgets

// ---- Property-manager pages ----

/// Any control of a page; asked for its typed interface by dynamic_pointer_cast.
class IZNQPropertyManagerPageControl {
 public:
  virtual ~IZNQPropertyManagerPageControl() = default;
  virtual int Kind() const = 0;
  virtual QWidget* Widget() const = 0;
};

class IZNQPropertyManagerPageTextbox {
 public:
  virtual ~IZNQPropertyManagerPageTextbox() = default;
  /// 3rd: the box's style (2: read-only, several lines).
  virtual void SetStyle(int style) = 0;
  virtual std::wstring Text() const = 0;
  /// 5th.
  virtual void SetText(const std::wstring& text) = 0;
  virtual void AppendText(const std::wstring& text) = 0;
};

class IZNQPropertyManagerPageTable {
 public:
  virtual ~IZNQPropertyManagerPageTable() = default;
  virtual int RowCount() const = 0;
  virtual void SetRowCount(int rows) = 0;
  virtual int ColumnCount() const = 0;
  virtual void SetColumnCount(int columns) = 0;
  virtual void SetHeader(int column, const std::wstring& text) = 0;
  virtual void SetCell(int row, int column, const std::wstring& text) = 0;
  /// Colour number 0xRRGGBB of the cell's text.
  virtual void SetCellColour(int row, int column, std::uint32_t colour) = 0;
  virtual std::wstring Header(int column) const = 0;
  virtual std::wstring Cell(int row, int column) const = 0;
  virtual std::uint32_t CellColour(int row, int column) const = 0;
  /// Columns become check boxes (the user's marks, read back with Checked).
  virtual void SetCheckable(int column, bool on) = 0;
  virtual bool Checked(int row, int column) const = 0;
  virtual void SetChecked(int row, int column, bool on) = 0;
};

class IZNQPropertyManagerPageListbox {
 public:
  virtual ~IZNQPropertyManagerPageListbox() = default;
  virtual void Clear() = 0;
  virtual void Append(const std::wstring& text) = 0;
  /// -1 when nothing is selected.
  virtual int Selected() const = 0;
  virtual void Select(int index) = 0;
  virtual int Count() const = 0;
  virtual std::wstring Entry(int index) const = 0;
};

/// The table's activation (a double click) runs the callback.
class IZNQPropertyManagerPageActivation {
 public:
  virtual ~IZNQPropertyManagerPageActivation() = default;
  virtual void SetActivated(std::function<void()> f) = 0;
  virtual void Activate() = 0;
};

class IZNQPropertyManagerPageSplitter {
 public:
  virtual ~IZNQPropertyManagerPageSplitter() = default;
  virtual std::shared_ptr<IZNQPropertyManagerPageControl> AddControl(int id, int kind, const std::wstring& caption,
                                                                     int a, int b) = 0;
  virtual void SetStretch(int pane, int stretch) = 0;
  /// 3rd: true lays the panes out top to bottom.
  virtual void SetVertical(bool vertical) = 0;
};

class IZNQPropertyManagerPageButton {
 public:
  virtual ~IZNQPropertyManagerPageButton() = default;
  virtual int Id() const = 0;
  virtual std::wstring Caption() const = 0;
};

/// 12th: the button handler; 16th: the event handler.
class IZNQPropertyManagerPageEvents {
 public:
  virtual ~IZNQPropertyManagerPageEvents() = default;
  virtual void SetButtonHandler(std::function<int(int)> f) = 0;
  virtual void SetEventHandler(std::function<int(int, int)> f) = 0;
};

class IZNQPropertyManagerPage {
 public:
  virtual ~IZNQPropertyManagerPage() = default;
  /// 7th: kinds 1 label, 3 button, 5 text box, 6 list box, 18 table, 19/20 box layouts, 21
  /// splitter. The control lands in the control with `parent_id` (0: the page).
  virtual std::shared_ptr<IZNQPropertyManagerPageControl> AddControl(int parent_id, int kind,
                                                                     const std::wstring& caption, int a, int b,
                                                                     void* extra) = 0;
  /// 10th.
  virtual std::shared_ptr<IZNQPropertyManagerPageEvents> Events() = 0;
  virtual std::vector<std::shared_ptr<IZNQPropertyManagerPageControl>> Controls() const = 0;
  virtual QWidget* Widget() const = 0;
};

/// The layer's factory functions; an empty result is failure.
namespace Vexui {
/// A main frame inside the parent window (a top-level frame when the parent is null).
std::shared_ptr<ui_widgets::IGUIMainFrame> createEmbededMainFrame(const std::shared_ptr<ui_widgets::IParentWindow>& parent);
std::shared_ptr<IZNQPropertyManagerPage> createPropertyManagerPage(const std::wstring& title, int flags,
                                                                   const std::shared_ptr<IZNQUIUnitsConverter>& units,
                                                                   const std::shared_ptr<ui_widgets::IParentWindow>& parent);
std::shared_ptr<ui_widgets::IGUIWidgetView> createWidgetView(const std::shared_ptr<ui_widgets::IParentWindow>& parent);
std::shared_ptr<ui_widgets::IGUIWidgetsBuilder> createWidgetsBuilder();
/// A top-level window for a dialog (a child of the parent's window when given).
std::shared_ptr<ui_widgets::IParentWindow> createWidgetDialogView(const std::shared_ptr<ui_widgets::IParentWindow>& parent);
std::shared_ptr<ui_widgets::IVisuWidgetFactory> createVisuWidgetFactory();
/// A top-level window of its own, for hosts without a window (the demo, tests).
std::shared_ptr<ui_widgets::IParentWindow> createTopLevelWindow(const std::wstring& title);
}  // namespace Vexui
