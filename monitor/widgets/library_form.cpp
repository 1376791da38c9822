// The library dialog's form ("IQARNLibrary"): the project templates and the feature presets,
// each with the library's entries and the recent projects grouped by their CAD model; the
// chosen entry's title, description and favourite mark; and the commands that create a project
// from it (or apply it to the open project) and delete it.
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "monitor/widgets/page_widget.h"
#include "platform/base/json_text.h"

namespace ui_widgets {
// A named namespace: the layer's files are compiled in one unity batch.
namespace library_form {
namespace {

QString Text(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return v.is_null() ? QString() : QString::fromStdString(platform::DumpJson(v, -1, platform::JsonInvalidText::Replace));
}

constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kSectionRole = Qt::UserRole + 2;
constexpr int kRecentRole = Qt::UserRole + 3;

/// The two lists of the model: their key, title and what creating from one of their entries does.
struct Section {
  const char* key;
  const char* title;
  const char* create;
  const char* create_tip;
};
constexpr Section kSections[] = {
    {"projectPresets", "Project templates", "Create project", "Make a new project from the chosen template"},
    {"Features_BC", "Feature presets", "Apply to project", "Apply the chosen preset to the open project"}};

/// The pointer of one member of an entry's record under "presets".
std::string RecordPointer(const std::string& id, const char* member) {
  return (Json::json_pointer("/presets") / id / member).to_string();
}

/// Tells the dialog where its drop area now lies whenever the form is shown, moved or resized.
class DropAreaWatch : public QObject {
 public:
  explicit DropAreaWatch(PageWidget* page, QObject* parent) : QObject(parent), page_(page) {}
  void Forget() { page_ = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (page_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
      page_->RaiseCommand("updateScreenDropArea", Json::object());
    return QObject::eventFilter(watched, event);
  }

 private:
  PageWidget* page_;
};

class LibraryForm : public Form {
 public:
  explicit LibraryForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName("IQARNLibrary");
    auto* row = new QHBoxLayout(root_);
    tree_ = new QTreeWidget(root_);
    tree_->setObjectName("presets");
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({"Name", "Description"});
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->setMinimumWidth(380);
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, [this] { OnSelectionChanged(); });
    row->addWidget(tree_, 3);

    auto* details = new QVBoxLayout();
    row->addLayout(details, 2);
    auto* fields = new QFormLayout();
    details->addLayout(fields);
    title_ = new QLineEdit(root_);
    title_->setObjectName("title");
    title_->setToolTip("The entry's title");
    QObject::connect(title_, &QLineEdit::editingFinished, [this] { WriteRecord("title", title_->text()); });
    fields->addRow("Title", title_);
    description_ = new QLineEdit(root_);
    description_->setObjectName("description");
    description_->setToolTip("The entry's description");
    QObject::connect(description_, &QLineEdit::editingFinished,
                     [this] { WriteRecord("description", description_->text()); });
    fields->addRow("Description", description_);
    created_ = new QLabel(root_);
    created_->setObjectName("creation_date");
    fields->addRow("Created", created_);
    favourite_ = new QCheckBox("Favourite", root_);
    favourite_->setObjectName("favourite");
    favourite_->setToolTip("Mark the library entry as a favourite");
    QObject::connect(favourite_, &QCheckBox::toggled, [this](bool on) {
      if (!filling_) WriteRecord("favourite", Json(on));
    });
    details->addWidget(favourite_);
    add_to_library_ = new QCheckBox("Add to the library", root_);
    add_to_library_->setObjectName("addPresetToLib");
    add_to_library_->setToolTip("Keep the recent project in the library when creating from it");
    QObject::connect(add_to_library_, &QCheckBox::toggled, [this](bool on) {
      if (!filling_) Write("/out/addPresetToLib", Json(on));
    });
    details->addWidget(add_to_library_);
    note_ = new QLabel(root_);
    note_->setObjectName("hasProject");
    note_->setWordWrap(true);
    details->addWidget(note_);
    details->addStretch(1);
    auto* buttons = new QHBoxLayout();
    details->addLayout(buttons);
    create_ = new QPushButton(kSections[0].create, root_);
    create_->setObjectName("createFromTemplate");
    QObject::connect(create_, &QPushButton::clicked,
                     [this] { page_.RaiseCommand("createFromTemplate", Json::object()); });
    buttons->addWidget(create_);
    delete_ = new QPushButton("Delete", root_);
    delete_->setObjectName("deleteTemplate");
    delete_->setToolTip("Delete the chosen entry from the library");
    QObject::connect(delete_, &QPushButton::clicked, [this] { page_.RaiseCommand("deleteTemplate", Json::object()); });
    buttons->addWidget(delete_);
    watch_ = new DropAreaWatch(&page, root_);
    root_->installEventFilter(watch_);
    Rebuild();
  }
  ~LibraryForm() override {
    if (watch_) watch_->Forget();
  }
  QWidget* widget() const override { return root_; }

  void Refresh(const std::string& model, const std::string& path) override {
    if (model != "uiModel" || !root_ || writing_) return;
    auto under = [&](const char* key) {
      const std::string k = std::string("/") + key;
      return path == k || path.rfind(k + "/", 0) == 0;
    };
    if (path.empty() || path == "/presets" || under("projectPresets") || under("Features_BC")) {
      Rebuild();
    } else if (under("presets") || path == "/hasProject" || under("out")) {
      // An entry's record, the project or the chosen entry changed from the dialog's side.
      const Json chosen = page_.Read("uiModel", "/out/selectedTemplateId");
      if (path.rfind("/out/selectedTemplateId", 0) == 0) Select(chosen.is_string() ? chosen.get<std::string>() : "");
      for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kIdRole).isValid()) ShowItem(*it);
      ShowDetails();
    }
  }

 private:
  /// The tree anew from the model: a branch per list, the library's entries, then the recent
  /// projects under their CAD model. Ids without a record are not shown.
  void Rebuild() {
    const Json ui = page_.Read("uiModel", "");
    const Json chosen = page_.Read("uiModel", "/out/selectedTemplateId");
    const QSignalBlocker block(tree_);
    tree_->clear();
    for (int s = 0; s < 2; ++s) {
      const Json lists = Member(ui, kSections[s].key);
      if (!lists.is_object()) continue;
      auto* top = new QTreeWidgetItem(tree_, {kSections[s].title});
      top->setFlags(Qt::ItemIsEnabled);
      if (const Json library = Member(lists, "library"); library.is_array()) {
        auto* branch = new QTreeWidgetItem(top, {"Library"});
        branch->setFlags(Qt::ItemIsEnabled);
        for (const auto& id : library) AddEntry(branch, id, s, false);
      }
      if (const Json recent = Member(lists, "recent"); recent.is_array()) {
        auto* branch = new QTreeWidgetItem(top, {"Recent projects"});
        branch->setFlags(Qt::ItemIsEnabled);
        for (const auto& group : recent) {
          if (!group.is_object()) continue;
          auto* model = new QTreeWidgetItem(branch, {Text(Member(group, "cad_model"))});
          model->setFlags(Qt::ItemIsEnabled);
          model->setToolTip(0, Text(Member(group, "cad_model_path")));
          for (const auto& id : Member(group, "projects", Json::array())) AddEntry(model, id, s, true);
        }
      }
    }
    tree_->expandAll();
    const std::string id = chosen.is_string() ? chosen.get<std::string>() : std::string();
    Select(id);
    // A chosen entry that is no longer listed (it was deleted) is chosen no more.
    if (!id.empty() && !Chosen()) Write("/out/selectedTemplateId", Json(""));
    ShowDetails();
  }

  /// The record of an entry under "presets"; null when there is none.
  Json Record(const std::string& id) const {
    return page_.Read("uiModel", (Json::json_pointer("/presets") / id).to_string());
  }

  void AddEntry(QTreeWidgetItem* parent, const Json& id, int section, bool recent) {
    if (!id.is_string() || !Record(id.get<std::string>()).is_object()) return;
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, kIdRole, QString::fromStdString(id.get<std::string>()));
    item->setData(0, kSectionRole, section);
    item->setData(0, kRecentRole, recent);
    ShowItem(item);
  }

  /// An entry's row: its title (a star marks a favourite), then its description, or the date a
  /// recent project was made.
  void ShowItem(QTreeWidgetItem* item) {
    const Json record = Record(item->data(0, kIdRole).toString().toStdString());
    if (!record.is_object()) return;
    const bool favourite = Member(record, "favourite", Json(false)) == Json(true);
    item->setText(0, (favourite ? QString::fromUtf8("\u2605 ") : QString()) + Text(Member(record, "title")));
    const bool recent = item->data(0, kRecentRole).toBool();
    item->setText(1, Text(Member(record, recent ? "creation_date" : "description")));
    item->setToolTip(0, Text(Member(record, "description")));
  }

  void Select(const std::string& id) {
    const QSignalBlocker block(tree_);
    tree_->clearSelection();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (!id.empty() && (*it)->data(0, kIdRole).toString().toStdString() == id) {
        tree_->setCurrentItem(*it);
        (*it)->setSelected(true);
      }
  }

  QTreeWidgetItem* Chosen() const {
    const auto items = tree_->selectedItems();
    return items.empty() || !items.front()->data(0, kIdRole).isValid() ? nullptr : items.front();
  }

  void OnSelectionChanged() {
    QTreeWidgetItem* item = Chosen();
    Write("/out/selectedTemplateId", item ? Json(item->data(0, kIdRole).toString().toStdString()) : Json(""));
    // A new choice starts without the wish to keep it in the library.
    Write("/out/addPresetToLib", Json(false));
    ShowDetails();
  }

  /// The chosen entry's fields and what can be done with it.
  void ShowDetails() {
    filling_ = true;
    QTreeWidgetItem* item = Chosen();
    const std::string id = item ? item->data(0, kIdRole).toString().toStdString() : std::string();
    const Json record = item ? Record(id) : Json();
    const bool recent = item && item->data(0, kRecentRole).toBool();
    const int section = item ? item->data(0, kSectionRole).toInt() : 0;
    const bool has_project = page_.Read("uiModel", "/hasProject") == Json(true);
    if (!title_->hasFocus()) title_->setText(Text(Member(record, "title")));
    if (!description_->hasFocus()) description_->setText(Text(Member(record, "description")));
    created_->setText(recent ? Text(Member(record, "creation_date")) : QString());
    title_->setEnabled(item);
    description_->setEnabled(item);
    favourite_->setChecked(Member(record, "favourite", Json(false)) == Json(true));
    favourite_->setEnabled(item && !recent);
    add_to_library_->setChecked(page_.Read("uiModel", "/out/addPresetToLib") == Json(true));
    add_to_library_->setEnabled(recent);
    create_->setText(kSections[section].create);
    create_->setToolTip(kSections[section].create_tip);
    create_->setEnabled(item && (section == 0 || has_project));
    delete_->setEnabled(item);
    note_->setText(has_project ? QString() : QString("No project is open: feature presets apply to an open project."));
    filling_ = false;
  }

  void WriteRecord(const char* member, const Json& value) {
    QTreeWidgetItem* item = Chosen();
    if (!item || filling_) return;
    const std::string id = item->data(0, kIdRole).toString().toStdString();
    if (page_.Read("uiModel", RecordPointer(id, member)) == value) return;
    Write(RecordPointer(id, member), value);
    ShowItem(item);
  }
  void WriteRecord(const char* member, const QString& text) { WriteRecord(member, Json(text.toStdString())); }

  /// The form's own writes do not come back to it as refreshes.
  void Write(const std::string& pointer, const Json& value) {
    writing_ = true;
    page_.Write("uiModel", pointer, value);
    writing_ = false;
  }

  PageWidget& page_;
  QPointer<QWidget> root_;
  QTreeWidget* tree_;
  QLineEdit* title_;
  QLineEdit* description_;
  QLabel* created_;
  QCheckBox* favourite_;
  QCheckBox* add_to_library_;
  QLabel* note_;
  QPushButton* create_;
  QPushButton* delete_;
  QPointer<DropAreaWatch> watch_;
  bool writing_ = false;
  bool filling_ = false;
};

}  // namespace
}  // namespace library_form

std::unique_ptr<Form> MakeLibraryForm(PageWidget& page) { return std::make_unique<library_form::LibraryForm>(page); }

}  // namespace ui_widgets
