/*
 * Fills the flyout panes from which goals, parameters, CAD variables, dimensions and measured
 * areas or bodies are put into an expression. In each pane FillFlyout makes the controls and
 * connects them, and OnAdd turns the chosen row into a token in braces and hands it to the editor.
 * Rows are found again by position or by the id the box returned, so the lists kept here must stay
 * in step with the controls. The dimension and area panes also follow picks in the host, with
 * ignoreHost_ set while they act themselves. Slots capture this and live in connections_, which
 * the base destructor clears.
 */
#include "panels/results/equation_goals/insert_panes.h"

#include <algorithm>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/eqgoal_tokens.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/results/equation_goals/expression_editor.h"
#include "panels/results/selection_filter.h"
#include "platform/base/message_box.h"

namespace equation_goal_panel {

namespace {

// What the dimension pane lets the user pick in the host.
constexpr int kDimensionKind = 21;

// A box may be missing (its pane not made yet).
int SelectedId(ParametricStudy::Flyout::SelectionBox* box) { return box ? box->SelectedId() : 0; }
void ClearSelection(ParametricStudy::Flyout::SelectionBox* box) {
  if (box) box->ClearListSelection();
}

// A caption line above a control that draws none of its own (the quantity list).
boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> AddCaption(ParametricStudy::Flyout::Dialog& flyout,
                                                                  const std::wstring& text) {
  boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> caption;
  // The text is set only when the call returns 0 and has produced a box, so the result can be
  // null.
  if (flyout.AddStaticBox(caption) == 0 && caption) caption->SetText(text.c_str());
  return caption;
}

}  // namespace

// The editor is borrowed: it is a raw pointer that the pane never deletes, and it may be null,
// which the users below test for.
CEquationGoalPaneDialog::CEquationGoalPaneDialog(boost::shared_ptr<HostSelection> selection,
                                                 boost::shared_ptr<IZNQUIEquationGoalUserInterface> host,
                                                 boost::shared_ptr<IZNQGUIProject> project, CExpressionEditorWnd* editor)
    : selection_(std::move(selection)), host_(std::move(host)), project_(std::move(project)), editor_(editor) {}

CEquationGoalPaneDialog::~CEquationGoalPaneDialog() { connections_.clear(); }

long CEquationGoalPaneDialog::OnCancel() {
  close_();
  return 0;
}

// The title number also supplies the wording of the add button, so both change together.
void CEquationGoalPaneDialog::AddButtons(ParametricStudy::Flyout::Dialog& flyout, int title) {
  flyout.AddButton(kPaneCancel, L"IDB_A_CANCEL", Text(13082).c_str(), 1);
  flyout.AddButton(kPaneAdd, L"IDB_A_ADD", Text(title).c_str(), 1);
}

// The callback is copied into the slot, so the caller's temporary may end here. The code it
// returns is dropped: a result of 3 from OnAdd has no effect on a click.
void CEquationGoalPaneDialog::ConnectButtons(ParametricStudy::Flyout::Dialog& flyout, const std::function<long()>& add) {
  connections_.push_back(flyout.ConnectButtonClicked(kPaneAdd, [add] { add(); }));
  connections_.push_back(flyout.ConnectButtonClicked(kPaneCancel, [this] { OnCancel(); }));
}

int CEquationGoalPaneDialog::Message(int textId) {
  return ::MessageBoxW(editor_ ? editor_->m_hWnd : nullptr, Text(textId).c_str(), Caption().c_str(), MB_OK | kTaskModal);
}

// The result is null without a host selection or when that selection supplies no events, so
// callers test it before connecting.
boost::shared_ptr<HostSelectionEvents> CEquationGoalPaneDialog::Events() const {
  boost::shared_ptr<HostSelectionEvents> events;
  if (selection_) selection_->GetEvents(events);
  return events;
}

// ---- goals

void CEquationGoalAddGoalDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  flyout->SetTitle(Text(14009).c_str());
  flyout->AddListBox(list_);
  AddButtons(*flyout, 14009);
  znq_shared_array<boost::shared_ptr<IZNQUIGoal>> goals;
  if (project_)
    if (auto manager = project_->GetGoalManager()) manager->GetGoals(goals);
  // Null entries are skipped for goals_ and the list alike, which keeps row i of the list at
  // goals_[i], the match OnAdd relies on.
  for (const auto& goal : goals) {
    if (!goal) continue;
    goals_.emplace_back(goal->GetName(), goal->GetId());
    if (list_) list_->AddItem(goal->GetName().c_str());
  }
  ConnectButtons(*flyout, [this] { return OnAdd(); });
  if (list_) connections_.push_back(list_->ConnectDoubleClicked([this] { OnAdd(); }));
}

// Walks the list in order and inserts every selected goal, so A and B chosen together give two
// tokens one after the other. The goal being edited is turned away with a message, since its
// expression would refer to itself, and the loop goes on with the rest.
long CEquationGoalAddGoalDialog::OnAdd() {
  CZNQString edited;
  if (host_) host_->GetGoalId(edited);
  for (std::size_t i = 0; i < goals_.size() && list_; ++i) {
    bool selected = false;
    list_->IsSelected(static_cast<int>(i), selected);
    if (!selected) continue;
    if (goals_[i].second == edited)
      Message(41333);
    else if (editor_)
      editor_->InsertText(WrapInBraces(goals_[i].first.str()));
  }
  // Once after the loop, so the units are worked out from the finished text and not after each
  // token.
  if (frame_) frame_->UpdateUnitsFromExpression();
  return 0;
}

// ---- parameters

void CEquationGoalAddParameterDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  flyout->SetTitle(Text(6295).c_str());
  flyout->AddTreeListBox(tree_);
  AddButtons(*flyout, 6295);
  flyout_ = flyout;
  ConnectButtons(*flyout, [this] { return OnAdd(); });
  if (tree_) connections_.push_back(tree_->ConnectDoubleClicked([this] { OnAdd(); }));
  ReadParameterRows(project_, rows_);
  if (!tree_) return;
  // The tree receives the visible rows only, so its positions count those and are not indexes into
  // rows_.
  for (const auto* row : VisibleRows()) tree_->AddItem(row->name.c_str(), row->level, false);
  tree_->CollapseAll();
}

// Both filling the tree and reading a position back go through this list. With rows A, B (hidden)
// and C, tree row 1 is C, although C is rows_[2]. The pointers lead into rows_ and are good only
// until rows_ changes.
std::vector<const SEquationGoalParamRow*> CEquationGoalAddParameterDialog::VisibleRows() const {
  std::vector<const SEquationGoalParamRow*> out;
  for (const auto& row : rows_)
    if (row.hidden == 0) out.push_back(&row);
  return out;
}

long CEquationGoalAddParameterDialog::OnAdd() {
  int r = -1;
  if (tree_) tree_->GetSelectedRow(r);
  const auto visible = VisibleRows();
  // r stays -1 without a tree or a selection, and 3 is returned for a position that names no row.
  if (r < 0 || r >= static_cast<int>(visible.size())) return 3;
  const SEquationGoalParamRow& row = *visible[static_cast<std::size_t>(r)];
  // A row of kind 0 cannot be inserted; the user gets a message and the call still counts as
  // handled.
  if (row.kind == 0) {
    Message(156);
    return 0;
  }
  if (!editor_) return 0;
  // A user parameter is written by its display text alone, without the parent and the value that
  // the other rows carry.
  if (row.featureType == kUserParameterFeatureType) {
    editor_->InsertText(WrapInBraces(row.displayText.str()));
    return 0;
  }
  std::wstring value;
  // A dependent parameter gets a fixed wording in place of a number.
  if (row.dependent) {
    value = Text(12049);
  } else {
    // A copy, because ToDisplay converts in place and the row must keep its stored value. Without
    // units, a project or a converter the stored number is written as it is.
    double v = row.value;
    const int unit = ParameterUnitsType(row.parameterType);
    if (unit != kNoUnits && project_)
      if (auto converter = project_->GetUnitsConverter()) converter->ToDisplay(unit, v);
    value = FormatParameterValue(v);
  }
  // Parent Box, name D1 and value text 5 give the token {Box:D1:5}. A double-click on it later
  // reports what follows the first colon, here "D1:5", so the order of the parts matters to
  // ScanDoubleClick's users.
  editor_->InsertText(WrapInBraces(row.parentName.str() + L":" + row.name.str() + L":" + value));
  return 0;
}

// Opens the first visible row with this feature id, after folding the rest. When no row matches,
// the tree is left as the user had it.
void CEquationGoalAddParameterDialog::ExpandToFeature(const wchar_t* featureId) {
  if (!tree_ || !featureId) return;
  const auto visible = VisibleRows();
  for (std::size_t i = 0; i < visible.size(); ++i)
    if (visible[i]->featureId.str() == featureId) {
      tree_->CollapseAll();
      tree_->ExpandToRow(static_cast<int>(i));
      return;
    }
}

void CEquationGoalAddParameterDialog::ExpandToFirstRow() {
  if (!tree_ || VisibleRows().empty()) return;
  tree_->CollapseAll();
  tree_->ExpandToRow(0);
}

// ---- CAD variables

void CEquationGoalAddCADVariableDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  // The text can hold a second part after a line break, and the title takes only the first.
  // Without a line break find gives npos and substr returns the whole text.
  flyout->SetTitle(Text(14003).substr(0, Text(14003).find(L'\n')).c_str());
  flyout->AddTreeListBox(tree_);
  AddButtons(*flyout, 14003);
  flyout_ = flyout;
  ConnectButtons(*flyout, [this] { return OnAdd(); });
  if (!tree_) return;
  connections_.push_back(tree_->ConnectDoubleClicked([this] { OnAdd(); }));
  // A row's kind serves as its level in the tree as well. No row is filtered out here, so a tree
  // position is an index into rows_ directly.
  for (const auto& row : rows_) tree_->AddItem(row.name.c_str(), row.kind, false);
  tree_->CollapseAll();
}

long CEquationGoalAddCADVariableDialog::OnAdd() {
  int r = -1;
  if (tree_) tree_->GetSelectedRow(r);
  if (r < 0 || r >= static_cast<int>(rows_.size())) return 3;
  const SCadVariableRow& row = rows_[static_cast<std::size_t>(r)];
  // A document is no variable: its reference could never be resolved.
  if (row.kind != 2) return 3;
  if (editor_) editor_->InsertText(WrapInBraces(row.document.str() + L":" + row.name.str()));
  return 0;
}

// ---- dimensions

CEquationGoalAddDimensionsDialog::~CEquationGoalAddDimensionsDialog() { guard_.reset(); }

// Null while the box has not been made and also when it is of another type, so each use tests the
// result.
ParametricStudy::Flyout::SelectionBox* CEquationGoalAddDimensionsDialog::Box() const {
  return dynamic_cast<ParametricStudy::Flyout::SelectionBox*>(box_.get());
}

void CEquationGoalAddDimensionsDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  flyout->SetTitle(Text(6296).c_str());
  flyout->AddSelectionBox(box_, 0);
  if (auto* box = Box()) box->SetCaption(Text(6296).c_str());
  if (box_) box_->Activate(true);
  // A new guard replaces (and lifts) the one of an earlier fill.
  guard_.reset();
  guard_ = results_panel::MakeSelectionFilterGuard(selection_, L"CEquationGoalAddDimensionsDialog");
  guard_->Set({kDimensionKind});
  AddButtons(*flyout, 6296);
  auto events = Events();
  if (!events) return;
  boost::signals2::connection changed;
  events->ConnectChanged(changed, [this] { OnHostSelectionChanged(); });
  // The shared_ptr<void> remembers that it holds a scoped_connection, so clearing connections_
  // deletes it properly and thereby disconnects the slot. A bare connection would leave the slot
  // in place.
  connections_.push_back(boost::shared_ptr<void>(new boost::signals2::scoped_connection(changed)));
  if (auto* box = Box()) connections_.push_back(box->ConnectSelectionChanged([this] { OnItemSelected(); }));
  ConnectButtons(*flyout, [this] { return OnAdd(); });
}

// Runs on a host pick, and asks the frame for the names that belong to it. Each name is stored
// under the id the box gave its row; a name the box does not accept is not stored.
long CEquationGoalAddDimensionsDialog::OnHostSelectionChanged() {
  if (!frame_ || ignoreHost_) return 0;
  ClearSelection(Box());
  std::vector<CZNQString> names;
  frame_->GetDimensionNames(names);
  for (const auto& name : names) {
    int id = 0;
    if (box_ && box_->AddItem(name.c_str(), &id) == 0) names_[id] = name;
  }
  return 0;
}

long CEquationGoalAddDimensionsDialog::OnItemSelected() {
  const bool was = ignoreHost_;
  ignoreHost_ = true;
  const int id = SelectedId(Box());
  const auto found = names_.find(id);
  long result = 3;
  // An id of 0 or one that is not in names_ leaves current_ as it was and returns 3.
  if (id != 0 && found != names_.end()) {
    current_ = found->second.str();
    result = 0;
  }
  ignoreHost_ = was;
  return result;
}

long CEquationGoalAddDimensionsDialog::OnAdd() {
  if (!frame_ || current_.empty()) return 0;
  if (editor_) editor_->InsertText(WrapInBraces(current_));
  // The frame keeps the name too, besides the token in the text, and gets it even when there is no
  // editor.
  frame_->DimensionNames().push_back(CZNQString(current_));
  return 0;
}

// ---- areas and volumes

std::vector<int> AreaQuantityStrings(int k, bool solid, bool solidEx) {
  // Collects the text numbers of the quantities offered for kind k, without repeats and in the
  // order first added. The order matters, as FillQuantities preselects the first. A k outside 0 to
  // 3 gives an empty list.
  std::vector<int> list;
  auto append = [&list](std::initializer_list<int> ids) {
    for (int id : ids)
      if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  };
  if (!solid) {
    if (k == 0 || k == 1) append({41302, 41304});
    if (k == 2 || k == 3) append({41302, 41304, 41305, 41307});
  } else if (!solidEx) {
    if (k == 0) append({41302, 41304});
    if (k == 1) append({41302, 41303, 41304});
    if (k == 2) append({41302, 41303, 41304, 41305, 41306, 41307});
    if (k == 3) append({41302, 41304, 41305, 41307});
  }
  // Separate from the chain above, so with solid false and solidEx true both lists are merged: for
  // k = 0 that is 41302, 41304, then 41303. With both true only this block adds, and k = 0 starts
  // with 41304 instead.
  if (solidEx) {
    if (k == 0) append({41304, 41302, 41303});
    if (k == 1) append({41302, 41303, 41304});
    if (k == 2) append({41302, 41303, 41304, 41305, 41306, 41307});
    if (k == 3) append({41302, 41304, 41305, 41307});
  }
  return list;
}

ParametricStudy::Flyout::SelectionBox* CEquationGoalAddAreaDialog::Box() const {
  return dynamic_cast<ParametricStudy::Flyout::SelectionBox*>(box_.get());
}

void CEquationGoalAddAreaDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  flyout->SetTitle(Text(41223).c_str());
  flyout->AddSelectionBox(box_, 0);
  if (auto* box = Box()) box->SetCaption(Text(41308).c_str());
  if (box_) box_->Activate(false);
  quantityCaption_ = AddCaption(*flyout, Text(41310));
  flyout->AddComboBox(quantities_);
  AddButtons(*flyout, 41223);
  auto events = Events();
  if (!events) return;
  boost::signals2::connection changed;
  events->ConnectChanged(changed, [this] { OnHostSelectionChanged(); });
  connections_.push_back(boost::shared_ptr<void>(new boost::signals2::scoped_connection(changed)));
  if (auto* box = Box()) {
    connections_.push_back(box->ConnectSelectionChanged([this] { OnItemSelected(); }));
    connections_.push_back(box->ConnectContextCommand([this] { OnAdd(); }));
  }
  ConnectButtons(*flyout, [this] { return OnAdd(); });
  // Kind 0 gives the list a content before anything has been picked.
  FillQuantities(0);
}

long CEquationGoalAddAreaDialog::OnHostSelectionChanged() {
  // OnItemSelected selects an entity in the host, which can raise this very event; the flag keeps
  // that from being taken for a new pick.
  if (ignoreHost_) return 0;
  boost::shared_ptr<SelectionItem> item;
  if (const long failed = results_panel::NewestPick(selection_, item)) return failed;
  if (!item) return 0;
  boost::shared_ptr<HostEntity> entity;
  item->GetEntity(entity);
  if (!entity) return 0;
  int type = 0;
  entity->GetType(type);
  // Other entity types are ignored without an error.
  if (type != 2 && type != 20 && type != 76) return 0;
  znq_shared_array<int> numbers;
  if (host_) host_->GetEntityNumbers(entity, numbers);
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> objects;
  entity->GetTopology(objects);
  if (objects.empty()) return 0;
  int kind = 0;
  CZNQString bodyText;
  // Only the first topology object decides. A face is kind 1 and brings its body's selection id,
  // which becomes part of the row's text.
  if (auto face = QueryZNQInterface<host_view::IZNQTopolFace>(objects[0])) {
    kind = 1;
    boost::shared_ptr<host_view::IZNQTopolBody> body;
    face->GetBody(body);
    if (body) body->GetSelectionId(bodyText);
  } else if (type == 20 || type == 76) {
    // The mode is 1 unless the options allow a choice and the analysis settings report the second
    // one.
    int mode = 1;
    const auto options = project_ ? project_->GetOptionsRoot() : nullptr;
    const auto flags = options ? options->GetOptionFlags() : nullptr;
    if (flags && flags->IsModeChoiceEnabled()) {
      const auto settings = project_->GetAnalysisSettings();
      mode = settings && settings->IsSecondMode() ? 2 : 1;
    }
    // Stays false without a classifier, which makes the entity kind 2; an accepted one is kind 3.
    bool accepted = false;
    if (auto classifier = project_ ? project_->GetBodyClassifier() : nullptr) classifier->Accepts(entity, mode, accepted);
    kind = accepted ? 3 : 2;
  }
  // For number 4 the text is the label, then "<4>", then the body's id if there is one. Without
  // numbers the label is left out too.
  std::wstring text = numbers.empty() ? std::wstring() : Text(13603) + L"<" + std::to_wstring(numbers[0]) + L">";
  text += bodyText.str();
  // The text identifies a pick: picking the same thing again builds the same text and adds no
  // second row.
  for (const auto& [id, existing] : items_)
    if (existing.text.str() == text) return 0;
  int id = 0;
  if (!box_ || box_->AddItem(text.c_str(), &id) != 0) return 0;
  // The entity is kept with the row, so that selecting the row can show it in the host and OnAdd
  // can register it.
  items_[id] = SAreaPaneItem{id, CZNQString(text), kind, entity};
  return 0;
}

long CEquationGoalAddAreaDialog::OnItemSelected() {
  const bool was = ignoreHost_;
  ignoreHost_ = true;
  // Emptied first, because FillQuantities leaves the list alone when it has nothing to offer, and
  // quantities of the row before would stay.
  quantityTexts_.clear();
  if (quantities_) quantities_->SetItems(znq_shared_array<CZNQString>());
  const int id = SelectedId(Box());
  if (id == 0) {
    FillQuantities(0);
  } else if (const auto found = items_.find(id); found != items_.end()) {
    if (found->second.entity && selection_) {
      znq_shared_array<boost::shared_ptr<HostEntity>> list;
      list.push_back(found->second.entity);
      selection_->Select(list, false);
    }
    current_ = found->second.text.str();
    // The kind found at the time of the pick decides which quantities this row offers.
    FillQuantities(found->second.kindCode);
  }
  ignoreHost_ = was;
  return 0;
}

void CEquationGoalAddAreaDialog::FillQuantities(int kindCode) {
  const auto settings = project_ ? project_->GetAnalysisSettings() : nullptr;
  const bool a = settings && settings->HasSolidQuantities();
  const bool b = settings && settings->HasSolidQuantitiesEx();
  const auto ids = AreaQuantityStrings(kindCode, a, b);
  if (ids.empty()) return;
  quantityTexts_.clear();
  znq_shared_array<CZNQString> texts;
  for (int id : ids) {
    // quantityTexts_ repeats the control's entries in the same order, so OnAdd can turn the
    // selected index back into its text.
    quantityTexts_.push_back(Text(id));
    texts.push_back(CZNQString(Text(id)));
  }
  if (quantities_) {
    quantities_->SetItems(texts);
    quantities_->SetCurSel(0);
  }
}

long CEquationGoalAddAreaDialog::OnAdd() {
  int index = -1;
  if (quantities_) quantities_->GetCurSel(index);
  const std::wstring quantity =
      index >= 0 && index < static_cast<int>(quantityTexts_.size()) ? quantityTexts_[static_cast<std::size_t>(index)] : L"";
  // Both halves of the token are needed; with either empty nothing is registered or inserted.
  if (quantity.empty() || current_.empty()) return 0;
  // Registers the entity under the row's text before the token goes in. Kind 1 is passed as 2,
  // kinds 2 and 3 as 20, whichever host type they were picked with, and kind 0 is not registered.
  for (const auto& [id, item] : items_)
    if (item.text.str() == current_ && item.kindCode != 0 && frame_)
      frame_->RegisterReference(item.text, item.entity, item.kindCode == 1 ? 2 : 20);
  // The quantity comes first and the row's text after the colon. For a quantity without a colon of
  // its own, a double-click therefore reports exactly the text registered above.
  if (editor_) editor_->InsertText(WrapInBraces(quantity + L":" + current_));
  return 0;
}

}  // namespace equation_goal_panel
