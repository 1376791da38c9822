/*
 * Keeps the JSON models and item lists behind one form and carries changes between the form and
 * its owner. Builder creates a PageWidget from the entries and then has it make its form, which
 * reads through Read, stores edits through Write and sends user actions through RaiseCommand. A
 * successful Write refreshes the form first and then tells the model's listeners. WidgetView
 * places a page's widget in a parent window's container and shows one page at a time.
 */
#include "monitor/widgets/page_widget.h"

#include <QApplication>
#include <QLayout>

#include "platform/base/text.h"

namespace ui_widgets {

namespace {

/// "/" and "~" of a key escaped as a JSON pointer token.
std::string EscapeToken(const std::string& key) {
  // Going through the key once keeps the escapes themselves from being escaped again: "a/b~c"
  // becomes "a~1b~0c".
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

/// True when every key and string of `value` is UTF-8: the model is written out as JSON text,
/// which cannot carry anything else.
bool HoldsOnlyUtf8(const Json& value) {
  if (value.is_string()) return platform::IsValidUtf8(value.get_ref<const std::string&>());
  if (value.is_object()) {
    for (const auto& [key, item] : value.items())
      if (!platform::IsValidUtf8(key) || !HoldsOnlyUtf8(item)) return false;
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (!HoldsOnlyUtf8(item)) return false;
  }
  // Numbers, booleans and null hold no text and pass.
  return true;
}

}  // namespace

// Dots separate the levels and "~2" stands for a dot inside a key: "a.b~2c.d" becomes "/a/b.c/d".
// Other "~" sequences are copied unchanged, so "~0" and "~1" keep their JSON pointer meaning. An
// empty path stays empty and means the whole model.
std::string DottedPathPointer(const std::string& dotted) {
  if (dotted.empty()) return dotted;
  std::string text = "/";
  for (std::size_t i = 0; i < dotted.size(); ++i) {
    if (dotted[i] == '.') {
      text += '/';
    } else if (dotted[i] == '~' && i + 1 < dotted.size() && dotted[i + 1] == '2') {
      text += '.';
      ++i;
    } else {
      text += dotted[i];
    }
  }
  return text;
}

PageWidget::PageWidget(std::string name, std::shared_ptr<IZNQUIUnitsConverter> units,
                       const std::vector<ModelItem>& entries)
    : name_(std::move(name)), units_(std::move(units)) {
  // JSON entries are copied into the page, while lists stay shared with the caller. When a name
  // repeats within one kind, the last entry wins.
  for (const auto& e : entries) {
    if (const auto* json = std::get_if<Json>(&e.value))
      models_[e.name] = *json;
    else
      lists_[e.name] = std::get<std::shared_ptr<IListModel>>(e.value);
  }
}

PageWidget::~PageWidget() {
  // The form's widgets read this page: they leave the screen now and go once their own events
  // are done (a click may be what destroys the page).
  if (form_ && form_->widget()) {
    QWidget* w = form_->widget();
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  }
}

// Not part of the constructor, because the form gets the finished page and may use it while being
// built. `form_` is still null during that time, so a write made then changes the model without a
// Refresh.
void PageWidget::MakeWidget() { form_ = MakeForm(*this); }

// Returns a copy. An unknown model, a missing path and a malformed pointer all give null, just
// like a stored null. An empty pointer reads the whole model.
Json PageWidget::Read(const std::string& model, const std::string& pointer) const {
  auto it = models_.find(model);
  if (it == models_.end()) return nullptr;
  try {
    const Json::json_pointer p(pointer);
    return it->second.contains(p) ? it->second.at(p) : Json();
  } catch (const Json::exception&) {
    return nullptr;
  }
}

bool PageWidget::Write(const std::string& model, const std::string& path, const Json& value) {
  // Text that is not UTF-8 is refused here, where it comes in, rather than where the model is
  // written out.
  if (!platform::IsValidUtf8(path) || !HoldsOnlyUtf8(value)) return false;
  std::string pointer = path;
  // A path without a leading slash is one top-level key, not a chain of levels: "a/b" becomes
  // "/a~1b".
  if (!pointer.empty() && pointer[0] != '/') pointer = "/" + EscapeToken(pointer);
  // An unknown name starts as a null model, which the first write of a member turns into an object
  // below.
  Json& root = models_[model];
  try {
    if (pointer.empty()) {
      root = value;
    } else {
      // Only a member of an existing object, or an existing or the next array element, is
      // written: a path never creates the levels above it.
      const Json::json_pointer p(pointer);
      const Json::json_pointer parent = p.parent_pointer();
      if (!root.contains(parent) && !parent.empty()) return false;
      Json& holder = parent.empty() ? root : root.at(parent);
      if (holder.is_null() && parent.empty()) holder = Json::object();
      const std::string& last = p.back();
      if (holder.is_object()) {
        holder[last] = value;
      } else if (holder.is_array()) {
        if (last == "-") {
          holder.push_back(value);
        } else {
          // Text that is not a number makes stoul throw, which ends in the catch below. Comparing
          // the number with its text refuses forms such as "02" or "2x". In an array of three, "1"
          // replaces an element, "3" appends and "4" is refused.
          const std::size_t index = std::stoul(last);
          if (index > holder.size() || std::to_string(index) != last) return false;
          if (index == holder.size())
            holder.push_back(value);
          else
            holder[index] = value;
        }
      } else {
        return false;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  // The form and the listeners get the full pointer, so a write to "x" is reported as "/x". An
  // append through "-" is reported with the "-", not with the new index.
  if (form_) form_->Refresh(model, pointer);
  auto it = changes_.find(model);
  if (it != changes_.end()) (*it->second)(Json{{"path", pointer}, {"value", value}});
  return true;
}

ConnectionHandle PageWidget::ConnectModelChanged(const std::string& model, std::function<void(const Json&)> f) {
  // The signal is made for the first subscriber, and the model need not exist yet. Write only
  // looks signals up, so a model without listeners costs nothing.
  auto& s = changes_[model];
  if (!s) s = std::make_unique<boost::signals2::signal<void(const Json&)>>();
  return ConnectionHandle(s->connect(std::move(f)));
}

ConnectionHandle PageWidget::ConnectCommand(const std::string& command, std::function<void(const Json&)> f) {
  auto& s = commands_[command];
  if (!s) s = std::make_unique<boost::signals2::signal<void(const Json&)>>();
  return ConnectionHandle(s->connect(std::move(f)));
}

// A command nobody has subscribed to is dropped silently. An exception also skips the handlers
// after the one that threw.
void PageWidget::RaiseCommand(const std::string& command, const Json& argument) {
  auto it = commands_.find(command);
  if (it == commands_.end()) return;
  // A handler's error ends the command, never the widgets' event loop.
  try {
    (*it->second)(argument);
  } catch (const std::exception&) {
  }
}

std::shared_ptr<IListModel> PageWidget::ListModel(const std::string& name) const {
  auto it = lists_.find(name);
  return it == lists_.end() ? nullptr : it->second;
}

QWidget* PageWidget::Widget() const { return form_ ? form_->widget() : nullptr; }

namespace {

class Builder : public IGUIWidgetsBuilder {
 public:
  std::shared_ptr<IPageWidget> Build(const std::string& model_name, const std::shared_ptr<IZNQUIUnitsConverter>& units,
                                     const std::vector<ModelItem>& entries) override {
    if (model_name.empty()) return nullptr;
    auto page = std::make_shared<PageWidget>(model_name, units, entries);
    page->MakeWidget();
    return page;
  }
};

class WidgetView : public IGUIWidgetView {
 public:
  explicit WidgetView(std::shared_ptr<IParentWindow> parent) : parent_(std::move(parent)) {}
  bool Show(const std::shared_ptr<IPageWidget>& widget) override {
    // Checked on every call, since the parent can close after the view was made. A page without a
    // form has no widget and is refused as well.
    if (!widget || !parent_ || parent_->IsClosed() || !parent_->Container() || !widget->Widget()) return false;
    QWidget* container = parent_->Container();
    // The previous widget is only hidden and stays in the container's layout, so showing it again
    // needs no new placement. Showing the current page again does not hide it first.
    if (shown_ && shown_ != widget && shown_->Widget()) shown_->Widget()->hide();
    if (widget->Widget()->parentWidget() != container) {
      widget->Widget()->setParent(container);
      if (container->layout()) container->layout()->addWidget(widget->Widget());
    }
    widget->Widget()->show();
    // Keeps the page alive while it is on screen; the previous page loses this reference.
    shown_ = widget;
    return true;
  }
  std::shared_ptr<IPageWidget> Shown() const override { return shown_; }

 private:
  std::shared_ptr<IParentWindow> parent_;
  std::shared_ptr<IPageWidget> shown_;
};

class VisuFactory : public IVisuWidgetFactory {
 public:
  std::vector<std::string> ModelNames() const override {
    return {"MonitorTopBar", "MonitorGoalsPlotView", "GoalsSelectionDialog", "IQARNMainDialog", "IQARNLibrary"};
  }
};

}  // namespace
}  // namespace ui_widgets

namespace Vexui {

std::shared_ptr<ui_widgets::IGUIWidgetView> createWidgetView(const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  if (!parent || parent->IsClosed()) return nullptr;
  return std::make_shared<ui_widgets::WidgetView>(parent);
}

std::shared_ptr<ui_widgets::IGUIWidgetsBuilder> createWidgetsBuilder() {
  if (!QApplication::instance()) return nullptr;
  return std::make_shared<ui_widgets::Builder>();
}

// Needs no QApplication, as the factory only lists names and makes no widgets.
std::shared_ptr<ui_widgets::IVisuWidgetFactory> createVisuWidgetFactory() {
  return std::make_shared<ui_widgets::VisuFactory>();
}

}  // namespace Vexui
