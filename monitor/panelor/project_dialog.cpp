/*
 * Shows a project in a widget fed by two JSON models and carries edits both ways. project_model_
 * copies the project's document: a widget edit changes it, goes to the project through ApplyModel,
 * and the result is read back and written to the widget. Feature events from the project trigger
 * the same reading. The uiModel holds the dialog's own state: substance records, selectors of the
 * selection boxes, run state and visibility switches. The handlers share busy_, which marks
 * changes the dialog is making itself, so that their echoes can be dropped.
 */
#include "monitor/panelor/project_dialog.h"

#include <optional>
#include <string_view>

#include "monitor/panelor/panelor.h"
#include "monitor/panelor/records.h"
#include "platform/base/json_text.h"

namespace Panelor {

namespace {

// Weak entries leave ownership to the host's page list. A dialog holds its project, so no other
// project can take the key's address while the entry is live.
std::map<const platform::core::IZNQGUIProject*, std::weak_ptr<iQarnProjectDlg>>& ProjectDialogs() {
  static std::map<const platform::core::IZNQGUIProject*, std::weak_ptr<iQarnProjectDlg>> dialogs;
  return dialogs;
}

/// Sets the flag for the scope and puts back what it found.
class BusyScope {
 public:
  // Scopes nest: in OnFeaturesChanged the flag is already true when CopySelector opens its own
  // scope. Restoring the saved true, rather than false, keeps the guard up for the rest of the
  // outer handler.
  explicit BusyScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = saved_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// "/substances/<i>/features/<j>/selector" and what follows it ("" or "/..."), split.
struct SelectorPath {
  std::string substance, feature, rest;
};

// Consumes the path from the front, piece by piece: "/substances/0/features/12/selector/items"
// gives "0", "12" and "/items". Each index needs at least one digit and stays text, so a long one
// cannot overflow.
std::optional<SelectorPath> ParseSelectorPath(std::string_view path) {
  SelectorPath out;
  const auto number = [&path](std::string& into) {
    std::size_t n = 0;
    while (n < path.size() && path[n] >= '0' && path[n] <= '9') ++n;
    into = path.substr(0, n);
    path.remove_prefix(n);
    return n > 0;
  };
  const auto word = [&path](std::string_view w) {
    if (!path.starts_with(w)) return false;
    path.remove_prefix(w.size());
    return true;
  };
  if (!word("/substances/") || !number(out.substance) || !word("/features/") || !number(out.feature) ||
      !word("/selector"))
    return std::nullopt;
  // Refuses "/selectorX", which merely starts like a selector, and line breaks in the remainder.
  if (!path.empty() && (path.front() != '/' || path.find_first_of("\r\n") != std::string_view::npos))
    return std::nullopt;
  out.rest = path;
  return out;
}

}  // namespace

std::shared_ptr<iQarnProjectDlg> FindProjectDialog(const platform::core::IZNQGUIProject* project) {
  auto it = ProjectDialogs().find(project);
  return it == ProjectDialogs().end() ? nullptr : it->second.lock();
}

std::shared_ptr<iQarnProjectDlg> iQarnProjectDlg::Create(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                                         const std::shared_ptr<platform::core::IGUIManager>& manager) {
  auto dialog = std::make_shared<iQarnProjectDlg>();
  dialog->manager_ = manager;
  dialog->project_ = project;
  dialog->dialog_project_ = std::dynamic_pointer_cast<platform::core::IZNQDialogProject>(project);
  auto& dialogs = ProjectDialogs();
  std::erase_if(dialogs, [](const auto& e) { return e.second.expired(); });
  dialogs[project.get()] = dialog;
  return dialog;
}

void iQarnProjectDlg::FillProjectModel() {
  std::string text;
  dialog_project_->FillModel(text);
  project_model_ = platform::ParseJson<Json>(text);
}

bool iQarnProjectDlg::BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) {
  if (!project_ || !dialog_project_) return false;
  if (widget) return true;
  auto& p = *dialog_project_;
  if (!p.HasFeaturesNotifier()) return false;
  // The slots below hold the dialog weakly; a strong pointer would keep it alive for as long as a
  // connection exists.
  std::weak_ptr<RootPage> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<iQarnProjectDlg>(weak.lock()); };
  connections.emplace_back(p.ConnectFeatureChanged([self](const wchar_t*, int) {
    if (auto d = self()) d->OnFeatureChanged();
  }));
  connections.emplace_back(p.ConnectFeaturesAdded([self](const wchar_t*, int) {
    if (auto d = self()) d->OnFeaturesChanged();
  }));
  connections.emplace_back(p.ConnectFeaturesRemoved([self](const wchar_t*, int) {
    if (auto d = self()) d->OnFeaturesChanged();
  }));
  // A project document or an entry the dialog cannot read ends the build, not the caller.
  try {
    // The model must be read and the controller made before MakeUiModel, since FillSubstances
    // reads the one and takes its boxes from the other.
    FillProjectModel();
    auto host = p.SelectionHost();
    if (!host) return false;
    controller_ = SelectionBoxesController::Create(host);
    if (!controller_) return false;
    connections.push_back(controller_->ConnectBoxChanged([self](SelectionBox* box) {
      if (auto d = self()) d->OnSelectionBoxChanged(box);
    }));
    const Json ui = MakeUiModel();
    widget = builder->Build("IQARNMainDialog", project_->GetOptionsUnitsConverter(),
                            {{"uiModel", ui}, {"projectModel", project_model_}});
  } catch (const std::exception&) {
    return false;
  }
  if (!widget) return false;
  controller_->SetUIModel(widget, "uiModel");
  if (!BindSelectionBoxes()) {
    // A page whose boxes cannot be bound is not shown half alive.
    widget.reset();
    return false;
  }
  // Widget handlers are connected after the boxes are bound, so the selector copies written during
  // binding do not come back through them.
  connections.push_back(widget->ConnectCommand("playCommand", [self](const Json&) {
    if (auto d = self()) d->OnPlay();
  }));
  connections.push_back(widget->ConnectCommand("checkCADModelChange", [self](const Json&) {
    if (auto d = self()) d->OnCheckCADModelChange();
  }));
  connections.push_back(widget->ConnectCommand("openLibrary", [self](const Json& argument) {
    if (auto d = self()) d->OnOpenLibrary(argument);
  }));
  connections.push_back(widget->ConnectModelChanged("projectModel", [self](const Json& change) {
    if (auto d = self()) d->OnProjectModelChanged(change);
  }));
  connections.push_back(widget->ConnectModelChanged("uiModel", [self](const Json& change) {
    if (auto d = self()) d->OnUiModelChanged(change);
  }));
  return true;
}

Json iQarnProjectDlg::MakeUiModel() {
  Json ui = Json::object();
  ui["projectTabIndex"] = 0;
  Json title;
  to_json(title, CZNQString(dialog_project_->Title()));
  ui["title"] = title;
  FillSubstances(ui);
  ui["calculation"] = Json{{"available", true}, {"running", false}};
  ui["cutplot"] = Json{{"visible", false}};
  ui["flowtraj"] = Json{{"visible", false}};
  return ui;
}

// One command serves three cases: a run in progress has its suspension toggled, a Start that
// returns non-zero is shown as state 0, and a Start that returns 0 shows state 1 and switches to
// tab 1.
void iQarnProjectDlg::OnPlay() {
  auto agent = manager_ ? manager_->CalculationAgent(project_) : nullptr;
  if (!agent) return;
  if (agent->IsRunning()) {
    agent->Suspend(!agent->IsSuspended());
    return;
  }
  if (agent->Start() != 0) {
    OnSolverStateChanged(0);
    return;
  }
  // A second play must not add a second subscription, or each state would be handled twice.
  if (!state_connection_.connected()) {
    std::weak_ptr<RootPage> weak = weak_from_this();
    state_connection_ = ConnectionHandle(agent->ConnectSolverState([weak](IZNQSolver::State state) {
      if (auto d = std::static_pointer_cast<iQarnProjectDlg>(weak.lock())) d->OnSolverStateChanged(state);
    }));
  }
  OnSolverStateChanged(1);
  if (widget) widget->Write("uiModel", "projectTabIndex", 1);
}

// Both members are written because the object at /calculation is replaced whole; running is true
// for state 1 alone. The manager is told of changes, not of each state: while SolverQuery answers
// true, a further non-zero state calls nothing and state 0 calls SolverIdle.
void iQarnProjectDlg::OnSolverStateChanged(IZNQSolver::State state) {
  if (widget) widget->Write("uiModel", "/calculation", Json{{"available", true}, {"running", state == 1}});
  if (!manager_) return;
  const bool query = manager_->SolverQuery();
  if (state != 0 && !query)
    manager_->SolverActive(project_);
  else if (state == 0 && query)
    manager_->SolverIdle();
}

void iQarnProjectDlg::OnCheckCADModelChange() {
  if (dialog_project_) dialog_project_->CheckCADModel();
}

void iQarnProjectDlg::OnOpenLibrary(const Json& argument) {
  // An argument the dialog cannot read opens nothing.
  try {
    if (!argument.is_object()) return;
    const std::string type = argument.value("presetType", std::string());
    if (manager_) manager_->OpenLibrary(project_, type);
  } catch (const std::exception&) {
  }
}

void iQarnProjectDlg::OnProjectModelChanged(const Json& change) {
  // Feature events raised by ApplyModel, and the write at the end, can come back while this method
  // runs; busy_ stops them from starting another round.
  if (busy_) return;
  BusyScope busy(busy_);
  try {
    const std::string path = change.at("path").get<std::string>();
    const Json value = change.at("value");
    const Json::json_pointer pointer(path);
    // Only values that exist are edited: a path never creates members or array elements.
    if (!project_model_.contains(pointer)) return;
    project_model_[pointer] = value;
    dialog_project_->ApplyModel(platform::DumpJson(project_model_));
    FillProjectModel();
    if (widget) widget->Write("projectModel", "", project_model_);
  } catch (const std::exception&) {
  }
}

void iQarnProjectDlg::OnUiModelChanged(const Json& change) {
  try {
    const std::string path = change.at("path").get<std::string>();
    const Json& value = change.at("value");
    if (ParseSelectorPath(path)) {
      MirrorSelectors(path, value);
      return;
    }
    if (path == "/ambientParameters/visible") {
      dialog_project_->ShowAmbientParameters(value.get<bool>());
    } else if (path == "/cutplot/visible") {
      const bool shown = value.get<bool>();
      const auto names = dialog_project_->FeaturesOfKind(0);
      if (names.empty()) return;
      if (shown) {
        dialog_project_->ShowFeature(0, names.front());
        dialog_project_->AttachCutPlot(names.front());
        cut_plot_attached_ = true;
      } else {
        dialog_project_->HideFeature(0, names.front());
        // The plot is released only when the flag says that this dialog attached it.
        if (cut_plot_attached_) dialog_project_->ReleaseCutPlot();
        cut_plot_attached_ = false;
      }
    } else if (path == "/flowtraj/visible") {
      const bool shown = value.get<bool>();
      const auto names = dialog_project_->FeaturesOfKind(4);
      if (names.empty()) return;
      if (shown)
        dialog_project_->ShowFeature(4, names.front());
      else
        dialog_project_->HideFeature(4, names.front());
    }
  } catch (const std::exception&) {
  }
}

void iQarnProjectDlg::OnFeatureChanged() {
  if (busy_) return;
  BusyScope busy(busy_);
  try {
    RefreshProjectModel();
  } catch (const std::exception&) {
  }
}

// Added or removed features can shift the feature indexes in the selector paths, so the substance
// records and boxes are rebuilt too, not just the project model.
void iQarnProjectDlg::OnFeaturesChanged() {
  if (busy_) return;
  BusyScope busy(busy_);
  try {
    RefreshProjectModel();
    RebuildSubstances();
  } catch (const std::exception&) {
  }
}

void iQarnProjectDlg::RefreshProjectModel() {
  FillProjectModel();
  if (widget) widget->Write("projectModel", "", project_model_);
}

// ---- substances ----

void iQarnProjectDlg::FillSubstances(Json& target) {
  SelectionBoxesController::RebuildScope rebuild(controller_);
  target["substances"] = Json::array();
  const Json& substances = project_model_.at("Substances");
  const Json* features = nullptr;
  if (project_model_.contains("Features") && project_model_["Features"].is_object() &&
      project_model_["Features"].contains("Features_BC")) {
    const Json& bc = project_model_["Features"]["Features_BC"];
    if (!bc.is_null() && !bc.empty()) features = &bc;
  }
  for (const auto& member : substances) {
    if (member.is_null() || member.empty()) continue;
    for (const auto& entry : member) {
      Json record = MakeSubstanceRecord(entry);
      if (features) {
        record["features"] = Json::array();
        std::size_t index = 0;
        for (auto it = features->begin(); it != features->end(); ++it, ++index) {
          const std::string key = features->is_object() ? it.key() : std::to_string(index);
          const Json::json_pointer at = Json::json_pointer("/Features/Features_BC") / key;
          Json feature = MakeFeatureRecord(*it, at, "Features_BC");
          // Both sizes are read before the push_back calls, so they are the indexes this record
          // and feature are about to get. The first feature of the third substance gets
          // /substances/2/features/0/selector.
          const Json::json_pointer selector = Json::json_pointer("/substances") /
                                              std::to_string(target["substances"].size()) / "features" /
                                              std::to_string(record["features"].size()) / "selector";
          if (controller_) {
            // The box is named by the feature key alone, so each substance asks for the same name
            // with its own path. With two substances the last request carries /substances/1, and
            // CopySelector serves the other.
            if (auto box = controller_->GetOrCreateBox(CZNQString(DecodeUtf8(key)), selector)) {
              feature["selector"] = box->GetModel();
              box->SetSelectTypes({2});
            }
          }
          record["features"].push_back(feature);
        }
      }
      target["substances"].push_back(record);
    }
  }
  if (GetWholeNumber(project_model_.at("ProblemType")) == 0)
    target["ambientParameters"] = MakeAmbientParametersRecord(project_model_.at("AmbientParameter"));
}

// Publishing replaces the selectors in the widget, so the boxes have to load their selections
// again afterwards.
void iQarnProjectDlg::RebuildSubstances() {
  Json result;
  FillSubstances(result);
  PublishToUiModel(widget, result);
  BindSelectionBoxes();
}

// All boxes are loaded before any selector is copied, since an earlier copy could spread old
// selections. Without the quiet scope, loading could reach OnSelectionBoxChanged and write back to
// the project what was just read from it.
bool iQarnProjectDlg::BindSelectionBoxes() {
  if (!dialog_project_ || !dialog_project_->SelectionHost() || !controller_) return false;
  // Boxes are only loaded while nobody else holds the box events quiet.
  SelectionBoxesController::SuppressBoxEventsScope quiet(*controller_);
  for (const auto& [name, box] : controller_->boxes()) box->LoadFromFeature(*dialog_project_);
  if (auto active = controller_->ActiveBox()) active->SetActive(true);
  // The loaded selections show under every substance.
  for (const auto& [name, box] : controller_->boxes()) CopySelector(box->model_path());
  return true;
}

// Carries a box's selection into the feature of the same name: entities first, then Commit with
// the feature's current token, then the project update. busy_ is set before SetEntities, so
// feature events raised by these calls do not refresh the dialog in between.
void iQarnProjectDlg::OnSelectionBoxChanged(SelectionBox* box) {
  if (!box || !dialog_project_) return;
  std::vector<std::wstring> ids, names;
  box->GetReferences(*dialog_project_, ids, names);
  auto feature = dialog_project_->UIFeature(box->GetName());
  if (!feature) return;
  BusyScope busy(busy_);
  feature->SetEntities(ids, names);
  bool changed = false;
  feature->Commit(feature->ChangeToken(), changed, false);
  feature->UpdateProject();
}

// Keeps a feature's selectors equal under all substances. With the box bound under substance 1, a
// change at /substances/0/features/0/selector/active is first written to
// /substances/1/features/0/selector/active, then the whole bound selector is copied to the others.
// Without a box, the changed selector is the source.
void iQarnProjectDlg::MirrorSelectors(const std::string& path, const Json& value) {
  const auto m = busy_ || !widget ? std::nullopt : ParseSelectorPath(path);
  if (!m) return;
  const std::string own = "/substances/" + m->substance + "/features/" + m->feature + "/selector";
  const std::string bound = BoundSelector(m->feature);
  if (!bound.empty() && bound != own) {
    // The box listens at its own path only: a pick switch, a highlight or a removal made under
    // another substance is handed to it there.
    BusyScope busy(busy_);
    widget->Write("uiModel", bound + m->rest, value);
  }
  CopySelector(bound.empty() ? own : bound);
}

std::string iQarnProjectDlg::BoundSelector(const std::string& j) const {
  if (!controller_) return {};
  for (const auto& [name, box] : controller_->boxes()) {
    const std::string& path = box->model_path();
    if (const auto m = ParseSelectorPath(path); m && m->feature == j && m->rest.empty()) return path;
  }
  return {};
}

void iQarnProjectDlg::CopySelector(const std::string& path) {
  // A feature's box is bound to the selector of the last substance: the selectors of the same
  // feature under the other substances follow it here.
  if (!widget) return;
  const auto m = ParseSelectorPath(path);
  if (!m) return;
  const std::string j = m->feature;
  const std::string source = "/substances/" + m->substance + "/features/" + j + "/selector";
  const Json value = widget->Read("uiModel", source);
  if (value.is_null()) return;
  // Each write below can return as a uiModel change; while busy_ is set, MirrorSelectors ignores
  // it.
  BusyScope busy(busy_);
  const Json substances = widget->Read("uiModel", "/substances");
  for (std::size_t i = 0; i < substances.size(); ++i) {
    const std::string other = "/substances/" + std::to_string(i) + "/features/" + j + "/selector";
    // Equal values are skipped, so a selector already in step is not written again. With three
    // substances and the source under 1, those under 0 and 2 are compared.
    if (other != source && widget->Read("uiModel", other) != value) widget->Write("uiModel", other, value);
  }
}

// An existing dialog is shown in the host it was added to; parent matters just for a new one.
// AddPage must come before ShowPage: the host's list takes ownership, while the registry holds a
// weak pointer, and ShowPage refuses a host with no pages.
bool DisplayIQARNProjectDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                               const std::shared_ptr<platform::core::IGUIManager>& manager,
                               const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  try {
    auto dialog = FindProjectDialog(project.get());
    if (!dialog) {
      auto host = Dialog::GetOrCreate(parent);
      dialog = iQarnProjectDlg::Create(project, manager);
      host->AddPage(dialog);
    }
    if (!dialog->host) return false;
    return dialog->host->ShowPage(dialog);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Panelor
