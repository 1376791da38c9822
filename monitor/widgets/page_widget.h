// The page widget: named JSON models and list models with change and command notifications,
// and the Qt form that shows them. Forms are chosen by model name. Private to the widget layer.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "monitor/widgets/ui_widgets.h"

namespace ui_widgets {

class PageWidget;

/// A member of a model's object; `fallback` for anything else (a model may hold any value, so
/// the forms read it this way only).
inline Json Member(const Json& object, const char* key, const Json& fallback = Json()) {
  if (!object.is_object()) return fallback;
  const auto it = object.find(key);
  return it == object.end() ? fallback : *it;
}

/// The Qt face of one model name.
class Form {
 public:
  virtual ~Form() = default;
  virtual QWidget* widget() const = 0;
  /// A JSON model changed at `path` (written by code or by the form itself).
  virtual void Refresh(const std::string& model, const std::string& path) = 0;
};

/// Makes the form of a model name over a page widget (a generic one for unknown names).
std::unique_ptr<Form> MakeForm(PageWidget& page);
/// The library dialog's form ("IQARNLibrary").
std::unique_ptr<Form> MakeLibraryForm(PageWidget& page);
/// The project dialog's form ("IQARNMainDialog").
std::unique_ptr<Form> MakeProjectForm(PageWidget& page);

class PageWidget : public IPageWidget {
 public:
  PageWidget(std::string name, std::shared_ptr<IZNQUIUnitsConverter> units, const std::vector<ModelItem>& entries);
  ~PageWidget() override;
  /// Makes the form; separate from construction so that forms can read the models.
  void MakeWidget();

  std::string ModelName() const override { return name_; }
  Json Read(const std::string& model, const std::string& pointer) const override;
  bool Write(const std::string& model, const std::string& path, const Json& value) override;
  ConnectionHandle ConnectModelChanged(const std::string& model, std::function<void(const Json&)> f) override;
  ConnectionHandle ConnectCommand(const std::string& command, std::function<void(const Json&)> f) override;
  void RaiseCommand(const std::string& command, const Json& argument) override;
  std::shared_ptr<IListModel> ListModel(const std::string& name) const override;
  QWidget* Widget() const override;

  const std::map<std::string, Json>& models() const { return models_; }
  /// The units converter the page was built with (may be null).
  const std::shared_ptr<IZNQUIUnitsConverter>& units() const { return units_; }

 private:
  std::string name_;
  std::shared_ptr<IZNQUIUnitsConverter> units_;
  std::map<std::string, Json> models_;
  std::map<std::string, std::shared_ptr<IListModel>> lists_;
  std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const Json&)>>> changes_;
  std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const Json&)>>> commands_;
  std::unique_ptr<Form> form_;
};

}  // namespace ui_widgets
