// The links grid of the FMU panel: rows from the link table, editing of constants, and the
// selection flyouts' actions that add links.
#include <algorithm>

#include "panels/flyout/grid_controls.h"
#include "panels/fmu/fmu_frame.h"
#include "panels/fmu/fmu_strings.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/units/units_converter.h"

namespace fmu_panel {
namespace {

constexpr int kUnresolvedColour = 0xC0C0C0;  // silver

ParametricStudy::Flyout::ParamSelector* AsSelector(IZNQParametricStudyFlyoutParamSelector* s) {
  return dynamic_cast<ParametricStudy::Flyout::ParamSelector*>(s);
}

// Counts as unchecked when there is no selector, the id is not positive or GetCheck returns
// non-zero. The id is tested before the cast, so a negative one cannot wrap round to a large
// unsigned id.
bool Checked(IZNQParametricStudyFlyoutParamSelector* s, std::int32_t id) {
  bool checked = false;
  return s && id > 0 && s->GetCheck(static_cast<std::uint32_t>(id), checked) == 0 && checked;
}

}  // namespace

// A row outside the table gives an empty string, the same as the header's entry, so callers need
// only the one test for empty to leave a row alone.
std::wstring FMUImportFrame::RowTarget(int row) const {
  return row >= 0 && row < static_cast<int>(rowTargets_.size()) ? rowTargets_[static_cast<std::size_t>(row)] : L"";
}

// Keeps rowTargets_ parallel to the grid's rows: the target is stored at the index AddItem
// returned. A tab in the text separates the target cell from the source cell. A negative index
// from AddItem is passed on and nothing is stored, so callers must test the row before using it.
int FMUImportFrame::AppendRow(const std::wstring& text, const std::wstring& target) {
  const int row = grid_.grid->AddItem(text.c_str());
  if (row < 0) return row;
  // The table only grows here; taking the larger size keeps the entries of rows already past this
  // one.
  rowTargets_.resize(static_cast<std::size_t>(std::max<int>(row + 1, static_cast<int>(rowTargets_.size()))));
  rowTargets_[static_cast<std::size_t>(row)] = target;
  return row;
}

void FMUImportFrame::Colour(int row, int col, bool resolved) {
  grid_.grid->SetCellProperty(gridkit::kCellForeColor, row, col, row, col, resolved ? 0 : kUnresolvedColour);
}

void FMUImportFrame::FitColumns() {
  if (!grid_.grid) return;
  grid_.grid->AutoSize(true, false);
  // Beside a flyout in a narrow pane the grid is narrower than its texts: the target column ends
  // at the edge rather than past it, the source within the scroll bar's reach.
  gridkit::FitLeadingColumns(grid_.grid->GetHwnd());
  // Recorded after the fit, so that FitColumnsToGrid leaves the columns alone until the client
  // width differs from this one.
  fittedGridWidth_ = grid_.grid->GetClientWidth();
}

// OnLayout calls this on each layout; the width comparison limits the column fitting to real
// changes of width.
void FMUImportFrame::FitColumnsToGrid() {
  if (grid_.grid && grid_.grid->GetGrid() && grid_.grid->GetClientWidth() != fittedGridWidth_) FitColumns();
}

// Rebuilds the rows from the link table and returns a report of the ends that could not be
// resolved. Each such name is preceded by a newline, so a link whose two ends are both missing
// adds two lines; an empty result means that all ends were resolved or that there is no grid.
std::wstring FMUImportFrame::RefreshLinksGrid() {
  if (!grid_.grid || !grid_.grid->GetGrid()) return {};
  // One row is kept for the header, and the matching single empty entry in rowTargets_ makes row 0
  // a row without a target.
  grid_.grid->SetRows(1);
  rowTargets_.assign(1, std::wstring());
  std::wstring report;
  // The loop writes names back into the table through SetNames, so it walks a copy.
  std::vector<fmu_link> links(model_.links.begin(), model_.links.end());
  for (const auto& link : links) {
    const Resolved t = model_.ResolveTarget(link);
    // The target is resolved first because its units kind decides how a constant source is shown.
    const Resolved s = model_.ResolveSource(link, t.unitsKind);
    // The resolved texts are kept as the saved names. An unresolved end returns its saved name, so
    // storing it again loses nothing.
    model_.links.SetNames(link.target, t.text, s.text);
    if (!t.resolved) report += L"\n" + t.text;
    if (!s.resolved) report += L"\n" + s.text;
    const int row = AppendRow(t.text + L"\t" + s.text, link.target);
    if (row < 0) continue;
    Colour(row, 0, t.resolved);
    Colour(row, 1, s.resolved);
  }
  FitColumns();
  return report;
}

// Refuses by default; only the source cell of a row that has a target may be edited, and only
// while the panel is not locked.
void FMUImportFrame::OnLinksGridBeforeEdit(int row, int col, bool& cancel) {
  cancel = true;
  if (Locked()) return;
  if (grid_.grid && grid_.grid->GetGrid() && row > 0 && !RowTarget(row).empty() && col == 1) {
    cancel = false;
    // OnLinksGridAfterEdit compares against this text to recognise an edit that changed nothing.
    editStartText_ = grid_.grid->GetText(row, 1).str();
  }
}

void FMUImportFrame::OnLinksGridValidateEdit(int row, int col, bool& cancel) {
  cancel = false;
  if (col != 1 || Locked()) {
    cancel = true;
    return;
  }
  const std::wstring target = RowTarget(row);
  if (target.empty()) return;
  // Every committed text is checked, changed or not: an unreadable value is never stored.
  const std::wstring text = grid_.grid->GetEditText().str();
  const auto& params = model_.projectParameters.get<by_key>();
  const auto found = params.find(target);
  // Without a unit there is nothing to check: an empty text, a target that is not a project
  // parameter and a parameter of units kind 0 are all accepted as typed.
  if (text.empty() || found == params.end() || found->entry.units_kind == 0) return;
  double value = 0;
  if (!model_.unitsConverter || !model_.unitsConverter->ParseValue(text.c_str(), found->entry.units_kind, value)) {
    cancel = true;
    return;
  }
  CZNQString shown;
  bool produced = false;
  model_.unitsConverter->FormatValue(found->entry.units_kind, value, shown, produced);
  // The accepted value is shown in the converter's own format; when it produces none, the typed
  // text stays.
  if (produced) grid_.grid->SetEditText(shown.c_str());
}

void FMUImportFrame::OnLinksGridAfterEdit(int row, int col) {
  if (!grid_.grid || !grid_.grid->GetGrid() || row <= 0) return;
  const std::wstring text = grid_.grid->GetText(row, 1).str();
  // An unchanged text must leave the link alone: the cell may show the name of a goal or an FMU
  // variable, and going on would turn that link into a constant made of the name.
  if (text == editStartText_) return;
  const std::wstring target = RowTarget(row);
  if (target.empty() || col != 1) return;
  if (text.empty()) {
    // Clearing the cell keeps the target in the table with an empty source, so its row survives a
    // refresh, while ToRelations leaves it out.
    model_.links.SetLink(target, L"");
    return;
  }
  const auto& params = model_.projectParameters.get<by_key>();
  const auto found = params.find(target);
  const std::int32_t kind = found == params.end() ? 0 : found->entry.units_kind;
  const std::wstring stored = model_.ParseConstant(kind, text);
  // The validation refused what cannot be read; nothing unreadable reaches the table.
  if (kind != 0 && stored.empty()) return;
  // For example, 1.5 typed for a target of kind 0 is stored as "const:1.5"; ResolveSource strips
  // the prefix again.
  model_.links.SetLink(target, L"const:" + stored);
}

// Finds the id behind the selector's selected row by asking for the row of each goal and then of
// each source variable. Zero means no selection, no usable selector or a row that belongs to
// neither.
std::uint32_t FMUImportFrame::SelectedSelectorItem() {
  auto* s = AsSelector(selector_.get());
  if (!s || !s->Grid()) return 0;
  int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
  s->Grid()->GetSelection(r1, c1, r2, c2);
  if (r1 < 0) return 0;
  for (const auto& e : model_.projectGoals)
    if (e.item_id > 0 && s->RowOf(static_cast<std::uint32_t>(e.item_id)) == r1) return static_cast<std::uint32_t>(e.item_id);
  for (const auto& e : model_.sourceVariables)
    if (e.id > 0 && s->RowOf(static_cast<std::uint32_t>(e.id)) == r1) return static_cast<std::uint32_t>(e.id);
  return 0;
}

// Links the item selected in the flyout to the target of the selected grid row. Goals are looked
// up before FMU variables. If the units do not fit, both the link and the cell stay as they were.
void FMUImportFrame::LinkSelectedSource() {
  const std::uint32_t id = SelectedSelectorItem();
  if (id == 0 || !grid_.grid) return;
  int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
  grid_.grid->GetSelection(r1, c1, r2, c2);
  if (r1 <= 0) return;
  const std::wstring target = RowTarget(r1);
  if (target.empty()) return;
  const auto& goals = model_.projectGoals.get<by_id>();
  if (const auto g = goals.find(static_cast<std::int32_t>(id)); g != goals.end()) {
    if (!model_.AreUnitsCompatible(target, g->key)) return;
    model_.links.SetLink(target, g->key);
    grid_.grid->SetTextMatrix(r1, 1, g->entry.display_text.c_str());
    Colour(r1, 1, true);
    return;
  }
  const auto& sources = model_.sourceVariables.get<by_id>();
  if (const auto v = sources.find(static_cast<std::int32_t>(id)); v != sources.end()) {
    if (!model_.AreUnitsCompatible(target, v->key)) return;
    model_.links.SetLink(target, v->key);
    grid_.grid->SetTextMatrix(r1, 1, v->display_name.c_str());
    Colour(r1, 1, true);
  }
}

// Each checked goal gets a new input variable on the product FMU, which is then linked to that
// goal.
void FMUImportFrame::ApplyGoalSelection() {
  for (const auto& goal : model_.projectGoals) {
    if (!Checked(selector_.get(), goal.item_id)) continue;
    // Goals handled before the limit is reached keep their new variables and links; the remaining
    // checked ones are passed over.
    if (model_.productFmu.targets.size() >= static_cast<std::size_t>(kMaxProductVariables)) break;
    model_.AddProductTarget();
    const FmuVariable& v = model_.productFmu.targets.back();
    const std::wstring key = GetVariableKey(model_.productFmu.linkName, v.valueReference);
    const std::wstring text = GetVariableDisplayText(model_.productFmu, v);
    model_.targetVariables.insert({key, text, static_cast<std::int32_t>(model_.targetVariables.size()), BaseUnit{}, ValueType::Real});
    const int row = AppendRow(text + L"\t" + goal.entry.name.str(), key);
    if (row > 0) Colour(row, 1, true);
    model_.links.SetLink(key, goal.key);
  }
  // productFmu is a working copy, so the new variables reach importedFmus only here. From then on
  // ApplyParameterSelection finds the product record and links parameters to product variables
  // instead of constants.
  model_.StoreProductFmu();
  FitColumns();
}

void FMUImportFrame::ApplyParameterSelection() {
  // Decides what a checked parameter is linked to: a new output variable of the product FMU when
  // that record is stored, otherwise a constant made from the parameter's present value.
  const bool product = model_.importedFmus.get<by_key>().count(model_.productFmu.linkName) > 0;
  for (const auto& p : model_.projectParameters) {
    if (!Checked(selector_.get(), p.item_id)) continue;
    if (!product) {
      const int row = AppendRow(p.entry.display_text.str() + L"\t" + p.entry.value_text.str(), p.key);
      if (row > 0) {
        Colour(row, 0, true);
        Colour(row, 1, true);
      }
      model_.links.SetLink(p.key, L"const:" + model_.ParseConstant(p.entry.units_kind, p.entry.value_text.str()));
      continue;
    }
    // Ends only the parameter loop; the record is still stored and the checked FMU inputs below
    // are still handled.
    if (model_.productFmu.sources.size() >= static_cast<std::size_t>(kMaxProductVariables)) break;
    model_.AddProductSource();
    const FmuVariable& v = model_.productFmu.sources.back();
    const std::wstring key = GetVariableKey(model_.productFmu.linkName, v.valueReference);
    const std::wstring text = GetVariableDisplayText(model_.productFmu, v);
    model_.sourceVariables.insert({key, text, static_cast<std::int32_t>(model_.sourceVariables.size()), BaseUnit{}, ValueType::Real});
    const int row = AppendRow(p.entry.display_text.str() + L"\t" + text, p.key);
    if (row > 0) {
      Colour(row, 0, true);
      Colour(row, 1, true);
    }
    model_.links.SetLink(p.key, key);
  }
  if (product) model_.StoreProductFmu();
  // Checked FMU inputs are added with an empty source, to be filled in later by an edit or by
  // LinkSelectedSource.
  for (const auto& t : model_.targetVariables) {
    if (!Checked(selector_.get(), t.id)) continue;
    const int row = AppendRow(t.display_name, t.key);
    if (row > 0) {
      Colour(row, 0, true);
      Colour(row, 1, true);
    }
    model_.links.SetLink(t.key, L"");
  }
  FitColumns();
}

}  // namespace fmu_panel
