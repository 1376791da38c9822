// The monitor's information, refinement and minimum/maximum views.
#include <cstdlib>

#include "monitor/panelor/texts.h"
#include "monitor/panelor/views.h"
#include "options/record/convergence_options.h"
#include "platform/core/calculation_control.h"
#include "platform/core/product_functions.h"
#include "platform/units/units_converter.h"

namespace Panelor {

namespace {

// Decides in UpdateInfoItem which getter of the monitor is asked and how the result is written.
// kInteger, kYesNo and kState read an integer; kNumber, kNumberTime and kDuration read a double;
// kText reads a string.
enum class Kind { kText, kInteger, kNumber, kNumberTime, kDuration, kYesNo, kState };

// Ties a monitor item to the string resource of its label and to the way its value is written.
struct InfoRow {
  fast_sim::InfoIDs id;
  int name;
  Kind kind;
};

// The rows in the order they are added; the condition of each is in RebuildInfo.
constexpr InfoRow kInfoRows[] = {
    {35, 5096, Kind::kText},     {7, 16987, Kind::kInteger},  {8, 16988, Kind::kInteger},
    {9, 16989, Kind::kInteger},  {10, 16990, Kind::kInteger}, {58, 18267, Kind::kInteger},
    {59, 51601, Kind::kInteger}, {6, 45002, Kind::kInteger},  {37, 61616, Kind::kText},
    {38, 61617, Kind::kText},    {28, 10021, Kind::kNumber},  {17, 61618, Kind::kInteger},
    {18, 45048, Kind::kYesNo},   {29, 61619, Kind::kNumber},  {30, 5102, Kind::kDuration},
    {32, 61620, Kind::kDuration}, {31, 45024, Kind::kNumberTime}, {54, 45174, Kind::kNumberTime},
    {48, 6355, Kind::kText},     {55, 14066, Kind::kInteger}, {57, 13131, Kind::kState}};

// Null for an item the table does not list, which UpdateInfoItem takes as nothing to show.
const InfoRow* RowOf(fast_sim::InfoIDs id) {
  for (const auto& r : kInfoRows)
    if (r.id == id) return &r;
  return nullptr;
}

/// The project's options record; false without an options source (or unreadable bytes).
bool ReadOptions(platform::core::IZNQGUIProject& project, stabivo::SConvergenceOptions& options) {
  auto store = project.GetCalculationControl();
  if (!store) return false;
  std::vector<char> bytes;
  if (store->LoadOptions(bytes)) stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), options);
  // True means that a store exists. When LoadOptions fails, options stays as the caller passed it.
  return true;
}

// A null control and a control of another type both give null, so callers test the result once for
// both cases.
std::shared_ptr<IZNQPropertyManagerPageTable> AsTable(const std::shared_ptr<IZNQPropertyManagerPageControl>& c) {
  return std::dynamic_pointer_cast<IZNQPropertyManagerPageTable>(c);
}

}  // namespace

// ---- information ----

void MonitorInfoView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                                 const std::shared_ptr<platform::core::IZNQGUIProject>& project) {
  // The project is taken over only together with a different monitor; a call with the current
  // monitor changes nothing.
  if (monitor == monitor_) return;
  monitor_ = monitor;
  // The handlers capture this and belong to the old monitor, so they go before new ones are added.
  monitor_connections_.clear();
  project_ = project;
  if (monitor_) {
    monitor_connections_.emplace_back(monitor_->OnNoticesChanged([this] { RebuildNotices(); }));
    monitor_connections_.emplace_back(monitor_->OnInfoSetChanged([this] { RebuildInfo(); }));
    monitor_connections_.emplace_back(monitor_->OnInfoChanged([this](fast_sim::InfoIDs id) { OnInfoItemChanged(id); }));
  }
  // These calls may come before the page is built. Each rebuild returns while its table is
  // missing, and BuildPage runs both again once the tables exist.
  RebuildNotices();
  RebuildInfo();
}

bool MonitorInfoView::BuildPage() {
  // The page is a vertical splitter with the information table at position 0 and the notices at
  // position 1. Both get stretch 2 and so equal shares. The splitter creates the two tables
  // itself, and they are entered in controls_ by hand.
  auto splitter = std::dynamic_pointer_cast<IZNQPropertyManagerPageSplitter>(AddControl(0, 21, L"", 2, 3));
  if (!splitter) return false;
  splitter->SetVertical(true);
  auto first = splitter->AddControl(0, 18, L"", 3, 0);
  info_ = AsTable(first);
  if (!info_) return false;
  controls_.push_back(first);
  splitter->SetStretch(0, 2);
  auto second = splitter->AddControl(0, 18, L"", 3, 0);
  notices_ = AsTable(second);
  if (!notices_) return false;
  controls_.push_back(second);
  splitter->SetStretch(1, 2);
  RebuildInfo();
  RebuildNotices();
  return true;
}

// Lays the table out anew: it decides which rows apply, gives each shown one the next free row and
// then fills in the values. Needed whenever the set of rows may change; a changed value alone goes
// through UpdateInfoItem.
void MonitorInfoView::RebuildInfo() {
  if (!info_ || !monitor_ || !project_) return;
  stabivo::SConvergenceOptions options;
  // Without an options store the table is left as it was, since nothing has been cleared yet.
  if (!ReadOptions(*project_, options)) return;
  auto analysis = project_->GetAnalysis();
  const bool s1 = analysis && analysis->MonitorSwitch1();
  const bool s2 = analysis && analysis->MonitorSwitch2();
  const bool ready = monitor_->IsReady();
  // The map is cleared together with the rows, otherwise an item hidden this time would still
  // point at a row now used by another.
  rows_.clear();
  info_->SetRowCount(0);
  info_->SetColumnCount(2);
  info_->SetHeader(0, znq_res::LoadResourceString(10046));
  info_->SetHeader(1, znq_res::LoadResourceString(45058));
  std::vector<fast_sim::InfoIDs> added;
  for (const auto& row : kInfoRows) {
    bool shown = true;
    int value = 0;
    switch (row.id) {
      case 7:
      case 10: shown = s1 || s2; break;
      case 8: shown = s1; break;
      case 9: shown = s2; break;
      case 58: shown = analysis && analysis->MonitorValue58() != 0; break;
      // The monitor is asked only when the analysis has the switch on, and a count of zero or
      // below hides the row.
      case 59: shown = analysis && analysis->MonitorSwitch59() && monitor_->InfoInteger(59, value) && value > 0; break;
      case 6:
      case 37:
      case 38:
      case 28:
      case 17: shown = ready && (s1 || s2); break;
      case 18: shown = ready && options.numerics.p098 != 0; break;
      // This row also needs the environment variable QJSUPPORT to exist; its value is not looked
      // at.
      case 29: shown = ready && (s1 || s2) && std::getenv("QJSUPPORT") != nullptr; break;
      case 31:
      case 54: shown = analysis && analysis->IsTimeDependent(); break;
      case 57:
        // A failed read counts as 0 and hides the row. The value is remembered because
        // UpdateInfoItem chooses the state text from last57_ and OnInfoItemChanged uses it to
        // notice that the row is missing.
        if (!monitor_->InfoInteger(57, value)) value = 0;
        last57_ = value;
        shown = value != 0;
        break;
      default: break;
    }
    if (!shown) continue;
    // Hidden items leave no gap, so positions vary. With only s1 set, items 35, 7 and 8 take rows
    // 0 to 2, item 9 is skipped and item 10 gets row 3; rows_ records this for later updates.
    const int r = info_->RowCount();
    info_->SetRowCount(r + 1);
    info_->SetCell(r, 0, znq_res::LoadResourceString(row.name));
    info_->SetCell(r, 1, L"");
    rows_[row.id] = r;
    added.push_back(row.id);
  }
  for (auto id : added) UpdateInfoItem(id);
}

// Writes the value cell of one item. When the monitor has no value for it the cell keeps its text,
// which is blank just after a rebuild.
void MonitorInfoView::UpdateInfoItem(fast_sim::InfoIDs id) {
  auto it = rows_.find(id);
  const InfoRow* row = RowOf(id);
  // The monitor may report an item that is hidden at present or not in the table at all; both are
  // ignored here.
  if (it == rows_.end() || !row || !info_ || !monitor_) return;
  const int r = it->second;
  int integer = 0;
  double number = 0;
  std::wstring text;
  switch (row->kind) {
    case Kind::kInteger:
      if (monitor_->InfoInteger(id, integer)) info_->SetCell(r, 1, GroupDigits(integer));
      break;
    case Kind::kYesNo:
      if (monitor_->InfoInteger(id, integer)) info_->SetCell(r, 1, znq_res::LoadResourceString(integer ? 16207 : 16208));
      break;
    case Kind::kState:
      // The read only confirms that the monitor has a state. The text follows last57_, which both
      // callers set beforehand: 2 gives text 13132, any other value 13133.
      if (monitor_->InfoInteger(id, integer)) info_->SetCell(r, 1, znq_res::LoadResourceString(last57_ == 2 ? 13132 : 13133));
      break;
    case Kind::kNumber:
      if (monitor_->InfoNumber(id, number)) info_->SetCell(r, 1, CZNQString().Format(L"%g", number));
      break;
    case Kind::kNumberTime:
      if (monitor_->InfoNumber(id, number)) {
        // The unit named is the time's display unit (the kind's name, "Time", is no unit), so the
        // value is shown in it too.
        auto units = project_ ? project_->GetOptionsUnitsConverter() : nullptr;
        // Converts number in place. Without a converter the monitor's own value is printed, and no
        // unit follows it.
        if (units) units->ToDisplay(znq_units::kind_time, number);
        const CZNQString unit = units ? units->GetUnitText(znq_units::kind_time) : CZNQString();
        info_->SetCell(r, 1, unit.str().empty() ? CZNQString().Format(L"%g", number)
                                                : CZNQString().Format(L"%g %s", number, unit.c_str()));
      }
      break;
    case Kind::kDuration:
      // A negative duration for item 32 is not written, so the cell keeps what it showed before.
      if (monitor_->InfoNumber(id, number) && !(id == 32 && number < 0)) info_->SetCell(r, 1, DurationText(number));
      break;
    case Kind::kText:
      if (monitor_->InfoText(id, text)) info_->SetCell(r, 1, text);
      break;
  }
}

void MonitorInfoView::OnInfoItemChanged(fast_sim::InfoIDs id) {
  if (id == 57 && monitor_) {
    int value = 0;
    if (monitor_->InfoInteger(57, value)) {
      const int before = last57_;
      last57_ = value;
      // A state of 0 had no row, so a single cell update would find nothing to write. The rebuild
      // adds the row in its proper place: going from 0 to 2 inserts it with text 13132.
      if (before == 0) {
        RebuildInfo();
        return;
      }
    }
  }
  UpdateInfoItem(id);
}

void MonitorInfoView::RebuildNotices() {
  if (!notices_) return;
  notices_->SetColumnCount(2);
  notices_->SetHeader(0, znq_res::LoadResourceString(61095));
  notices_->SetHeader(1, znq_res::LoadResourceString(41058));
  // Emptied before the monitor is checked, so a view without a monitor shows the headers and no
  // old notices.
  notices_->SetRowCount(0);
  if (!monitor_) return;
  const auto groups = monitor_->NoticeTable();
  // The table has a fixed number of groups; a monitor that gives fewer or more is read within
  // both bounds.
  const std::size_t count = std::min(groups.size(), fast_sim::kNoticeGroupCount);
  bool any = false;
  // Groups can be present with no notices in them, so the number of groups does not tell whether
  // there is anything to list.
  for (std::size_t g = 0; g < count; ++g) any = any || !groups[g].notices.empty();
  if (!any) {
    notices_->SetRowCount(1);
    notices_->SetCell(0, 0, znq_res::LoadResourceString(48293));
    notices_->SetCellColour(0, 0, 0xFF0000);
    notices_->SetCell(0, 1, L"");
    return;
  }
  for (std::size_t g = 0; g < count; ++g) {
    // The title stands only beside the first notice of its group: three notices give the title
    // followed by two blank cells. A group without notices adds no row.
    bool first = true;
    for (const auto& notice : groups[g].notices) {
      const int r = notices_->RowCount();
      notices_->SetRowCount(r + 1);
      notices_->SetCell(r, 0, first ? groups[g].title : std::wstring());
      notices_->SetCell(r, 1, notice);
      notices_->SetCellColour(r, 0, 0x0000FF);
      notices_->SetCellColour(r, 1, 0x0000FF);
      first = false;
    }
  }
}

// ---- refinements ----

void MonitorRefinementTable::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                                        const std::shared_ptr<platform::core::IZNQGUIProject>& project) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  monitor_connections_.clear();
  project_ = project;
  // Must be set before Rebuild, because AppendRefinement adds nothing without a converter.
  units_ = project_ ? project_->GetOptionsUnitsConverter() : nullptr;
  if (monitor_)
    monitor_connections_.emplace_back(
        monitor_->OnRefinement([this](const fast_sim::RefinementElement& r) { AppendRefinement(r); }));
  Rebuild();
}

bool MonitorRefinementTable::BuildPage() {
  auto outer = AddControl(0, 20, L"", 2, 3);
  if (!outer) return false;
  auto column = AddControl(static_cast<int>(controls_.size()), 19, L"", 0, 3);
  if (!column) return false;
  // A control's number is the size of controls_ just after it was added, and 0 is the page. On an
  // empty page outer is 1, column 2 and row 3. The number has to be taken at once, as the next
  // AddControl raises the size.
  const int column_id = static_cast<int>(controls_.size());
  auto row = AddControl(column_id, 20, L"", 1, 3);
  if (!row) return false;
  const int row_id = static_cast<int>(controls_.size());
  if (!AddControl(row_id, 1, znq_res::LoadResourceString(45023), 0, 3)) return false;
  list_ = std::dynamic_pointer_cast<IZNQPropertyManagerPageListbox>(AddControl(row_id, 6, L"", 0, 3));
  table_ = AsTable(AddControl(column_id, 18, L"", 3, 3));
  if (!list_ || !table_) return false;
  Rebuild();
  return true;
}

// Refills the list in the monitor's order and selects the newest entry. List position i has to
// match element i of Refinements(), because ShowSelected uses the position as an index.
void MonitorRefinementTable::Rebuild() {
  if (!table_ || !list_) return;
  table_->SetColumnCount(2);
  table_->SetHeader(0, znq_res::LoadResourceString(32506));
  table_->SetHeader(1, znq_res::LoadResourceString(45058));
  table_->SetRowCount(0);
  list_->Clear();
  if (monitor_)
    for (const auto& r : monitor_->Refinements()) AppendRefinement(r);
  if (list_->Count() > 0) list_->Select(list_->Count() - 1);
}

// Adds one refinement at the end of the list, both for a rebuild and for the monitor's
// notification.
void MonitorRefinementTable::AppendRefinement(const fast_sim::RefinementElement& record) {
  if (!units_ || !list_) return;
  // The number is read as unsigned, so -1 would appear as 4294967295. Kind 72 is the one the goals
  // plot uses for its interval in iterations.
  list_->Append(units_->FormatValue(static_cast<double>(static_cast<std::uint32_t>(record.number)), 72, false, false));
  // Only the first entry is selected here; later ones arrive without moving the user's selection.
  if (list_->Count() == 1) list_->Select(0);
}

// Fills the table with the details of the refinement selected in the list, asking the monitor anew
// each time.
void MonitorRefinementTable::ShowSelected() {
  if (!monitor_ || !project_ || !units_ || !table_ || !list_) return;
  const int index = list_->Selected();
  // Cleared before the index is checked, so with nothing selected the table ends up empty instead
  // of keeping the previous details.
  table_->SetRowCount(0);
  // A copy held for the whole method, because e below refers into it.
  const auto all = monitor_->Refinements();
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return;
  const fast_sim::RefinementElement& e = all[index];
  auto analysis = project_->GetAnalysis();
  const bool s1 = analysis && analysis->MonitorSwitch1();
  const bool s2 = analysis && analysis->MonitorSwitch2();
  auto add = [&](const std::wstring& name, const std::wstring& value) {
    const int r = table_->RowCount();
    table_->SetRowCount(r + 1);
    table_->SetCell(r, 1, value);
    table_->SetCell(r, 0, name);
  };
  auto pair = [](int a, int b) { return CZNQString().Format(L"%d / %d", a, b).str(); };
  auto text = [](int id) { return znq_res::LoadResourceString(id); };
  // The name with the kind's display unit, as its value is written; a kind without a unit
  // keeps its name alone.
  auto named = [&](int id, int kind) {
    // A label with unit "s" reads "label [s]".
    const CZNQString unit = units_->GetUnitText(kind);
    return unit.str().empty() ? text(id).str() : CZNQString().Format(L"%s [%s]", text(id).c_str(), unit.c_str()).str();
  };
  add(text(5101), CZNQString().Format(L"%d", e.number));
  // A value as the converter writes it for its kind; a kind it does not know gets no text from
  // it, and the value is printed "%g", as the monitor's values without a unit are.
  auto written = [&](double value, int kind) {
    CZNQString out;
    bool produced = false;
    units_->FormatValue(kind, value, out, produced);
    return produced && !out.str().empty() ? out.str() : CZNQString().Format(L"%g", value).str();
  };
  add(text(10021), written(e.a, 42));
  add(named(45024, 22), written(e.b, 22));
  add(named(10018, 29), written(static_cast<double>(e.c), 29));
  add(text(18040), CZNQString().Format(L"%d", e.d));
  add(text(18041), CZNQString().Format(L"%d", e.e));
  // Index 2 counts only with s1 and index 3 only with s2. With both set, 100 and 20 before and 300
  // and 50 after give "120 / 350"; with s1 alone it is "100 / 300". The next two rows show the
  // parts separately under the same conditions.
  add(text(16987), pair((s1 ? e.before[2] : 0) + (s2 ? e.before[3] : 0), (s1 ? e.after[2] : 0) + (s2 ? e.after[3] : 0)));
  if (s1) add(text(16988), pair(e.before[2], e.after[2]));
  if (s2) add(text(16989), pair(e.before[3], e.after[3]));
  add(text(16990), pair(e.before[1], e.after[1]));
  add(text(16609), pair(e.before[4], e.after[4]));
}

// ---- minimum and maximum ----

void MonitorMinMaxView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor,
                                   const std::shared_ptr<platform::core::IZNQCalculationCommands>& control,
                                   const std::shared_ptr<IZNQUIUnitsConverter>& units) {
  // There is no early return for an unchanged monitor here, so new units or a new control take
  // effect even when the monitor stays the same.
  monitor_ = monitor;
  monitor_connections_.clear();
  units_ = units;
  control_ = control;
  if (monitor_) monitor_connections_.emplace_back(monitor_->OnMinMaxChanged([this] { OnMinMaxChanged(); }));
  Rebuild();
}

bool MonitorMinMaxView::BuildPage() {
  table_ = AsTable(AddControl(0, 18, L"", 2, 3));
  // Activation is an extra interface that a table may or may not offer; without it the parameter
  // dialog is not reachable from the table.
  if (auto activation = std::dynamic_pointer_cast<IZNQPropertyManagerPageActivation>(table_)) {
    std::weak_ptr<PMDialog> weak = weak_from_this();
    activation->SetActivated([weak] {
      if (auto self = std::static_pointer_cast<MonitorMinMaxView>(weak.lock())) self->OpenParameterSelection();
    });
  }
  Rebuild();
  return true;
}

// Chooses the rows from the list's selection and writes their names, then leaves the value cells
// to RefreshValues. It runs when the monitor is set, when the page is built and after the
// parameter dialog is accepted.
void MonitorMinMaxView::Rebuild() {
  if (!table_ || !monitor_) return;
  // shown_ maps a table row to a position in the monitor's list. With parameters 1 and 4 selected
  // it is {1, 4}, so table row 1 shows parameter 4.
  shown_.clear();
  table_->SetRowCount(0);
  table_->SetColumnCount(3);
  table_->SetHeader(0, znq_res::LoadResourceString(10046));
  table_->SetHeader(1, znq_res::LoadResourceString(16941));
  table_->SetHeader(2, znq_res::LoadResourceString(16943));
  auto list = monitor_->MinMaxList();
  if (!list) return;
  const int n = list->Count();
  // One flag per parameter, selected or not; they become the starting marks of the parameter
  // dialog. A negative count is raised to 0, since converted to size_t it would ask for a huge
  // vector.
  flags_.assign(static_cast<std::size_t>(std::max(n, 0)), false);
  for (int i = 0; i < n; ++i) flags_[i] = list->IsSelected(i);
  for (int i = 0; i < n && static_cast<std::size_t>(i) < flags_.size(); ++i) {
    if (!list->IsSelected(i)) continue;
    shown_.push_back(i);
    const int r = table_->RowCount();
    table_->SetRowCount(r + 1);
    table_->SetCell(r, 0, list->Name(i));
  }
  RefreshValues();
}

// Updates only the value cells of the rows in shown_, so the row layout must already match it.
void MonitorMinMaxView::RefreshValues() {
  auto list = monitor_ ? monitor_->MinMaxList() : nullptr;
  if (!table_ || !list) return;
  std::vector<std::int32_t> ids;
  for (std::size_t r = 0; r < shown_.size(); ++r) {
    const int p = shown_[r];
    const int row = static_cast<int>(r);
    // A parameter without values keeps its row and gets the placeholder text 45178 in both
    // columns.
    if (list->HasValues(p)) {
      double lo = 0, hi = 0;
      list->Extremes(p, lo, hi);
      const int kind = list->UnitKind(p);
      table_->SetCell(row, 1, units_ ? units_->FormatValue(lo, kind, true, false).str() : CZNQString().Format(L"%g", lo).str());
      table_->SetCell(row, 2, units_ ? units_->FormatValue(hi, kind, true, false).str() : CZNQString().Format(L"%g", hi).str());
    } else {
      table_->SetCell(row, 1, znq_res::LoadResourceString(45178));
      table_->SetCell(row, 2, znq_res::LoadResourceString(45178));
    }
    // Collected whether or not the parameter has values yet; one without an identifier is left out
    // of the watched set.
    int id = 0;
    if (list->Identifier(p, id)) ids.push_back(id);
  }
  // The whole set is sent each time, and an empty one when no parameter is shown.
  if (control_) control_->SetWatchedIdentifiers(ids);
}

void MonitorMinMaxView::OnMinMaxChanged() {
  // With no rows there is nothing to refresh, and the list may have become available since, so the
  // table is laid out again. Otherwise the rows stand and only the values change.
  if (shown_.empty())
    Rebuild();
  else
    RefreshValues();
}

void MonitorMinMaxView::OpenParameterSelection() {
  // At most one selection dialog at a time: as long as the previous one exists this call does
  // nothing.
  if (!selection_.expired()) return;
  auto window = Vexui::createWidgetDialogView(parent_);
  if (!window) return;
  window->SetTitle(znq_res::LoadResourceString(61621));
  auto dialog = std::make_shared<MonitorSelectMinMaxParametersDialog>();
  // The dialog can outlive this view, so its callback must not hold a plain pointer to it.
  std::weak_ptr<PMDialog> weak = weak_from_this();
  dialog->on_accepted = [weak] {
    if (auto self = std::static_pointer_cast<MonitorMinMaxView>(weak.lock())) self->Rebuild();
  };
  // Create comes before SetParameters, which returns at once while the dialog has no table.
  dialog->Create(window);
  dialog->SetParameters(monitor_ ? monitor_->MinMaxList() : nullptr, flags_);
  // Kept as a weak pointer, so this view does not hold the dialog alive and can tell when it is
  // gone.
  selection_ = dialog;
}

bool MonitorSelectMinMaxParametersDialog::BuildPage() {
  if (!AddControl(0, 19, L"", 2, 3)) return false;
  // The number of the outer box, taken before the table is added, so that both the table and the
  // button row can be placed in it.
  const int box = static_cast<int>(controls_.size());
  table_ = AsTable(AddControl(box, 18, L"", 0, 3));
  if (!table_) return false;
  if (!AddControl(box, 20, L"", 0, 3)) return false;
  const int buttons = static_cast<int>(controls_.size());
  // Buttons 0 to 3 (OK, Cancel, help, reset); the layer numbers buttons from 1, so they go in
  // as 100 to 103 and OnButton takes the 100 off again.
  const int texts[4] = {41663, 13082, 198, 41667};
  for (int id = 0; id < 4; ++id)
    if (!AddControl(buttons, 3, znq_res::LoadResourceString(texts[id]), id + 100, 3)) return false;
  return true;
}

// Lists all parameters with a check box each and marks them from flags. It serves both the first
// filling and the reset button.
void MonitorSelectMinMaxParametersDialog::SetParameters(const std::shared_ptr<fast_sim::IMinMaxList>& list,
                                                        const std::vector<bool>& flags) {
  // Without a list the table stays empty, list_ stays unset, and OK and reset have nothing to work
  // on.
  if (!table_ || !list) return;
  list_ = list;
  table_->SetCheckable(0, true);
  table_->SetRowCount(0);
  table_->SetColumnCount(1);
  table_->SetHeader(0, znq_res::LoadResourceString(10046));
  for (int i = 0; i < list->Count(); ++i) {
    table_->SetRowCount(i + 1);
    table_->SetCell(i, 0, list->Name(i));
    table_->SetChecked(i, 0, false);
  }
  // Flags and rows may differ in number, and the shorter one decides. With five parameters and
  // three flags, the last two stay unchecked.
  for (int i = 0; static_cast<std::size_t>(i) < flags.size() && i < table_->RowCount(); ++i)
    table_->SetChecked(i, 0, flags[i]);
}

int MonitorSelectMinMaxParametersDialog::OnButton(int id) {
  switch (id - 100) {
    case 0:
      // OK keeps the user's marks: they go back into the list before the dialog closes.
      if (list_ && table_)
        for (int i = 0; i < table_->RowCount() && i < list_->Count(); ++i) list_->SetSelected(i, table_->Checked(i, 0));
      // Called after the marks are in the list, because the view's handler runs Rebuild, which
      // reads the selection from there.
      if (on_accepted) on_accepted();
      Close();
      break;
    // The marks live only in the table until OK, so closing here leaves the list's selection as it
    // was.
    case 1: Close(); break;
    case 2:
      if (auto* functions = platform::core::GetProductDependentFunctionsInterface())
        functions->ShowHelp(8028, L"hlp_monitor_min_max_table");
      break;
    case 3:
      // Reset goes back to the selection stored in the list, which undoes marks made since the
      // dialog opened.
      if (list_) {
        std::vector<bool> flags;
        for (int i = 0; i < list_->Count(); ++i) flags.push_back(list_->IsSelected(i));
        SetParameters(list_, flags);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace Panelor
