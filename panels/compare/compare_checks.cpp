/*
 * Turns check-box clicks on flat row lists into tri-state group rows and hands the outcome to the
 * session, the goal plot or the scenario visibilities. Rows refer to their parents by index, so a
 * list is rebuilt as a whole and its rows keep their places in between. The feature list and the
 * two filters expect the caller to store the clicked state with SetState before the change handler
 * runs, while the configuration tree takes the new state as an argument. A change first spreads
 * down from a parent row, then the parent states are recomputed from their children. The filters
 * apply each change at once, so OK has little left to do and Cancel puts back what Build saved.
 */
#include "panels/compare/compare_checks.h"

#include <algorithm>
#include <map>

#include "panels/compare/compare_kinds.h"
#include "study/controller/compare_session.h"

namespace compare_panel {
namespace {

// The state of a tri-state row over its children: all checked 3 (also with none), some 5,
// none 4.
int CompareTriOver(int checked, int count) {
  // This test comes first so that a parent without children shows as checked: 0 of 0 gives 3, 2 of
  // 5 gives 5, 0 of 5 gives 4.
  if (checked == count) return kTriChecked;
  return checked == 0 ? kTriUnchecked : kTriGrayed;
}

// A clicked tri-state row: grayed counts as unchecked.
int CompareClickedTri(int state) { return state == kTriGrayed ? kUnchecked : state; }

// The display name is the only key a row keeps for its feature. When two features share a name,
// the one of the lowest kind number is found, and an unknown name gives an empty pointer.
boost::shared_ptr<IZNQCompareFeature> CompareFindFeature(IZNQCompareSession& session, const std::wstring& name) {
  for (int kind = 1; kind <= 20; ++kind)
    for (const auto& f : session.GetFeatures(kind))
      if (f && f->GetDisplayName() == name) return f;
  return {};
}

}  // namespace

void CCompareFeatureList::AddFeatureRow(IZNQCompareFeature& f, CompareListRow::Kind kind, int featureKind,
                                        int level, int group) {
  // The display name goes in twice, as the text drawn and as the key with which OnCheck finds the
  // feature again.
  CompareListRow row{kind, f.GetDisplayName(), f.GetDisplayName(), featureKind, level,
                     f.IsIncluded() ? kChecked : kUnchecked, group};
  row.picture = GetFeatureKindBitmapName(featureKind);
  // A feature whose results cannot be compared now says so beside its box.
  if (f.GetAvailability() == 1) row.note = 16472;
  rows_.push_back(std::move(row));
}

// Rows are laid out in the order goals, all features, then the kinds of kListOrder. Included
// features are only noted by row index during the layout; their checks are run through OnCheck
// once every group row and its children are present.
void CCompareFeatureList::Fill(IZNQCompareSession& session, bool grouping,
                               const std::function<void(const std::wstring&)>& invalidate) {
  rows_.clear();
  all_ = -1;
  const auto goals = session.GetFeatures(kGoalsKind);
  // The goals row appears only when the session has exactly one goals feature. It stands above the
  // all-features row, which therefore has index 1 with it and 0 without it.
  if (goals.size() == 1 && goals[0]) AddFeatureRow(*goals[0], CompareListRow::Kind::kGoals, kGoalsKind, 0, -1);
  all_ = static_cast<int>(rows_.size());
  rows_.push_back({CompareListRow::Kind::kAll, L"", L"", 0, 0, kTriUnchecked, -1, L"IDB_DB_POST"});
  rows_.back().textId = kAllFeaturesString;
  std::vector<int> selected;
  for (const int kind : kListOrder) {
    const auto features = session.GetFeatures(kind);
    if (features.empty()) continue;
    if (kind == kInjectionKind) {
      // Injections always stand under their study's group row, groups in the order first seen.
      std::vector<std::wstring> names;
      for (const auto& f : features)
        if (f && std::find(names.begin(), names.end(), f->GetGroupName()) == names.end()) names.push_back(f->GetGroupName());
      for (const auto& name : names) {
        // The group's index is read before its row is pushed, so it equals the place the row is
        // about to take. An index stays valid while rows_ grows, where a reference into the vector
        // could dangle.
        const int group = static_cast<int>(rows_.size());
        rows_.push_back({CompareListRow::Kind::kGroup, name, L"", kind, 1, kTriUnchecked, -1, L"IDB_DB_PARTICLESTUDY"});
        for (const auto& f : features) {
          if (!f || f->GetGroupName() != name) continue;
          if (f->IsIncluded()) selected.push_back(static_cast<int>(rows_.size()));
          AddFeatureRow(*f, CompareListRow::Kind::kFeature, kind, 2, group);
        }
      }
      continue;
    }
    // Scenes stay without a group row even when grouping is on. A feature without a group keeps
    // group -1 and level 1, a grouped one stands at level 2.
    const bool grouped = grouping && kind != kSceneKind;
    const int group = grouped ? static_cast<int>(rows_.size()) : -1;
    if (grouped)
      rows_.push_back({CompareListRow::Kind::kGroup, L"", L"", kind, 1, kTriUnchecked, -1, GetFeatureKindBitmapName(kind)});
    for (const auto& f : features) {
      if (!f) continue;
      if (f->IsIncluded()) selected.push_back(static_cast<int>(rows_.size()));
      AddFeatureRow(*f, CompareListRow::Kind::kFeature, kind, grouped ? 2 : 1, group);
    }
  }
  // A feature row has nothing below it, so each call only recomputes the parents and writes back
  // the states just read from the session.
  for (const int row : selected) OnCheck(row, session, invalidate);
  // With nothing selected the all-features and group rows still show their states.
  if (selected.empty()) OnCheck(-1, session, invalidate);
}

// Works in three steps: spread the clicked row's state down, recompute groups and the all-features
// row, then write the results to the session. Row -1 skips the first step. A clicked feature row
// also goes straight to the second, since its own state is already stored.
void CCompareFeatureList::OnCheck(int row, IZNQCompareSession& session,
                                  const std::function<void(const std::wstring&)>& invalidate) {
  std::vector<std::pair<std::wstring, bool>> queued;
  // The goals row is written to the session only when it is the clicked row. Neither the
  // all-features row nor the feature loop below touches it.
  if (row >= 0 && rows_[static_cast<std::size_t>(row)].kind == CompareListRow::Kind::kGoals)
    queued.emplace_back(rows_[static_cast<std::size_t>(row)].feature, IsCheckedState(rows_[static_cast<std::size_t>(row)].state));
  if (row >= 0 && row == all_) {
    auto& all = rows_[static_cast<std::size_t>(all_)];
    // A partly checked row clicked by the user arrives as 5 and becomes 2, so all of its features
    // are cleared; the recompute below then shows the row as 4.
    all.state = CompareClickedTri(all.state);
    for (auto& r : rows_)
      if (r.kind == CompareListRow::Kind::kGroup || r.kind == CompareListRow::Kind::kFeature)
        r.state = IsCheckedState(all.state) ? kChecked : kUnchecked;
  } else if (row >= 0 && rows_[static_cast<std::size_t>(row)].kind == CompareListRow::Kind::kGroup) {
    auto& g = rows_[static_cast<std::size_t>(row)];
    g.state = CompareClickedTri(g.state);
    for (auto& r : rows_)
      if (r.group == row) r.state = IsCheckedState(g.state) ? kChecked : kUnchecked;
  }
  // Bottom-up: groups from their features, then the all-features row from every feature.
  int checked = 0, count = 0;
  // Groups are recomputed even after a click on the all-features row, because that click gave them
  // the plain states 1 or 2 and they must show 3, 4 or 5. With 2 of 3 features checked a group
  // becomes 5.
  for (std::size_t g = 0; g < rows_.size(); ++g) {
    if (rows_[g].kind != CompareListRow::Kind::kGroup) continue;
    int c = 0, n = 0;
    for (const auto& r : rows_)
      if (r.group == static_cast<int>(g)) {
        ++n;
        c += IsCheckedState(r.state) ? 1 : 0;
      }
    rows_[g].state = CompareTriOver(c, n);
  }
  for (const auto& r : rows_)
    if (r.kind == CompareListRow::Kind::kFeature) {
      ++count;
      checked += IsCheckedState(r.state) ? 1 : 0;
      queued.emplace_back(r.feature, IsCheckedState(r.state));
    }
  if (all_ >= 0) rows_[static_cast<std::size_t>(all_)].state = CompareTriOver(checked, count);
  // The queue holds copies of names and states, so this loop does not read rows_ while it calls
  // the session and the callback.
  for (const auto& [name, state] : queued) {
    const auto f = CompareFindFeature(session, name);
    if (!f) continue;
    // The old value must be read before SetIncluded. The callback hears only of features that go
    // from left out to included, not of those that stay included or are dropped.
    const bool old = f->IsIncluded();
    f->SetIncluded(state);
    if (state && !old && invalidate) invalidate(name);
  }
}

// Group rows and the all-features row have an empty feature name, so they give the same answer as
// a row out of range.
std::wstring CCompareFeatureList::GetFeatureNameOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(row)].feature;
}

void CCompareConfigTree::Fill(const CompareRootNode* root, bool sorted, const std::wstring& active,
                              const std::function<bool(const std::wstring&)>& available,
                              const std::function<bool(const std::wstring&, const std::wstring&)>& selected) {
  rows_.clear();
  // Recompute decides by this flag which rows the root counts, so it must match the layout built
  // here.
  sorted_ = sorted;
  if (!root) return;
  rows_.push_back({CompareTreeRow::Kind::kRoot, L"", 0, kTriUnchecked});
  rows_.back().textId = kProjectsString;
  rows_.back().picture = L"IDB_DB_PROJECTROOT";
  for (const auto& project : root->projects) {
    // A project without configurations gets no row, which keeps an empty project from counting as
    // checked under the root.
    if (project.configurations.empty()) continue;
    int projectRow = -1;
    if (sorted) {
      projectRow = static_cast<int>(rows_.size());
      rows_.push_back({CompareTreeRow::Kind::kProject, project.name, 1, kTriUnchecked});
      rows_.back().picture = L"IDB_DB_ACTIVE_CONFIG";
    }
    for (const auto& c : project.configurations) {
      // Without project rows the project name goes into the text, as in "Default [Bracket]", and
      // the row's project index stays -1.
      CompareTreeRow row{CompareTreeRow::Kind::kConfiguration,
                         sorted ? c.displayName : c.displayName + L" [" + project.name + L"]", 2, kUnchecked,
                         projectRow, c.key};
      row.bold = c.key == active;
      row.picture = L"IDB_DB_ACTIVE_PROJECT";
      // With neither path there is nothing to compare: the row is disabled and stays unchecked,
      // and the selected callback is not asked about it.
      if (c.firstPath.empty() && c.secondPath.empty()) {
        row.note = 16050;
        row.grey = true;
        row.enabled = false;
      } else {
        // The first path wins when both exist. With only the second, the row carries note 16042,
        // unless the results are unavailable, in which case 16472 takes its place. A missing
        // callback counts as available.
        row.entry = c.firstPath.empty() ? c.secondPath : c.firstPath;
        const bool can = !available || available(c.key);
        if (!can) row.note = 16472;
        else if (c.firstPath.empty()) row.note = 16042;
        if (selected && selected(c.key, row.entry)) row.state = kChecked;
      }
      rows_.push_back(std::move(row));
    }
  }
  Recompute();
}

void CCompareConfigTree::OnCheck(int row, int state) {
  if (row == -1) {  // no row: the states are only recomputed
    Recompute();
    return;
  }
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  auto& r = rows_[static_cast<std::size_t>(row)];
  // Leaving before the state is stored keeps a disabled configuration unchecked.
  if (r.kind == CompareTreeRow::Kind::kConfiguration && !r.enabled) return;  // cannot change
  r.state = CompareClickedTri(state);
  const int down = IsCheckedState(r.state) ? kChecked : kUnchecked;
  // The root reaches every project and enabled configuration, a project only the configurations
  // that carry its row index, and a configuration none. Disabled rows are passed over, so checking
  // a parent cannot check them.
  for (auto& other : rows_) {
    if (other.kind == CompareTreeRow::Kind::kConfiguration && !other.enabled) continue;
    if (r.kind == CompareTreeRow::Kind::kRoot && other.kind != CompareTreeRow::Kind::kRoot) other.state = down;
    if (r.kind == CompareTreeRow::Kind::kProject && other.project == row) other.state = down;
  }
  Recompute();
}

void CCompareConfigTree::Recompute() {
  // Bottom-up: projects over their configurations, the root over the projects (unsorted: over
  // the enabled configurations).
  for (std::size_t p = 0; p < rows_.size(); ++p) {
    // Projects come first because the sorted root reads their states further down.
    if (rows_[p].kind != CompareTreeRow::Kind::kProject) continue;
    int c = 0, n = 0;
    for (const auto& r : rows_)
      if (r.project == static_cast<int>(p)) {
        ++n;
        c += IsCheckedState(r.state) ? 1 : 0;
      }
    rows_[p].state = CompareTriOver(c, n);
  }
  if (rows_.empty() || rows_[0].kind != CompareTreeRow::Kind::kRoot) return;
  // Counting checked and unchecked rows apart lets a grey project show in neither count: one
  // project at 3 and one at 5 give 1 checked and 0 unchecked of 2, so the root is grey. With
  // nothing to count the root shows as checked.
  int total = 0, checked = 0, unchecked = 0;
  for (const auto& r : rows_) {
    const bool counts = sorted_ ? r.kind == CompareTreeRow::Kind::kProject
                                : r.kind == CompareTreeRow::Kind::kConfiguration && r.enabled;
    if (!counts) continue;
    ++total;
    if (IsCheckedState(r.state)) ++checked;
    else if (r.state != kTriGrayed) ++unchecked;
  }
  // A grey project makes the root grey as well.
  rows_[0].state = checked == total ? kTriChecked : unchecked == total ? kTriUnchecked : kTriGrayed;
}

std::vector<std::wstring> CCompareConfigTree::CheckedKeys() const {
  std::vector<std::wstring> keys;
  for (const auto& r : rows_)
    if (r.kind == CompareTreeRow::Kind::kConfiguration && r.enabled && IsCheckedState(r.state)) keys.push_back(r.key);
  return keys;
}

// Row 0 stands for all goals, and goals start at row 1. The selection found here is kept in saved_
// for OnCancel, and a missing callback counts as an empty list.
void CGoalsFilter::Build() {
  rows_.clear();
  rows_.push_back({L"", 0, kTriUnchecked, -1, kAllGoalsString});
  saved_ = plot_.selection ? plot_.selection() : std::vector<std::wstring>{};
  const auto names = plot_.names ? plot_.names() : std::vector<std::wstring>{};
  int selected = 0;
  for (const auto& n : names) {
    const bool on = std::find(saved_.begin(), saved_.end(), n) != saved_.end();
    selected += on ? 1 : 0;
    rows_.push_back({n, 0, on ? kChecked : kUnchecked});
  }
  rows_[0].state = CompareTriOver(selected, static_cast<int>(names.size()));
  open_ = true;
}

// Row 0 spreads its state to the goals; a change in another row only recomputes row 0. Either way
// the whole selection is collected again and given to the plot at once.
void CGoalsFilter::OnCellChanged(int row, int) {
  if (rows_.empty()) return;
  if (row == 0) {
    rows_[0].state = CompareClickedTri(rows_[0].state);
    for (std::size_t r = 1; r < rows_.size(); ++r) rows_[r].state = IsCheckedState(rows_[0].state) ? kChecked : kUnchecked;
  } else {
    int checked = 0;
    for (std::size_t r = 1; r < rows_.size(); ++r) checked += IsCheckedState(rows_[r].state) ? 1 : 0;
    rows_[0].state = CompareTriOver(checked, static_cast<int>(rows_.size()) - 1);
  }
  std::vector<std::wstring> selection;
  for (std::size_t r = 1; r < rows_.size(); ++r)
    if (IsCheckedState(rows_[r].state)) selection.push_back(rows_[r].text);
  if (plot_.select) plot_.select(selection);
  if (invalidate_) invalidate_();
}

void CGoalsFilter::OnCancel() {
  open_ = false;
  if (plot_.select) plot_.select(saved_);
  if (invalidate_) invalidate_();
}

ComparePSDefinition CParamsFilter::SelectionShown(
    std::vector<std::pair<std::shared_ptr<IZNQScenarioVisibility>, bool>>* saved) const {
  // The selected flags that come with the definition are discarded. They are derived anew from
  // what is visible, so the grid agrees with the view even when something else changed it.
  ComparePSDefinition selection = definition_ ? definition_() : ComparePSDefinition{};
  // Maps a scenario name to the positions of the values listing it. One visible scenario is enough
  // to select a value: a value listing S1 and S2 stays selected while only S2 is shown.
  std::multimap<std::wstring, std::pair<std::size_t, std::size_t>> byScenario;
  for (std::size_t p = 0; p < selection.size(); ++p)
    for (std::size_t v = 0; v < selection[p].values.size(); ++v) {
      selection[p].values[v].selected = false;
      for (const auto& s : selection[p].values[v].scenarios) byScenario.emplace(s, std::make_pair(p, v));
    }
  for (const auto& e : entries_ ? entries_() : std::vector<CompareScenarioEntry>{}) {
    if (!e.visibility) continue;
    const bool visible = e.visibility->IsVisible();
    if (visible) {
      auto [from, to] = byScenario.equal_range(e.name);
      for (auto it = from; it != to; ++it) selection[it->second.first].values[it->second.second].selected = true;
    }
    // Hidden entries are saved too, since Cancel has to hide again what was shown in the meantime.
    if (saved) saved->emplace_back(e.visibility, visible);
  }
  return selection;
}

void CParamsFilter::Build() {
  // A closed filter is left alone, so the filter must be marked open before Build is called. This
  // also lets callers run Build on every tab's filter without asking which are open.
  if (!open_) return;
  saved_.clear();
  working_ = SelectionShown(&saved_);
  rows_.clear();
  built_ = working_;
  // Each parameter and value remembers its row. Two parameters with 3 and 2 values take rows 0 to
  // 6: the parameters stand at 0 and 4, their values at 1 to 3 and 5 to 6.
  for (std::size_t p = 0; p < working_.size(); ++p) {
    auto& parameter = working_[p];
    parameter.row = static_cast<int>(rows_.size());
    rows_.push_back({parameter.displayName, 0, kTriUnchecked, -1});
    int selected = 0;
    for (auto& value : parameter.values) {
      value.row = static_cast<int>(rows_.size());
      selected += value.selected ? 1 : 0;
      rows_.push_back({value.text, 1, value.selected ? kChecked : kUnchecked, static_cast<int>(p)});
    }
    rows_[static_cast<std::size_t>(parameter.row)].state =
        CompareTriOver(selected, static_cast<int>(parameter.values.size()));
  }
}

void CParamsFilter::ReadBack() {
  if (!open_) return;
  for (auto& parameter : working_)
    for (auto& value : parameter.values)
      if (value.row >= 0 && value.row < static_cast<int>(rows_.size()))
        value.selected = IsCheckedState(rows_[static_cast<std::size_t>(value.row)].state);
}

// A parameter row spreads its state to its values, while a value row recomputes its parameter. The
// row's parameter field is an index into working_, not a row number.
void CParamsFilter::OnCellChanged(int row, int) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  auto& changed = rows_[static_cast<std::size_t>(row)];
  if (changed.parameter < 0) {
    changed.state = CompareClickedTri(changed.state);
    for (auto& r : rows_)
      if (r.parameter >= 0 && working_[static_cast<std::size_t>(r.parameter)].row == row)
        r.state = IsCheckedState(changed.state) ? kChecked : kUnchecked;
  } else {
    const auto& parameter = working_[static_cast<std::size_t>(changed.parameter)];
    int checked = 0;
    for (const auto& v : parameter.values) checked += IsCheckedState(rows_[static_cast<std::size_t>(v.row)].state) ? 1 : 0;
    rows_[static_cast<std::size_t>(parameter.row)].state = CompareTriOver(checked, static_cast<int>(parameter.values.size()));
  }
  // The check boxes must be read into working_ before the loop below, which judges scenarios by
  // the selected flags there.
  ReadBack();
  const auto entries = entries_ ? entries_() : std::vector<CompareScenarioEntry>{};
  if (entries.empty()) return;
  for (const auto& e : entries) {
    if (!e.visibility) continue;
    // Shown when every parameter has a selected value listing the scenario.
    std::size_t matched = 0;
    for (const auto& parameter : working_)
      for (const auto& value : parameter.values)
        if (value.selected && std::find(value.scenarios.begin(), value.scenarios.end(), e.name) != value.scenarios.end())
          ++matched;
    // With two parameters, a scenario listed under a selected value of the first but only an
    // unselected value of the second matches 1 of 2 and is hidden. The count relies on a scenario
    // standing under at most one value of each parameter. Without parameters every scenario is
    // hidden.
    e.visibility->SetVisible(!working_.empty() && matched == working_.size());
  }
  if (invalidate_) invalidate_();
}

// The visibilities were already set by each change, so OK closes the filter and, with the option
// set, passes the present flags on by scenario name.
void CParamsFilter::OnOK() {
  open_ = false;
  if (!copyToAll || !copyVisibility) return;
  std::vector<std::pair<std::wstring, bool>> states;
  for (const auto& e : entries_ ? entries_() : std::vector<CompareScenarioEntry>{})
    if (e.visibility) states.emplace_back(e.name, e.visibility->IsVisible());
  copyVisibility(states);
}

void CParamsFilter::OnCancel() {
  open_ = false;
  // The selection goes back with the visibility, so that no column stays marked as filtered
  // for a choice that was cancelled.
  for (std::size_t p = 0; p < working_.size() && p < built_.size(); ++p)
    for (std::size_t v = 0; v < working_[p].values.size() && v < built_[p].values.size(); ++v)
      working_[p].values[v].selected = built_[p].values[v].selected;
  if (!entries_ || entries_().empty()) return;
  // The saved pointers need no test here, because SelectionShown leaves out entries without a
  // visibility.
  for (const auto& [visibility, visible] : saved_) visibility->SetVisible(visible);
  if (invalidate_) invalidate_();
}

ComparePSDefinition CParamsFilter::CurrentParameters() const {
  // Closed, the selection is what the comparer shows, also before the pane was ever opened.
  if (!open_) return SelectionShown(nullptr);
  ComparePSDefinition current = working_;
  for (auto& parameter : current)
    for (auto& value : parameter.values)
      if (value.row >= 0 && value.row < static_cast<int>(rows_.size()))
        value.selected = IsCheckedState(rows_[static_cast<std::size_t>(value.row)].state);
  return current;
}

// A parameter with none or several selected values is left out, so only those that pin down a
// slice are named, as in "Width = 10" and "Load = 5" on two lines.
std::wstring FixedParametersText(const ComparePSDefinition& parameters) {
  std::wstring text;
  for (const auto& parameter : parameters) {
    const ZNQ_ComparePS_ParameterValue* one = nullptr;
    int selected = 0;
    for (const auto& value : parameter.values)
      if (value.selected) {
        ++selected;
        one = &value;
      }
    if (selected != 1) continue;
    if (!text.empty()) text += L"\n";
    text += parameter.displayName + L" = " + one->text;
  }
  return text;
}

std::wstring CParamsFilter::GetFixedParametersText() const { return FixedParametersText(CurrentParameters()); }

int CParamsFilter::CountFixedParameters() const {
  int n = 0;
  for (const auto& parameter : CurrentParameters())
    n += std::count_if(parameter.values.begin(), parameter.values.end(), [](const auto& v) { return v.selected; }) == 1;
  return n;
}

// Keeps the parameters with at least one unselected value. One without any values does not count
// as filtered.
ComparePSDefinition CParamsFilter::GetFilteredParameters() const {
  ComparePSDefinition out;
  for (const auto& parameter : CurrentParameters())
    if (!std::all_of(parameter.values.begin(), parameter.values.end(), [](const auto& v) { return v.selected; }))
      out.push_back(parameter);
  return out;
}

}  // namespace compare_panel
