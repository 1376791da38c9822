// The project dialog's form ("IQARNMainDialog"): a set-up tab with a box per substance holding
// its boundary-condition features (each with its annotation switch and main parameter, both
// bound to the project model, its face selection and its presets), the ambient parameters'
// switch; and a calculation tab with play, the CAD model check and the result displays.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "monitor/widgets/page_widget.h"
#include "platform/units/units_converter.h"

namespace ui_widgets {
// A named namespace: the layer's files are compiled in one unity batch.
namespace project_form {
namespace {

QString Text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

/// An array member; an empty array for anything else.
Json Array(const Json& object, const char* key) {
  const Json value = Member(object, key);
  return value.is_array() ? value : Json::array();
}

/// The project-model pointer a binding object names; empty when it is none.
std::string BoundPointer(const Json& binding) {
  if (Member(binding, "source") != Json("projectModel")) return {};
  const Json path = Member(binding, "sourcePath");
  return path.is_string() ? DottedPathPointer(path.get<std::string>()) : std::string();
}

/// One feature's face selection: the names of its items, the pick switch and the removal.
struct SelectorWidgets {
  QListWidget* items = nullptr;
  QToolButton* pick = nullptr;
  QToolButton* remove = nullptr;
};

class ProjectForm : public Form {
 public:
  explicit ProjectForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName("IQARNMainDialog");
    auto* column = new QVBoxLayout(root_);
    title_ = new QLabel(root_);
    title_->setObjectName("title");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    column->addWidget(title_);
    tabs_ = new QTabWidget(root_);
    tabs_->setObjectName("projectTabIndex");
    column->addWidget(tabs_, 1);

    // Set-up: the substances with their features, in a scrolling area.
    auto* scroll = new QScrollArea(tabs_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setup_ = new QWidget(scroll);
    new QVBoxLayout(setup_);
    scroll->setWidget(setup_);
    tabs_->addTab(scroll, "Set-up");

    // Calculation: play, the CAD model check and what the results show.
    auto* calculation = new QWidget(tabs_);
    auto* calc = new QVBoxLayout(calculation);
    auto* row = new QHBoxLayout();
    calc->addLayout(row);
    play_ = new QPushButton("Run", calculation);
    play_->setObjectName("playCommand");
    QObject::connect(play_, &QPushButton::clicked, [this] { page_.RaiseCommand("playCommand", Json::object()); });
    row->addWidget(play_);
    running_ = new QLabel(calculation);
    running_->setObjectName("calculation");
    row->addWidget(running_, 1);
    auto* cad = new QPushButton("Check the CAD model", calculation);
    cad->setObjectName("checkCADModelChange");
    cad->setToolTip("Look for changes of the CAD model since the project was set up");
    QObject::connect(cad, &QPushButton::clicked, [this] { page_.RaiseCommand("checkCADModelChange", Json::object()); });
    row->addWidget(cad);
    auto* displays = new QGroupBox("Show in the model", calculation);
    auto* shown = new QVBoxLayout(displays);
    for (const auto& [key, text] : {std::pair{"cutplot", "Cut plot"}, std::pair{"flowtraj", "Flow trajectories"}}) {
      auto* box = new QCheckBox(text, displays);
      box->setObjectName(QString(key) + "/visible");
      box->setToolTip(QString("Show or hide the project's first ") + QString(text).toLower());
      Bind(box, std::string("/") + key + "/visible");
      shown->addWidget(box);
    }
    calc->addWidget(displays);
    calc->addStretch(1);
    tabs_->addTab(calculation, "Calculation");
    QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int index) {
      if (!filling_) Write("uiModel", "/projectTabIndex", Json(index));
    });
    Rebuild();
  }
  QWidget* widget() const override { return root_; }

  void Refresh(const std::string& model, const std::string& path) override {
    if (!root_) return;
    // The project model comes back refilled from the project also after the form's own edit:
    // a feature shows under every substance, so its other switches and fields follow it.
    if (model == "projectModel") {
      ShowBoundValues();
      return;
    }
    if (writing_) return;
    if (model != "uiModel") return;
    const std::string substances = "/substances";
    if (path.empty() || path == substances || path == "/ambientParameters") {
      Rebuild();
      return;
    }
    if (path.rfind(substances + "/", 0) == 0) {
      // A selection changed (or a record's member): the selectors follow, the rest stays.
      for (const auto& [selector, widgets] : selectors_)
        if (path.rfind(selector, 0) == 0 || selector.rfind(path, 0) == 0) ShowSelector(selector, widgets);
      return;
    }
    ShowSwitches();
  }

 private:
  /// The set-up anew from the model: a box per substance, a row per feature.
  void Rebuild() {
    filling_ = true;
    // The old widgets go once their own events are done (a click may be what rebuilds).
    for (QObject* child : setup_->children())
      if (auto* w = qobject_cast<QWidget*>(child)) {
        w->hide();
        w->deleteLater();
      }
    selectors_.clear();
    values_.clear();
    checks_.clear();
    ambient_ = nullptr;
    const Json ui = page_.Read("uiModel", "");
    title_->setText(Text(Member(ui, "title")));
    const Json substances = Array(ui, "substances");
    for (std::size_t i = 0; i < substances.size(); ++i) {
      const Json& substance = substances[i];
      auto* group = new QGroupBox(Text(Member(substance, "title")), setup_);
      group->setObjectName(QString("substance %1").arg(i));
      auto* rows = new QVBoxLayout(group);
      const Json features = Array(substance, "features");
      for (std::size_t j = 0; j < features.size(); ++j)
        AddFeature(group, rows, features[j], "/substances/" + std::to_string(i) + "/features/" + std::to_string(j));
      if (features.empty()) rows->addWidget(new QLabel("No boundary conditions", group));
      setup_->layout()->addWidget(group);
    }
    if (ui.contains("ambientParameters")) {
      ambient_ = new QCheckBox("Show the ambient parameters", setup_);
      ambient_->setObjectName("ambientParameters/visible");
      ambient_->setToolTip("Show or hide the ambient parameters in the model");
      QObject::connect(ambient_, &QCheckBox::toggled, [this](bool on) {
        if (!filling_) Write("uiModel", "/ambientParameters/visible", Json(on));
      });
      setup_->layout()->addWidget(ambient_);
    }
    static_cast<QVBoxLayout*>(setup_->layout())->addStretch(1);
    filling_ = false;
    ShowBoundValues();
    ShowSwitches();
  }

  /// One feature: its annotation switch, its main parameter, its faces and its presets.
  void AddFeature(QWidget* group, QVBoxLayout* rows, const Json& feature, const std::string& at) {
    const Json header = Member(feature, "header");
    auto* line = new QHBoxLayout();
    rows->addLayout(line);
    auto* annotation = new QCheckBox(Text(Member(header, "title")), group);
    const std::string checked = BoundPointer(Member(header, "checked"));
    annotation->setObjectName(Text(Member(Member(header, "checked"), "sourcePath")));
    annotation->setToolTip("Show the annotation of this condition in the model");
    annotation->setMinimumWidth(130);
    if (!checked.empty())
      QObject::connect(annotation, &QCheckBox::toggled, [this, checked](bool on) {
        if (!filling_) Write("projectModel", checked, Json(on));
      });
    checks_.push_back({annotation, checked});
    line->addWidget(annotation);

    const Json param = Member(feature, "param");
    auto* name = new QLabel(Text(Member(param, "parameterName")), group);
    name->setMinimumWidth(80);
    line->addWidget(name);
    auto* value = new QLineEdit(group);
    const std::string bound = BoundPointer(Member(param, "value"));
    value->setObjectName(Text(Member(Member(param, "value"), "sourcePath")));
    value->setToolTip("The condition's main parameter");
    value->setMaximumWidth(140);
    const Json unit = Member(param, "unitType");
    const int kind = unit.is_number_integer() ? unit.get<int>() : 0;
    if (!bound.empty()) {
      QObject::connect(value, &QLineEdit::editingFinished, [this, value, bound, kind] { TakeValue(value, bound, kind); });
      values_.push_back({value, bound, kind});
    }
    line->addWidget(value);

    auto* presets = new QToolButton(group);
    presets->setText("Presets...");
    presets->setObjectName(QString::fromStdString(at + "/openLibrary"));
    presets->setToolTip("Choose a preset for this condition from the library");
    const Json type = Member(feature, "presetType");
    QObject::connect(presets, &QToolButton::clicked, [this, type] {
      page_.RaiseCommand("openLibrary", Json{{"presetType", type.is_string() ? type : Json("")}});
    });
    line->addWidget(presets);
    line->addStretch(1);

    // The faces: the selector's items, picked in the model while the pick switch is on.
    const std::string selector = at + "/selector";
    SelectorWidgets s;
    auto* faces = new QHBoxLayout();
    rows->addLayout(faces);
    s.items = new QListWidget(group);
    s.items->setObjectName(QString::fromStdString(selector));
    s.items->setSelectionMode(QAbstractItemView::ExtendedSelection);
    s.items->setMaximumHeight(64);
    s.items->setToolTip("The faces this condition applies to");
    QObject::connect(s.items, &QListWidget::itemSelectionChanged, [this, selector] { TakeSelectedFaces(selector); });
    faces->addWidget(s.items, 1);
    auto* buttons = new QVBoxLayout();
    faces->addLayout(buttons);
    s.pick = new QToolButton(group);
    s.pick->setText("Pick faces");
    s.pick->setObjectName(QString::fromStdString(selector + "/activeSelectionInput"));
    s.pick->setToolTip("Pick this condition's faces in the model");
    s.pick->setCheckable(true);
    QObject::connect(s.pick, &QToolButton::toggled, [this, selector](bool on) {
      if (!filling_) Write("uiModel", selector + "/activeSelectionInput", Json(on));
    });
    buttons->addWidget(s.pick);
    s.remove = new QToolButton(group);
    s.remove->setText("Remove");
    s.remove->setObjectName(QString::fromStdString(selector + "/remove"));
    s.remove->setToolTip("Remove the chosen faces from the condition");
    QObject::connect(s.remove, &QToolButton::clicked, [this, selector] { RemoveChosenFaces(selector); });
    buttons->addWidget(s.remove);
    selectors_[selector] = s;
    ShowSelector(selector, s);
  }

  void ShowSelector(const std::string& selector, const SelectorWidgets& s) {
    const Json model = page_.Read("uiModel", selector);
    const Json items = Array(model, "items");
    const bool was = filling_;
    filling_ = true;
    {
      const QSignalBlocker block(s.items);
      s.items->clear();
      for (const auto& item : items) {
        auto* row = new QListWidgetItem(Text(Member(item, "name")), s.items);
        row->setSelected(Member(item, "selected") == Json(true));
      }
    }
    s.pick->setChecked(Member(model, "activeSelectionInput") == Json(true));
    s.remove->setEnabled(!s.items->selectedItems().empty());
    filling_ = was;
  }

  /// The list's selection as the items' "selected" flags.
  void TakeSelectedFaces(const std::string& selector) {
    const auto it = selectors_.find(selector);
    if (filling_ || it == selectors_.end()) return;
    const SelectorWidgets& s = it->second;
    const Json items = Array(page_.Read("uiModel", selector), "items");
    for (int k = 0; k < s.items->count() && k < static_cast<int>(items.size()); ++k) {
      const bool on = s.items->item(k)->isSelected();
      if (Member(items[k], "selected") != Json(on))
        Write("uiModel", selector + "/items/" + std::to_string(k) + "/selected", Json(on));
    }
    s.remove->setEnabled(!s.items->selectedItems().empty());
  }

  /// The items without the chosen ones: the box removes those faces from the condition.
  void RemoveChosenFaces(const std::string& selector) {
    const auto it = selectors_.find(selector);
    if (it == selectors_.end()) return;
    const SelectorWidgets& s = it->second;
    const Json items = Array(page_.Read("uiModel", selector), "items");
    Json kept = Json::array();
    for (std::size_t k = 0; k < items.size(); ++k)
      if (!(static_cast<int>(k) < s.items->count() && s.items->item(static_cast<int>(k))->isSelected()))
        kept.push_back(items[k]);
    if (kept.size() != items.size()) page_.Write("uiModel", selector + "/items", kept);
  }

  /// A parameter typed by the user: read in the kind's display unit, stored in base units.
  void TakeValue(QLineEdit* field, const std::string& pointer, int kind) {
    const std::wstring text = field->text().trimmed().toStdWString();
    double value = 0;
    bool read = false;
    if (const auto& units = page_.units()) {
      read = units->ParseQuantity(text.c_str(), kind, value);
    } else {
      try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        read = used == text.size();
      } catch (const std::exception&) {
      }
    }
    const Json now = page_.Read("projectModel", pointer);
    if (read && !(now.is_number() && now.get<double>() == value)) Write("projectModel", pointer, Json(value));
    // The field shows what the project now holds, as its unit writes it (or the text it refused).
    ShowBoundValues();
    ShowValue(field, pointer, kind);
  }

  void ShowValue(QLineEdit* field, const std::string& pointer, int kind) {
    const Json value = page_.Read("projectModel", pointer);
    QString text;
    if (value.is_number()) {
      const auto& units = page_.units();
      text = units ? QString::fromStdWString(units->FormatValue(value.get<double>(), kind, true, false).str())
                   : QString::number(value.get<double>());
    }
    field->setText(text);
  }

  /// The values bound to the project model, as it holds them now.
  void ShowBoundValues() {
    const bool was = filling_;
    filling_ = true;
    for (auto& [box, pointer] : checks_)
      if (box) box->setChecked(page_.Read("projectModel", pointer) == Json(true));
    // A field being typed in keeps its text.
    for (auto& v : values_)
      if (v.field && !v.field->hasFocus()) ShowValue(v.field, v.pointer, v.kind);
    filling_ = was;
  }

  /// The switches and the calculation's state.
  void ShowSwitches() {
    const Json ui = page_.Read("uiModel", "");
    const bool was = filling_;
    filling_ = true;
    title_->setText(Text(Member(ui, "title")));
    const Json tab = Member(ui, "projectTabIndex");
    if (tab.is_number_integer()) tabs_->setCurrentIndex(tab.get<int>());
    const bool running = Member(Member(ui, "calculation"), "running") == Json(true);
    play_->setText(running ? "Pause" : "Run");
    play_->setToolTip(running ? "Suspend the calculation" : "Start or resume the calculation");
    running_->setText(running ? "The calculation is running." : "The calculation is not running.");
    for (auto& [box, pointer] : switches_)
      if (box) box->setChecked(page_.Read("uiModel", pointer) == Json(true));
    if (ambient_) ambient_->setChecked(page_.Read("uiModel", "/ambientParameters/visible") == Json(true));
    filling_ = was;
  }

  /// A check box bound to a boolean of the ui model.
  void Bind(QCheckBox* box, const std::string& pointer) {
    QObject::connect(box, &QCheckBox::toggled, [this, pointer](bool on) {
      if (!filling_) Write("uiModel", pointer, Json(on));
    });
    switches_.push_back({box, pointer});
  }

  /// The form's own writes do not come back to it as refreshes.
  void Write(const std::string& model, const std::string& pointer, const Json& value) {
    writing_ = true;
    page_.Write(model, pointer, value);
    writing_ = false;
  }

  struct BoundValue {
    QPointer<QLineEdit> field;
    std::string pointer;
    int kind = 0;
  };

  PageWidget& page_;
  QPointer<QWidget> root_;
  QLabel* title_;
  QTabWidget* tabs_;
  QWidget* setup_;
  QPushButton* play_;
  QLabel* running_;
  std::map<std::string, SelectorWidgets> selectors_;
  std::vector<std::pair<QPointer<QCheckBox>, std::string>> checks_, switches_;
  std::vector<BoundValue> values_;
  QPointer<QCheckBox> ambient_;
  bool writing_ = false;
  bool filling_ = false;
};

}  // namespace
}  // namespace project_form

std::unique_ptr<Form> MakeProjectForm(PageWidget& page) { return std::make_unique<project_form::ProjectForm>(page); }

}  // namespace ui_widgets
