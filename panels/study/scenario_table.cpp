/*
 * Keeps a study's scenarios as records and shows them in a grid: labels in column 0, errors in
 * column 1 and one scenario per column from column 2. The row blocks run in the order parameters,
 * three target rows, goals, summaries, responses, run rows, so adding or removing a row shifts the
 * blocks below it. A column marked as shown is updated by its differences from the stored record;
 * any other is written whole. User edits pass through BeforeEdit, StartEdit and AfterEdit, which
 * ask the events handler and put a refused text back.
 */
#include "panels/study/scenario_table.h"

#include <algorithm>
#include <cwctype>

#include "common/services/text_helpers.h"
#include "panels/study/panel_strings.h"
#include "panels/study/study_clipboard.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"

namespace ParametricStudy {

namespace {

// Result codes of the public methods. kNoGrid means Create has not succeeded; kBadIndex also
// stands for a record or an error list whose length does not match the table's rows.
constexpr long kDone = 0, kNoGrid = 3, kBadIndex = 11;
constexpr COLORREF kParameterColour = 15724510;
constexpr COLORREF kGoalColour = 14611956;
constexpr COLORREF kTargetColour = 14609387;
constexpr COLORREF kSolvedColour = 8454016;
constexpr COLORREF kFailedColour = 8421631;
constexpr COLORREF kWhite = 16777215;
constexpr int kChecked = 1, kUnchecked = 2;
constexpr int kCellBackColour = gridkit::kCellBackColor, kCellAlignment = gridkit::kCellAlignment,
              kCellPictureAlignment = gridkit::kCellPictureAlignment;  // grid cell settings
constexpr int kCentreCentre = 4;
// The text of each status code 0 to 9 in the status cell (any other code shows as 0).
constexpr int kScenarioStatusTextIds[] = {6358, 6359, 6360, 7091, 6361, 6362, 6363, 6364, 297, 6365};

COLORREF ResponseColour(int kind) {
  switch (kind) {
    case 1: return 15136230;
    case 2: return 16115430;
    case 3: return 15132405;
    case 4: return 15136255;
    default: return 0;
  }
}

// Empty units still take a pair of brackets: "Pa" gives " [Pa]" and an empty string gives " [ ]".
std::wstring UnitsSuffix(const CZNQString& units) {
  return units.str().empty() ? L" [ ]" : L" [" + units.str() + L"]";
}

std::wstring ParameterLabel(const varistad::VaristadParamHeader& h) {
  return h.showUnits ? h.name.str() + UnitsSuffix(h.units) : h.name.str();
}

// An error fraction shown in percent.
std::wstring ErrorText(double fraction) {
  // A fraction of 0.125 shows as 12.50; no percent sign is added.
  CZNQString text;
  text.Format(L"%.2f", fraction * 100.0);
  return text.str();
}

// A cell of nothing but blanks gives an empty string, which the paste methods still offer to the
// events handler as a value.
std::wstring TrimmedCell(const CZNQString& text) {
  std::wstring s = text.str();
  const auto first = s.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  const auto last = s.find_last_not_of(L" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A decimal integer that uses up the text (leading blanks allowed).
bool WholeNumber(const std::wstring& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  if (i == text.size()) return false;
  // stoi stops at the first character that is no digit, so the count it used is compared with the
  // length: "12a" uses 2 of 3 characters and is refused. It throws on text without a number and on
  // one beyond the range of int, and both end as false. After "12a" value holds 12 although the
  // answer is false, so callers must test the answer first.
  try {
    std::size_t used = 0;
    value = std::stoi(text.substr(i), &used);
    return i + used == text.size();
  } catch (...) {
    return false;
  }
}

// The comparison is made in int, so a negative index is refused here instead of turning into a
// huge one in the casts to size_t that follow at the callers.
template <class T>
bool InRange(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size());
}

}  // namespace

// Looks up the texts that columns show again and again, once per table. m_statusTexts keeps the
// order of the status codes, because WriteStatus takes the code as the index.
ScenarioTable::ScenarioTable(Tab& owner) : m_owner(owner) {
  m_computerPlaceholder = PanelText(6380);
  m_cpuLimitPlaceholder = PanelText(6381);
  // The list offers the same placeholder text that AfterEdit and ApplyRunOptions compare the cell
  // with; were the two to differ, picking it would no longer mean "no limit".
  m_cpuLimitList = L"|" + m_cpuLimitPlaceholder + L"|1|" + PanelText(7092);
  for (int id : kScenarioStatusTextIds) m_statusTexts.push_back(PanelText(id));
}

ScenarioTable::~ScenarioTable() = default;

// Makes the grid and connects its events. When either step of the creation fails the grid is
// dropped again, because a null m_grid is what the other methods test to know that there is
// nothing to draw on.
bool ScenarioTable::Create(HWND parent) {
  m_grid = FlexGrid::CreateNew();
  if (!m_grid->Create(parent, nullptr) || !m_grid->GetGrid()) {
    m_grid.reset();
    return false;
  }
  // Twelve rows fit a table without parameters, goals, summaries and responses: the header, the
  // three target rows and the eight run rows that WriteLabels fills last. The two columns are the
  // label and the error column; scenarios add theirs later.
  m_grid->Setup(12, 2, 0, 1, true, false);
  m_grid->Show(5);
  m_grid->SetFixedRows(1);
  m_grid->SetFrozenCols(2);
  m_grid->SetColWidth(0, FlexGrid::XPixelsToTwips(220));
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(100));
  // BeforeEdit answers whether the edit may go on, while the grid asks whether to cancel it, hence
  // the negation.
  m_grid->SetBeforeEditHandler([this](int r, int c, bool& cancel) { cancel = !BeforeEdit(r, c); });
  m_grid->SetStartEditHandler([this](int r, int c, bool&) { StartEdit(r, c); });
  m_grid->SetAfterEditHandler([this](int r, int c) { AfterEdit(r, c); });
  m_grid->SetSelChangeHandler([this] { SelectionChanged(); });
  // A selection may not end in the label or error column, so that dragging stays within the
  // scenario columns.
  m_grid->SetBeforeSelChangeHandler([](int, int, int, int newColSel, bool& cancel) {
    if (newColSel == 0 || newColSel == 1) cancel = true;
  });
  // Exactly 2 counts as Ctrl, so Ctrl together with another modifier is no shortcut. A handled key
  // is set to 0, which keeps the grid from acting on it as well.
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) {
    handled = KeyDown(key, shift == 2);
    if (handled) key = 0;
  });
  WriteLabels();
  // Sets the type it already has, for the sake of the side effects: a new grid needs its rows
  // hidden or shown and its headers written.
  SetStudyType(m_studyType);
  return true;
}

// ---- layout and drawing -------------------------------------------------------------------

void ScenarioTable::Text(int row, int col, const std::wstring& text) {
  // Cell texts are written through here, not straight into the grid, so that the column is noted
  // for the next fitting of widths. It does not touch the stored record: a caller that changes a
  // scenario cell must update the record too or call ForgetShown.
  if (!m_grid) return;
  m_grid->SetTextMatrix(row, col, text.c_str());
  ColumnChanged(col);
}

// Notes a column whose text changed; FitColumnWidths does the measuring later, so many writes to
// one column cost one fitting. The flags at least double when they grow: column 5 with 4 flags
// makes max(6, 8) = 8. Flags that are set lie between m_fitFirst and m_fitLast, and -1 in both
// means there are none. Once the whole table is due, single columns need no note.
void ScenarioTable::ColumnChanged(int col) {
  if (m_fitAllColumns || col < 0) return;
  if (static_cast<std::size_t>(col) >= m_fitColumn.size())
    m_fitColumn.resize(std::max<std::size_t>(static_cast<std::size_t>(col) + 1, m_fitColumn.size() * 2), 0);
  if (m_fitColumn[static_cast<std::size_t>(col)]) return;
  m_fitColumn[static_cast<std::size_t>(col)] = 1;
  m_fitFirst = m_fitFirst < 0 ? col : std::min(m_fitFirst, col);
  m_fitLast = std::max(m_fitLast, col);
}

// Fits the noted columns, or the whole table when that is due, and then clears the notes. Without
// a grid the notes stay for a later call.
void ScenarioTable::FitColumnWidths() {
  gridkit::IGridControl* grid = m_grid ? m_grid->GetGrid() : nullptr;
  const long rows = grid ? m_grid->GetRows() : 0, cols = grid ? m_grid->GetCols() : 0;
  if (rows >= 1 && cols >= 1 && (m_fitAllColumns || m_fitFirst >= 0)) {
    // The widths alone, whatever the grid's sizing mode: it is put back afterwards.
    VARIANT mode;
    VariantInit(&mode);
    // The mode counts as kept only when it was read as a long. Otherwise there is nothing valid to
    // put back, and the grid stays in the mode set below.
    const bool kept = SUCCEEDED(platform::com::InvokeByDispid(grid, gridkit::member::kAutoSizeMode,
                                                               DISPATCH_PROPERTYGET, nullptr, 0, &mode)) &&
                      mode.vt == VT_I4;
    const VARIANT widths = platform::com::VariantOfI4(0);
    platform::com::InvokeByDispid(grid, gridkit::member::kAutoSizeMode, DISPATCH_PROPERTYPUT, &widths, 1, nullptr);
    constexpr long kExtraTwips = 90;
    if (m_fitAllColumns) {
      grid->AutoSize(0, cols - 1, VARIANT_FALSE, kExtraTwips);
    } else {
      // Each run of changed columns in one call; columns gone since are skipped.
      const int last = std::min<int>(m_fitLast, static_cast<int>(cols) - 1);
      // With columns 2, 3 and 5 noted, this makes two calls, for 2 to 3 and for 5 to 5. Setting c
      // to the end of the run lets the loop go on behind it.
      for (int c = m_fitFirst; c <= last; ++c) {
        if (!m_fitColumn[static_cast<std::size_t>(c)]) continue;
        int end = c;
        while (end + 1 <= last && m_fitColumn[static_cast<std::size_t>(end) + 1]) ++end;
        grid->AutoSize(c, end, VARIANT_FALSE, kExtraTwips);
        c = end;
      }
    }
    if (kept)
      platform::com::InvokeByDispid(grid, gridkit::member::kAutoSizeMode, DISPATCH_PROPERTYPUT, &mode, 1, nullptr);
    VariantClear(&mode);
  }
  if (grid) {
    m_fitAllColumns = false;
    if (m_fitFirst >= 0)
      std::fill(m_fitColumn.begin() + m_fitFirst, m_fitColumn.begin() + m_fitLast + 1, static_cast<char>(0));
    m_fitFirst = m_fitLast = -1;
  }
}
std::wstring ScenarioTable::Text(int row, int col) const {
  return m_grid ? m_grid->GetText(row, col).str() : std::wstring();
}

// Colours from the label column to the last scenario column, so a row added while scenarios exist
// gets its colour in their cells too. Columns added later are coloured by FormatNewColumn.
void ScenarioTable::ColourRow(int row, COLORREF colour) {
  if (m_grid) m_grid->SetCellProperty(kCellBackColour, row, 0, row, N() + 1, static_cast<int>(colour));
}

// Writes the labels of column 0 by position, so the lists must already have their new lengths and
// the grid the matching rows. RemoveGoal therefore calls it after its row is gone.
void ScenarioTable::WriteLabels() {
  if (!m_grid) return;
  Text(0, 0, PanelText(16093));
  Text(0, 1, PanelText(7124));
  for (int i = 0; i < P(); ++i) {
    const auto& h = m_parameters[static_cast<std::size_t>(i)];
    Text(i + 1, 0, ParameterLabel(h));
  }
  // Until a target is set its rows show the empty unit brackets, and the first of them has no
  // name.
  const std::wstring targetUnits = m_target.empty() ? L" [ ]" : UnitsSuffix(m_target[0].units);
  Text(P() + 1, 0, m_target.empty() ? std::wstring() : m_target[0].name.str() + UnitsSuffix(m_target[0].units));
  Text(P() + 2, 0, PanelText(6434) + targetUnits);
  Text(P() + 3, 0, PanelText(6435) + targetUnits);
  for (int i = 0; i < G(); ++i) {
    const auto& g = m_goals[static_cast<std::size_t>(i)];
    std::wstring label = g.name.str() + UnitsSuffix(g.units);
    if (!g.detail.str().empty()) label += L" (" + g.detail.str() + L")";
    Text(P() + 4 + i, 0, label);
    // Text state 2 is the grey look and 1 the normal one, so a goal that is not active is greyed.
    m_grid->SetCellTextState(P() + 4 + i, 0, g.active ? 1 : 2);
  }
  for (int i = 0; i < S(); ++i) Text(P() + G() + 4 + i, 0, m_summaries[static_cast<std::size_t>(i)].name.str());
  for (int i = 0; i < R(); ++i) {
    const auto& d = m_responses[static_cast<std::size_t>(i)];
    std::wstring label = d.name.str();
    Text(P() + G() + S() + 4 + i, 0, label);
  }
  const int b = B();
  Text(b, 0, PanelText(6349));
  Text(b + 1, 0, PanelText(6355));
  Text(b + 2, 0, PanelText(14066));
  Text(b + 3, 0, PanelText(7113));
  Text(b + 4, 0, PanelText(7101));
  Text(b + 5, 0, PanelText(6350));
  Text(b + 6, 0, PanelText(6351));
  Text(b + 7, 0, PanelText(6454));
}

// Rewrites the headers from this scenario to the last one, which settles the stale ones among them
// as well. A negative index starts at the first scenario.
void ScenarioTable::WriteHeaders(int fromIndex) {
  for (int i = std::max(fromIndex, 0); i < N(); ++i) WriteHeader(i + 2);
  m_staleHeaders.erase(m_staleHeaders.lower_bound(std::max(fromIndex, 0) + 2), m_staleHeaders.end());
}

// The word depends on the study type and, in types 2 and 6, on whether the scenario has a rank
// other than -1. The number is the column less one, so the first scenario, in column 2, is number
// 1; a marked column 4 reads "* ", the word and 3.
void ScenarioTable::WriteHeader(int c) {
  const int i = c - 2;
  if (!InRange(m_ranks, i)) return;
  int word = 6459;
  if (m_ranks[static_cast<std::size_t>(i)] != -1 && (m_studyType == 2 || m_studyType == 6))
    word = 46021;
  else if (m_studyType >= 3 && m_studyType <= 5)
    word = 6461;
  Text(0, c, (IsMarkedModified(c) ? L"* " : L"") + PanelText(word) + L" " + std::to_wstring(c - 1));
}

// Writes a value whole when was is null, else just what differs from it. A value with status 1 is
// grey, so the look is set again only when the status changes to or from 1; going from 2 to 3
// leaves it alone.
void ScenarioTable::WriteValue(int row, int col, const VaristadGoalValue& value, const VaristadGoalValue* was) {
  if (!m_grid) return;
  if (!was || (was->status == 1) != (value.status == 1)) m_grid->SetCellTextState(row, col, value.status == 1 ? 2 : 1);
  if (!was || was->text != value.text) Text(row, col, value.text.str());
}

namespace {

// How the status cell draws a status code and message: the text is the message when it
// has one, else the text of the code.
struct ScenarioStatusLook {
  COLORREF back = kWhite;
  bool grey = true;
  int code = 0;  // 0 to 9
  // Points at the caller's string and does not own it, so a look must not outlive the record it
  // was made from.
  const CZNQString* message = nullptr;
  const std::wstring& Text(const std::vector<std::wstring>& texts) const {
    return message ? message->str() : texts[static_cast<std::size_t>(code)];
  }
  // False only when both surely show the same text.
  bool TextDiffers(const ScenarioStatusLook& o) const {
    // When only one side has a message the texts count as different, even if the message happens
    // to read like the code's text. That costs one needless write at worst.
    return message || o.message ? !(message && o.message && *message == *o.message) : code != o.code;
  }
};

ScenarioStatusLook LookOfScenarioStatus(int status, const CZNQString& message) {
  ScenarioStatusLook look;
  // Any code outside 1 to 9 becomes 0, which keeps the index into the ten status texts in range.
  // Codes 5 and up are drawn as failed, 2 as solved, and the rest grey on white. Only 7 and 9 may
  // show a message, and an empty one falls back to the code's text.
  look.code = status >= 1 && status <= 9 ? status : 0;
  const bool failed = look.code >= 5;
  if (look.code == 2) look.back = kSolvedColour;
  if (failed) look.back = kFailedColour;
  look.grey = look.code != 2 && !failed;
  if ((look.code == 7 || look.code == 9) && !message.str().empty()) look.message = &message;
  return look;
}

}  // namespace

// A change of status may leave the colour and the look as they are: going from 5 to 6 writes the
// text alone, since both are failed codes.
void ScenarioTable::WriteStatus(int col, const ScenarioRow& row, const ScenarioRow* was) {
  if (!m_grid) return;
  if (was && was->status == row.status && was->statusText == row.statusText) return;
  const ScenarioStatusLook look = LookOfScenarioStatus(row.status, row.statusText);
  ScenarioStatusLook before;
  if (was) before = LookOfScenarioStatus(was->status, was->statusText);
  // Colours before the text.
  if (!was || before.back != look.back) m_grid->SetCellBackColor(B(), col, look.back);
  if (!was || before.grey != look.grey) m_grid->SetCellTextState(B(), col, look.grey ? 2 : 1);
  if (!was || before.TextDiffers(look)) Text(B(), col, look.Text(m_statusTexts));
}

// Writes the computer, the CPU limit and, in the study types that use them, the four check boxes.
// The option cells are also what ApplyRunOptions reads back, so they must show the record before a
// user may change one of them.
void ScenarioTable::WriteRunOptions(int col, const ScenarioRow& row, const ScenarioRow* was) {
  if (!m_grid) return;
  const int b = B();
  if (m_studyType == 0 || (m_studyType >= 3 && m_studyType <= 6)) {
    // In each call below, the value before falls back to false when there is no earlier record;
    // the test on was then forces the write, so an unchecked box is set explicitly.
    const auto check = [&](int r, bool now, bool before) {
      if (!was || now != before) m_grid->SetCellCheckState(r, col, now ? kChecked : kUnchecked);
    };
    check(b + 5, row.saveProject, was && was->saveProject);
    check(b + 6, row.closeMonitor, was && was->closeMonitor);
    check(b + 4, row.takePreviousResults, was && was->takePreviousResults);
    check(b + 3, row.recalculate, was && was->recalculate);
  }
  // Equal options show equal texts; different ones are written (at worst the same text again).
  if (!was || was->useComputer != row.useComputer || (row.useComputer && was->computerName != row.computerName))
    Text(b + 1, col, row.useComputer ? row.computerName.str() : m_computerPlaceholder);
  if (!was || was->cpuLimit != row.cpuLimit) {
    if (row.cpuLimit)
      Text(b + 2, col, std::to_wstring(*row.cpuLimit));
    else
      Text(b + 2, col, m_cpuLimitPlaceholder);
  }
}

// Writes the stored record whole. Use it when the cells may hold something else, such as the
// scenario that stood in this column before an insertion or removal.
void ScenarioTable::WriteColumn(int index) {
  if (InRange(m_scenarios, index)) WriteColumn(index, m_scenarios[static_cast<std::size_t>(index)].row, nullptr);
}

// With was given, the cells must show exactly was, or a difference is missed and an old text
// stays. The caller stores the new record afterwards. Parameter, goal and summary entries are read
// without a bounds check, so the record must have passed Fits.
void ScenarioTable::WriteColumn(int index, const ScenarioRow& row, const ScenarioRow* was) {
  if (!m_grid || !InRange(m_scenarios, index)) return;
  Scenario& scenario = m_scenarios[static_cast<std::size_t>(index)];
  const int c = index + 2;
  const auto at = [](const auto& list, int j) -> const auto& { return list[static_cast<std::size_t>(j)]; };
  for (int j = 0; j < P(); ++j)
    if (!was || at(was->parameterTexts, j) != at(row.parameterTexts, j)) Text(j + 1, c, at(row.parameterTexts, j).str());
  for (int j = 0; j < G(); ++j)
    WriteValue(P() + 4 + j, c, at(row.goalValues, j), was ? &was->goalValues[static_cast<std::size_t>(j)] : nullptr);
  for (int j = 0; j < S(); ++j) {
    const std::wstring t = at(row.summaryTexts, j).str();
    const std::wstring* before = was ? &was->summaryTexts[static_cast<std::size_t>(j)].str() : nullptr;
    if (before && *before == t) continue;
    // A summary text of "?" is greyed. The state is touched only when the text turns into "?" or
    // stops being it.
    if (!before || (*before == L"?") != (t == L"?")) m_grid->SetCellTextState(P() + G() + 4 + j, c, t == L"?" ? 2 : 1);
    Text(P() + G() + 4 + j, c, t);
  }
  // As many response values as the record holds; a cell the shown record did not reach is
  // written whole.
  for (int j = 0; j < static_cast<int>(row.rsmItems.size()) && j < R(); ++j) {
    const bool reached = was && j < static_cast<int>(was->rsmItems.size());
    WriteValue(P() + G() + S() + 4 + j, c, at(row.rsmItems, j), reached ? &was->rsmItems[static_cast<std::size_t>(j)] : nullptr);
  }
  // Study type 2 leaves the three target rows unwritten; ApplyVisibility shows them in type 1
  // alone.
  if (m_studyType != 2) {
    WriteValue(P() + 1, c, row.criteria, was ? &was->criteria : nullptr);
    WriteValue(P() + 2, c, row.target, was ? &was->target : nullptr);
    WriteValue(P() + 3, c, row.discrepancy, was ? &was->discrepancy : nullptr);
  }
  WriteStatus(c, row, was);
  WriteRunOptions(c, row, was);
  // The Pareto cell follows the stored rank, which only SetParetoRank changes.
  const int rank = m_ranks[static_cast<std::size_t>(index)];
  if (!was && (m_studyType == 2 || m_studyType == 6)) Text(B() + 7, c, rank == -1 ? L"" : PanelText(6452));
  scenario.shown = true;
}

// Marks a column's cells as no longer known to match its record, so the next SetScenario writes
// them whole. A negative index forgets every scenario and one past the end does nothing.
// Forgetting too much costs time only; forgetting too little leaves wrong texts on the screen.
void ScenarioTable::ForgetShown(int index) {
  if (index < 0) {
    for (auto& s : m_scenarios) s.shown = false;
  } else if (InRange(m_scenarios, index)) {
    m_scenarios[static_cast<std::size_t>(index)].shown = false;
  }
}

// Column 1 is visible only while there are errors.
void ScenarioTable::WriteErrors() {
  if (!m_grid) return;
  if (m_errors.empty()) {
    m_grid->SetColHidden(1, true);
    return;
  }
  m_grid->SetColHidden(1, false);
  // Study types 3 and 5 give one error per goal row; the others one per response row after
  // those of kind 1, which the controller hands first.
  int first = P() + 4;
  if (m_studyType != 3 && m_studyType != 5) {
    int kind1 = 0;
    for (const auto& d : m_responses)
      if (d.featureKind == 1) ++kind1;
    // With 2 parameters, 1 goal, no summaries and 1 response of kind 1, the first error goes to
    // row 2 + 1 + 0 + 1 + 4 = 8. The responses start at row 7, so the one of kind 1 is passed
    // over.
    first = P() + G() + S() + kind1 + 4;
  }
  for (std::size_t i = 0; i < m_errors.size(); ++i)
    if (m_errors[i]) Text(first + static_cast<int>(i), 1, ErrorText(*m_errors[i]));
}

// The type is stored first because the steps after it read it. Scenario cells are not rewritten
// here: they are only forgotten, and the next SetScenario for a column fills in what the new type
// shows.
void ScenarioTable::SetStudyType(int type) {
  m_studyType = type;
  ForgetShown();  // which cells a scenario writes depends on the type
  ApplyVisibility();
  WriteHeaders(0);
}

// Decides per study type which rows are seen: the check rows in types 0 and 3 to 5, the target
// rows in type 1, the Pareto row in types 2 and 6, and the computer row in all but type 1. Rows
// are hidden, not removed, so the row arithmetic is the same for every type.
void ScenarioTable::ApplyVisibility() {
  if (!m_grid) return;
  const int b = B(), t = m_studyType;
  const bool checks = t == 0 || t == 3 || t == 4 || t == 5;
  AllColumnsChanged();  // the texts of rows shown or hidden count or stop counting
  m_grid->SetRowHidden(b + 1, t == 1);
  m_grid->SetRowHidden(b + 2, false);
  for (int r = b + 3; r <= b + 6; ++r) m_grid->SetRowHidden(r, !checks);
  for (int r = P() + 1; r <= P() + 3; ++r) m_grid->SetRowHidden(r, t != 1);
  m_grid->SetRowHidden(b + 7, !(t == 2 || t == 6));
  m_grid->SetRowHidden(b, false);
  WriteErrors();
}

// ---- selection ------------------------------------------------------------------------------

ScenarioTable::Selection ScenarioTable::SavedSelection() const {
  Selection s;
  if (!m_grid) return s;
  int r1, c1, r2, c2;
  m_grid->GetSelection(r1, c1, r2, c2);
  // The grid may report a selection dragged upwards or leftwards with its ends swapped. Callers
  // rely on r1 <= r2 and c1 <= c2.
  s = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return s;
}

// Selects the range cut to the scenario cells, so neither the header row nor the first two columns
// are included. In a grid of 10 rows, rows 3 to 12 become 3 to 9. If nothing is left after the
// cut, the grid's selection is not changed.
void ScenarioTable::RestoreClipped(Selection s) {
  if (!m_grid) return;
  if ((s.r1 == -1 && s.r2 == -1) || (s.c1 == -1 && s.c2 == -1)) {
    // Nothing stays selected: the cursor goes to the corner, which selects no cell.
    m_grid->GetGrid()->Select(0, 0, 0, 0);
    return;
  }
  s.r1 = std::max(s.r1, 1L);
  s.c1 = std::max(s.c1, 2L);
  s.r2 = std::min<long>(s.r2, m_grid->GetRows() - 1);
  s.c2 = std::min<long>(s.c2, m_grid->GetCols() - 1);
  if (s.r2 >= s.r1 && s.c2 >= s.c1) m_grid->GetGrid()->Select(s.r1, s.c1, s.r2, s.c2);
}

void ScenarioTable::Select(int r1, int c1, int r2, int c2) {
  if (!m_grid) return;
  // A row label click selects the row across the scenarios.
  if (c1 <= 1 && c2 <= 1) {
    // Without scenario columns there is nothing to stretch the row selection over.
    if (m_grid->GetCols() <= 2) return;
    c1 = 2;
    c2 = m_grid->GetCols() - 1;
  }
  RestoreClipped({r1, c1, r2, c2});
  SelectionChanged();
}

void ScenarioTable::SelectionChanged() {
  // While the table itself inserts or removes rows and columns the grid moves its selection; those
  // moves must not reach the controller as picks of the user.
  if (m_updating) return;
  if (IZNQParametricStudyEventsHandler* h = Handler()) h->OnScenarioSelectionChanged();
}

// Sorts the selection into the kind that the context menu is built on. The order of the tests
// matters: whole columns come first, then full-width rows of one block, then a single run row, and
// what is left is 1. With just one scenario a single cell is already full width, so one parameter
// cell gives 3, not 1.
long ScenarioTable::GetSelectionKind(varistad::ScenarioSelectionKind& answer) {
  if (!m_grid) return kNoGrid;
  const Selection s = SavedSelection();
  const int rows = m_grid->GetRows(), cols = m_grid->GetCols();
  const bool fullWidth = s.c1 == 2 && s.c2 == cols - 1;
  const int b = B();
  int kind = 0;
  if ((s.r1 == -1 && s.r2 == -1) || (s.c1 == -1 && s.c2 == -1) || s.r2 < 1 || s.c2 < 2 || N() == 0)
    kind = 0;
  else if (s.r1 == 1 && s.r2 == rows - 1)
    kind = 2;
  else if (fullWidth && P() > 0 && s.r1 >= 1 && s.r2 <= P())
    kind = 3;
  else if (fullWidth && G() > 0 && s.r1 >= P() + 4 && s.r2 <= P() + G() + 3)
    kind = 4;
  else if (fullWidth && S() > 0 && s.r1 >= P() + G() + 4 && s.r2 <= P() + G() + S() + 3)
    kind = 5;
  else if (s.r1 == s.r2 && (s.c1 == s.c2 || fullWidth) && s.r1 >= b + 1 && s.r1 <= b + 6)
    kind = static_cast<int>(s.r1 - b + 5);
  else
    kind = 1;
  answer = static_cast<varistad::ScenarioSelectionKind>(kind);
  return kDone;
}

// Gives the parameters whose rows the selection touches, whichever columns it covers. The range is
// cut to the parameter rows, so a selection outside them gives an empty list and still the result
// done.
long ScenarioTable::GetSelectedParameters(std::vector<int>& out) {
  out.clear();
  if (!m_grid) return kDone;
  const Selection s = SavedSelection();
  for (long r = std::max(s.r1, 1L); r <= std::min<long>(s.r2, P()); ++r) out.push_back(static_cast<int>(r - 1));
  return kDone;
}

long ScenarioTable::GetSelectedGoals(std::vector<int>& out) {
  out.clear();
  if (!m_grid) return kDone;
  const Selection s = SavedSelection();
  // Goal rows start 4 below the number of parameters: with 2 parameters, row 6 is goal 0.
  for (long r = std::max<long>(s.r1, P() + 4); r <= std::min<long>(s.r2, P() + G() + 3); ++r)
    out.push_back(static_cast<int>(r - P() - 4));
  return kDone;
}

long ScenarioTable::GetSelectedScenarios(std::vector<int>& out) {
  out.clear();
  if (!m_grid || N() == 0) return kDone;
  const Selection s = SavedSelection();
  // A selection that lies in the header row or in the first two columns alone names no scenario.
  if (s.c2 < 2 || s.c1 > N() + 1 || s.r2 < 1) return kDone;
  for (long c = std::max(s.c1, 2L); c <= std::min<long>(s.c2, N() + 1); ++c) out.push_back(static_cast<int>(c - 2));
  return kDone;
}

// ---- rows of the grid (parameters, goals, summaries, responses) -----------------------------

long ScenarioTable::InsertGridRow(int row) {
  if (!m_grid) return kNoGrid;
  ForgetShown();
  AllColumnsChanged();
  // The earlier value is put back instead of false, so that a call made inside another change does
  // not switch the selection events on too soon.
  const bool was = m_updating;
  m_updating = true;
  m_grid->AddItemAt(L"", row);
  m_updating = was;
  return kDone;
}

long ScenarioTable::RemoveGridRow(int row) {
  if (!m_grid) return kNoGrid;
  ForgetShown();
  AllColumnsChanged();
  const bool was = m_updating;
  m_updating = true;
  Selection s = SavedSelection();
  // The cursor is taken away before the row goes, and the selection is worked out by hand below.
  m_grid->GetGrid()->put_Col(-1);
  m_grid->RemoveItem(row);
  if (s.r1 == row && s.r2 == row) {
    s = {};
  } else {
    // A selection of rows 3 to 5 becomes 3 to 4 when row 3, 4 or 5 goes, and 2 to 4 when row 1
    // goes.
    if (s.r1 > row) --s.r1;
    if (s.r2 >= row) --s.r2;
  }
  RestoreClipped(s);
  m_updating = was;
  return kDone;
}

// The row number is taken before the list grows, so the new row comes right after the present
// parameters: with 2 of them, row 3. Each record gets an empty text for the new parameter; without
// it Fits and WriteColumn would find the stored records too short.
long ScenarioTable::AddParameter(const varistad::VaristadParamHeader& header) {
  if (!m_grid) return kNoGrid;
  const int row = P() + 1;
  InsertGridRow(row);
  m_parameters.emplace_back();
  ColourRow(row, kParameterColour);
  for (auto& s : m_scenarios) {
    znq_shared_array<CZNQString> texts(s.row.parameterTexts.begin(), s.row.parameterTexts.end());
    texts.push_back(CZNQString());
    s.row.parameterTexts = texts;
  }
  return SetParameter(P() - 1, header);
}

long ScenarioTable::SetParameter(int index, const varistad::VaristadParamHeader& header) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_parameters, index)) return kBadIndex;
  m_parameters[static_cast<std::size_t>(index)] = header;
  Text(index + 1, 0, ParameterLabel(header));
  m_grid->SetCellTextState(index + 1, 0, 1);
  return kDone;
}

long ScenarioTable::RemoveParameter(int index) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_parameters, index)) return kBadIndex;
  m_parameters.erase(m_parameters.begin() + index);
  // The text is taken out of the records as well, which keeps their lengths equal to the list's
  // and the later parameters at their new index.
  for (auto& s : m_scenarios) {
    znq_shared_array<CZNQString> texts;
    for (int i = 0; i < static_cast<int>(s.row.parameterTexts.size()); ++i)
      if (i != index) texts.push_back(s.row.parameterTexts[static_cast<std::size_t>(i)]);
    s.row.parameterTexts = texts;
  }
  return RemoveGridRow(index + 1);
}

// Works like AddParameter: row first, then the list, then an empty value in each record. The goal
// block begins behind the parameters and the three target rows, hence the 4, which also counts the
// header.
long ScenarioTable::AddGoal(const varistad::VaristadGoalHeader& header) {
  if (!m_grid) return kNoGrid;
  const int row = P() + G() + 4;
  InsertGridRow(row);
  m_goals.emplace_back();
  ColourRow(row, kGoalColour);
  for (auto& s : m_scenarios) {
    znq_shared_array<VaristadGoalValue> values(s.row.goalValues.begin(), s.row.goalValues.end());
    values.push_back(VaristadGoalValue{});
    s.row.goalValues = values;
  }
  return SetGoal(G() - 1, header);
}

long ScenarioTable::SetGoal(int index, const varistad::VaristadGoalHeader& header) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_goals, index)) return kBadIndex;
  m_goals[static_cast<std::size_t>(index)] = header;
  // Rewrites all the labels, since a goal's label is put together from its name, units and detail,
  // and its look from whether it is active.
  WriteLabels();
  return kDone;
}

long ScenarioTable::RemoveGoal(int index) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_goals, index)) return kBadIndex;
  m_goals.erase(m_goals.begin() + index);
  for (auto& s : m_scenarios) {
    znq_shared_array<VaristadGoalValue> values;
    for (int i = 0; i < static_cast<int>(s.row.goalValues.size()); ++i)
      if (i != index) values.push_back(s.row.goalValues[static_cast<std::size_t>(i)]);
    s.row.goalValues = values;
  }
  // The grid row goes first. WriteLabels places texts by the new, shorter lists and would
  // otherwise write them beside the old rows.
  const long rc = RemoveGridRow(P() + 4 + index);
  WriteLabels();
  return rc;
}

long ScenarioTable::AddSummaryItem(const varistad::VaristadSummaryHeader& header) {
  if (!m_grid) return kNoGrid;
  const int row = P() + G() + S() + 4;
  InsertGridRow(row);
  m_summaries.emplace_back();
  ColourRow(row, kGoalColour);
  for (auto& s : m_scenarios) {
    znq_shared_array<CZNQString> texts(s.row.summaryTexts.begin(), s.row.summaryTexts.end());
    texts.push_back(CZNQString());
    s.row.summaryTexts = texts;
  }
  return SetSummaryItem(S() - 1, header);
}

long ScenarioTable::SetSummaryItem(int index, const varistad::VaristadSummaryHeader& header) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_summaries, index)) return kBadIndex;
  m_summaries[static_cast<std::size_t>(index)] = header;
  Text(P() + G() + 4 + index, 0, header.name.str());
  return kDone;
}

long ScenarioTable::RemoveSummaryItem(int index) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_summaries, index)) return kBadIndex;
  m_summaries.erase(m_summaries.begin() + index);
  for (auto& s : m_scenarios) {
    znq_shared_array<CZNQString> texts;
    for (int i = 0; i < static_cast<int>(s.row.summaryTexts.size()); ++i)
      if (i != index) texts.push_back(s.row.summaryTexts[static_cast<std::size_t>(i)]);
    s.row.summaryTexts = texts;
  }
  return RemoveGridRow(P() + G() + 4 + index);
}

// Adds the rows one at a time behind the responses already there, each coloured by its own kind.
// An empty list is done even without a grid.
long ScenarioTable::AddResponseRows(const znq_shared_array<VaristadScenarioRsmDesc>& descs) {
  for (const auto& d : descs) {
    if (!m_grid) return kNoGrid;
    const int row = B();
    InsertGridRow(row);
    m_responses.push_back(d);
    ColourRow(row, ResponseColour(d.featureKind));
    Text(row, 0, d.name.str());
  }
  return kDone;
}

long ScenarioTable::RemoveResponseRows() {
  while (!m_responses.empty()) {
    if (!m_grid) return kNoGrid;
    m_responses.erase(m_responses.begin());
    // The first response is removed in each round, so the next one moves up into this same row.
    RemoveGridRow(P() + G() + S() + 4);
  }
  return kDone;
}

// Takes one entry per goal in study types 3 and 5, otherwise one per response whose kind is not 1;
// any other number is refused. An empty list is allowed and hides the error column.
long ScenarioTable::SetResponseErrors(const znq_shared_array<boost::optional<double>>& errors) {
  m_errors.clear();
  if (!errors.empty()) {
    std::size_t expected = 0;
    if (m_studyType == 3 || m_studyType == 5) {
      expected = m_goals.size();
    } else {
      for (const auto& d : m_responses)
        if (d.featureKind != 1) ++expected;
    }
    if (errors.size() != expected) return kBadIndex;
  }
  const bool was = m_updating;
  m_updating = true;
  m_errors.assign(errors.begin(), errors.end());
  WriteErrors();
  m_updating = was;
  return kDone;
}

// There is at most one target, so a new header replaces the old one.
long ScenarioTable::SetTargetGoal(const varistad::VaristadGoalHeader& header) {
  if (!m_grid) return kNoGrid;
  m_target.assign(1, header);
  ForgetShown();
  ColourRow(P() + 1, kTargetColour);
  ColourRow(P() + 2, kTargetColour);
  ColourRow(P() + 3, kTargetColour);
  WriteLabels();
  return kDone;
}

// ---- scenario columns -----------------------------------------------------------------------

bool ScenarioTable::Fits(const ScenarioRow& row) const {
  return static_cast<int>(row.parameterTexts.size()) == P() && static_cast<int>(row.goalValues.size()) == G() &&
         static_cast<int>(row.summaryTexts.size()) == S();
}

// A column without a scenario, or a table without a grid, counts as locked, so callers need no
// range check of their own.
bool ScenarioTable::IsLocked(int col) const {
  const int i = col - 2;
  return !m_grid || !InRange(m_scenarios, i) || m_scenarios[static_cast<std::size_t>(i)].row.active != 0;
}

long ScenarioTable::AddScenario(const varistad::VaristadScenarioRow& row) { return InsertScenario(N(), row); }

// Index may equal the number of scenarios, which appends. The grid gains its column at the right
// end, and the scenarios from index on are written one column further right. With 3 scenarios and
// index 1, column 5 is the new one, scenarios 2 and 3 are written to columns 4 and 5, and the
// inserted one to column 3.
long ScenarioTable::InsertScenario(int index, const varistad::VaristadScenarioRow& row) {
  if (!m_grid) return kNoGrid;
  if (index < 0 || index > N() || !Fits(row)) return kBadIndex;
  const bool was = m_updating;
  m_updating = true;
  Selection s = SavedSelection();
  const int c = index + 2;
  m_grid->SetCols(m_grid->GetCols() + 1);
  m_scenarios.insert(m_scenarios.begin() + index, Scenario{row});
  m_ranks.insert(m_ranks.begin() + index, row.paretoPoint);
  // Marks at or right of the new column move along with their scenarios. Stale headers need no
  // such move, because WriteHeaders below rewrites that whole stretch and clears them.
  if (m_marked.lower_bound(c) != m_marked.end()) {
    std::set<int> marks;
    for (int m : m_marked) marks.insert(m >= c ? m + 1 : m);
    m_marked = marks;
  }
  // The last column is the one to format, wherever the scenario goes: the others have their width,
  // alignment and colours already, and those are the same for every scenario.
  FormatNewColumn(N() + 1);
  // Columns right of the new one take their scenario's cells again, whole.
  for (int i = index + 1; i < N(); ++i) WriteColumn(i);
  if (s.c1 >= c) ++s.c1;
  if (s.c2 >= c) ++s.c2;
  RestoreClipped(s);
  WriteHeaders(index);
  m_updating = was;
  // The new column is not marked as shown yet, so this writes it whole.
  return SetScenario(index, row);
}

void ScenarioTable::FormatNewColumn(int c) {
  m_grid->SetColWidth(c, FlexGrid::XPixelsToTwips(100));
  ColumnChanged(c);
  const int last = m_grid->GetRows() - 1;
  m_grid->SetCellProperty(kCellAlignment, 0, c, last, c, kCentreCentre);
  m_grid->SetCellProperty(kCellPictureAlignment, 0, c, last, c, kCentreCentre);
  // Each block of rows in its colour, one write per block.
  const auto colour = [&](int r1, int r2, COLORREF back) {
    // An empty block has its end before its start, such as rows 1 to 0 without parameters, and is
    // skipped.
    if (r2 >= r1) m_grid->SetCellProperty(kCellBackColour, r1, c, r2, c, static_cast<int>(back));
  };
  colour(P() + 1, P() + 3, kTargetColour);
  colour(1, P(), kParameterColour);
  colour(P() + 4, P() + G() + S() + 3, kGoalColour);
  for (int j = 0; j < R(); ++j) {
    const int r = P() + G() + S() + 4 + j;
    colour(r, r, ResponseColour(m_responses[static_cast<std::size_t>(j)].featureKind));
  }
}

long ScenarioTable::SetScenario(int index, const varistad::VaristadScenarioRow& row) {
  if (!InRange(m_scenarios, index) || !Fits(row)) return kBadIndex;
  Scenario& scenario = m_scenarios[static_cast<std::size_t>(index)];
  if (scenario.shown) {
    // Most updates change a cell or two (a status while a run goes on): only those are written.
    WriteColumn(index, row, &scenario.row);
    // Stored after the write, since WriteColumn compares the new record with this old one.
    scenario.row = row;
  } else {
    scenario.row = row;
    WriteColumn(index);
  }
  if (row.modified) MarkModified(index);
  // The rank comes last: a whole write above still uses the old rank for the Pareto cell, and this
  // corrects it when the rank has changed.
  return SetParetoRank(index, row.paretoPoint);
}

// Moves the scenarios on the right one column left by rewriting them, then drops the last column.
// The records must be erased before the rewriting, since it takes each column's new content from
// them.
long ScenarioTable::RemoveScenario(int index) {
  if (!m_grid) return kNoGrid;
  if (!InRange(m_scenarios, index)) return kBadIndex;
  const bool was = m_updating;
  m_updating = true;
  Selection s = SavedSelection();
  const int c = index + 2;
  m_grid->GetGrid()->put_Col(-1);
  m_scenarios.erase(m_scenarios.begin() + index);
  m_ranks.erase(m_ranks.begin() + index);
  // Each column from here on shows the scenario that was right of it.
  for (int i = index; i < N(); ++i) WriteColumn(i);
  m_grid->SetCols(m_grid->GetCols() - 1);
  if (s.c1 == c && s.c2 == c) {
    s = {};
  } else {
    // A selection of columns 3 to 5 becomes 3 to 4 when column 4 is removed.
    if (s.c1 > c) --s.c1;
    if (s.c2 >= c) --s.c2;
  }
  std::set<int> marks;
  // With marks at 3 and 5, removing column 3 leaves one mark, at 4.
  for (int m : m_marked)
    if (m != c) marks.insert(m > c ? m - 1 : m);
  m_marked = marks;
  RestoreClipped(s);
  WriteHeaders(index);
  m_updating = was;
  return kDone;
}

long ScenarioTable::RemoveAllScenarios() {
  if (!m_grid) return kNoGrid;
  const bool was = m_updating;
  m_updating = true;
  // Two columns stay for labels and errors; the rows and their lists are not touched.
  m_grid->SetCols(2);
  m_scenarios.clear();
  m_ranks.clear();
  m_marked.clear();
  m_staleHeaders.clear();
  m_updating = was;
  return kDone;
}

long ScenarioTable::SetComputers(const znq_shared_array<VaristadComputer>& computers) {
  m_computerList = L"|#0;" + PanelText(6380);
  // An entry joins the port and the name, so port 5000 with name "node" gives "|#5000;node".
  // BeforeEdit hands the list to a cell, so a new list counts from the next edit on.
  for (const auto& c : computers) m_computerList += L"|#" + std::to_wstring(c.port) + L";" + c.name.str();
  return kDone;
}

// A rank of -1 means that the scenario is no Pareto point. The rank is stored for any study type,
// while the cell is written in types 2 and 6 only, and just when the rank changed or the column is
// not known to show its record.
long ScenarioTable::SetParetoRank(int index, int rank) {
  if (!InRange(m_ranks, index)) return kBadIndex;
  int& stored = m_ranks[static_cast<std::size_t>(index)];
  const bool same = stored == rank;
  // The header's word follows the rank, but headers are rewritten only when a scenario is
  // inserted, removed or marked: until then this column's header is left as it is.
  if ((stored == -1) != (rank == -1)) m_staleHeaders.insert(index + 2);
  stored = rank;
  if (m_studyType == 2 || m_studyType == 6) {
    if (!m_grid) return kNoGrid;
    const bool shown = InRange(m_scenarios, index) && m_scenarios[static_cast<std::size_t>(index)].shown;
    if (!same || !shown) Text(B() + 7, index + 2, rank == -1 ? L"" : PanelText(6452));
  }
  return kDone;
}

// Goes by the ranks as they are now; a later change of rank does not hide or show a column until
// this is called again.
long ScenarioTable::ShowParetoOnly(bool only) {
  if (!m_grid) return kDone;
  for (int i = 0; i < N(); ++i)
    if (!only)
      m_grid->SetColHidden(i + 2, false);
    else if (m_ranks[static_cast<std::size_t>(i)] == -1)
      m_grid->SetColHidden(i + 2, true);
  return kDone;
}

void ScenarioTable::BeginUpdate() {
  // Drawing stops for the outermost bracket: cell writes then neither draw nor mark the
  // window, and the grid draws once when the bracket ends.
  if (m_updateDepth++ == 0 && m_grid && m_grid->GetGrid()) {
    VARIANT mode;
    VariantInit(&mode);
    if (SUCCEEDED(platform::com::InvokeByDispid(m_grid->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYGET,
                                                nullptr, 0, &mode)) &&
        mode.vt == VT_I4) {
      // Remembered for EndUpdate. If the mode cannot be read, drawing is not stopped, as there
      // would be nothing to go back to.
      m_redrawBeforeUpdate = mode.lVal;
      const VARIANT none = platform::com::VariantOfI4(gridkit::kRedrawNone);
      platform::com::InvokeByDispid(m_grid->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &none, 1,
                                    nullptr);
    }
    VariantClear(&mode);
  }
}

// Only the end of the outermost bracket has an effect, so each BeginUpdate needs its EndUpdate or
// the grid stays undrawn. An extra call without an open bracket keeps the depth at 0.
void ScenarioTable::EndUpdate() {
  if (m_updateDepth > 0) --m_updateDepth;
  if (m_updateDepth > 0) return;
  // The widths fit the texts once the whole change is in, before the grid draws it.
  FitColumnWidths();
  if (m_redrawBeforeUpdate >= 0) {
    if (m_grid && m_grid->GetGrid()) {
      const VARIANT mode = platform::com::VariantOfI4(m_redrawBeforeUpdate);
      platform::com::InvokeByDispid(m_grid->GetGrid(), gridkit::member::kRedraw, DISPATCH_PROPERTYPUT, &mode, 1,
                                    nullptr);
    }
    m_redrawBeforeUpdate = -1;
  }
}

// Stores a value the controller has accepted and shows it, without asking the handler again. The
// local names are turned round against the grid: scenario 2 with parameter 0 is grid row 1, column
// 4. Changing record and cell together keeps later comparisons in SetScenario true.
long ScenarioTable::SetParameterValueText(int scenario, int parameter, const CZNQString& text) {
  const int row = scenario, column = parameter;
  if (!InRange(m_scenarios, row) || column < 0 || column >= P()) return kBadIndex;
  auto& s = m_scenarios[static_cast<std::size_t>(row)].row;
  znq_shared_array<CZNQString> texts(s.parameterTexts.begin(), s.parameterTexts.end());
  texts[static_cast<std::size_t>(column)] = text;
  s.parameterTexts = texts;
  Text(column + 1, row + 2, text.str());
  return kDone;
}

void ScenarioTable::MarkModified(int index) {
  // Rewriting the headers from this column on changes only this one (when it gains its mark)
  // and those a rank change left behind: the others would get the text they show.
  const int c = index + 2;
  // insert tells whether the mark is new; a column already marked is rewritten only if its header
  // is stale. With stale headers at 3 and 6, marking index 2 writes columns 4 and 6 and leaves 3
  // stale.
  bool write = m_marked.insert(c).second;
  auto it = m_staleHeaders.lower_bound(c);
  if (it != m_staleHeaders.end() && *it == c) {
    write = true;
    it = m_staleHeaders.erase(it);
  }
  if (write) WriteHeader(c);
  for (; it != m_staleHeaders.end(); it = m_staleHeaders.erase(it)) WriteHeader(*it);
}

// ---- editing --------------------------------------------------------------------------------

bool ScenarioTable::BeforeEdit(int row, int col) {
  if (!m_grid || col < 2 || col > N() + 1) return false;
  ForgetShown(col - 2);  // the user's edit changes the grid behind the record's back
  const int s = col - 2, b = B();
  const bool locked = IsLocked(col);
  if (row >= 1 && row <= P() && !locked) {
    bool fixed = false;
    znq_shared_array<CZNQString> choices;
    if (IZNQParametricStudyEventsHandler* h = Handler()) h->GetScenarioValueFlag(s, row - 1, fixed, choices);
    // Fixed choices are joined as "a|b|c". Otherwise the list stays empty, which also clears one
    // left from an earlier edit.
    std::wstring list;
    if (fixed)
      for (std::size_t i = 0; i < choices.size(); ++i) list += (i ? L"|" : L"") + choices[i].str();
    m_grid->SetComboList(row, col, list.c_str());
    return true;
  }
  if ((row >= b + 3 && row <= b + 5) || (row == b + 6 && !locked)) {
    m_grid->SetComboList(row, col, L"");
    return true;
  }
  if (row == b + 1 && !locked && (m_studyType == 0 || (m_studyType >= 3 && m_studyType <= 5))) {
    m_grid->SetComboList(row, col, m_computerList.c_str());
    return true;
  }
  if (row == b + 2 && !locked) {
    m_grid->SetComboList(row, col, m_cpuLimitList.c_str());
    return true;
  }
  return false;
}

void ScenarioTable::StartEdit(int row, int col) {
  ForgetShown(col - 2);
  // Kept for the two kinds of cell whose typed text AfterEdit may refuse and put back.
  if ((row >= 1 && row <= P()) || row == B() + 2) m_textBeforeEdit = Text(row, col);
}

// Carries a finished edit to the controller. Computer and check cells are passed on at once, while
// a parameter value must pass the check and then be taken; if either fails, or there is no
// handler, the old text returns.
void ScenarioTable::AfterEdit(int row, int col) {
  if (!m_grid || col < 2 || col > N() + 1) return;
  ForgetShown(col - 2);
  ColumnChanged(col);  // the user's text is in the cell
  const int s = col - 2, b = B();
  if (row == b + 1 || (row >= b + 3 && row <= b + 6)) {
    ApplyRunOptions(s, false);
    return;
  }
  IZNQParametricStudyEventsHandler* h = Handler();
  if (row >= 1 && row <= P()) {
    const std::wstring text = Text(row, col);
    if (text == m_textBeforeEdit) return;
    CZNQString error;
    bool kept = false;
    if (h && h->CheckScenarioValue(s, row - 1, text.c_str(), error)) {
      kept = h->SetScenarioValue(s, row - 1, text.c_str());
    } else if (h && !error.str().empty()) {
      h->ShowMessage(error.c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
    }
    if (kept) {
      // The controller may have rewritten the column already; the typed text stands.
      if (InRange(m_scenarios, s)) SetParameterValueText(s, row - 1, CZNQString(text));
      MarkModified(s);
    } else {
      Text(row, col, m_textBeforeEdit);
      ForgetShown(s);  // the controller may have written the column while it decided
    }
    return;
  }
  if (row == b + 2) {
    const std::wstring text = Text(row, col);
    int value = 0;
    // The placeholder or a whole number from 1 up is passed on; "0" and "4x" are put back to the
    // text before the edit.
    if (text == PanelText(6381) || (WholeNumber(text, value) && value >= 1))
      ApplyRunOptions(s, false);
    else
      Text(row, col, m_textBeforeEdit);
  }
}

// Runs the same steps as an edit in the grid. True means that the cell could be edited, not that
// the text was accepted.
bool ScenarioTable::EditCell(int row, int col, const std::wstring& text) {
  if (!BeforeEdit(row, col)) return false;
  StartEdit(row, col);
  Text(row, col, text);
  AfterEdit(row, col);
  return true;
}

bool ScenarioTable::ToggleCheck(int row, int col) {
  if (!m_grid || !BeforeEdit(row, col)) return false;
  const short state = m_grid->GetCellCheckState(row, col);
  // Any state other than checked becomes checked.
  m_grid->SetCellCheckState(row, col, state == kChecked ? kUnchecked : kChecked);
  AfterEdit(row, col);
  return true;
}

// Reads the options back from the column's cells and sends the whole set, even when one of them
// changed. The stored record is not updated here, so callers forget the column first, and the next
// SetScenario brings cells and record together.
void ScenarioTable::ApplyRunOptions(int index, bool keepAsDefault) {
  if (!(m_studyType == 0 || (m_studyType >= 3 && m_studyType <= 5)) || !m_grid) return;
  const int c = index + 2, b = B();
  StudyRunOptions o;
  o.Recalculate = m_grid->GetCellCheckState(b + 3, c) == kChecked;
  o.TakePreviousResults = m_grid->GetCellCheckState(b + 4, c) == kChecked;
  o.SaveProject = m_grid->GetCellCheckState(b + 5, c) == kChecked;
  o.CloseMonitor = m_grid->GetCellCheckState(b + 6, c) == kChecked;
  const std::wstring computer = Text(b + 1, c);
  // The placeholder means that no computer is chosen; any other text is passed on as a name.
  if (computer != PanelText(6380)) {
    o.UseComputer = true;
    o.Computer = CZNQString(computer);
  }
  const std::wstring limit = Text(b + 2, c);
  int value = 0;
  if (limit != PanelText(6381) && WholeNumber(limit, value)) o.CPULimit = value;
  if (IZNQParametricStudyEventsHandler* h = Handler()) h->SetScenarioRunOptions(index, o, keepAsDefault);
}

// ---- menu, keys, clipboard ------------------------------------------------------------------

int ScenarioTable::SelectedCount(int fromRow, int toRow) const {
  const Selection s = SavedSelection();
  const long a = std::max<long>(s.r1, fromRow), z = std::min<long>(s.r2, toRow);
  // Both ends count: selected rows 2 to 6 against rows 1 to 4 share 2 to 4, which gives 3.
  return z >= a ? static_cast<int>(z - a + 1) : 0;
}

// Builds the menu for the present selection and leaves in m_menuRow the run row that the apply and
// check commands work on. RunCommand relies on it, so the menu must be built before one of those
// commands is run.
std::vector<MenuItem> ScenarioTable::ContextMenu() {
  std::vector<MenuItem> items;
  varistad::ScenarioSelectionKind kind = varistad::selectionNone;
  if (GetSelectionKind(kind) != kDone || kind == varistad::selectionNone) return items;
  const bool running = m_owner.IsEnabled(btnStop);
  const Selection s = SavedSelection();
  std::vector<int> scenarios;
  GetSelectedScenarios(scenarios);
  const bool experiments = m_studyType >= 3 && m_studyType <= 5;
  const auto deleteText = [&](bool one) { return PanelText(experiments ? (one ? 32333 : 32335) : (one ? 32311 : 32334)); };
  const MenuItem remove{cmdDeleteScenarios, deleteText(scenarios.size() == 1), true};
  const int b = B();
  m_menuRow = -1;
  switch (kind) {
    case 2:
      items.push_back({cmdDeleteScenarios, deleteText(true), true});
      if (m_owner.IsEnabled(btnCreateScenarioProjects)) items.push_back({cmdScenarioProjects, PanelText(6442), true});
      break;
    case 3:
      if (m_studyType != 4) items.push_back({cmdRemoveParameters, PanelText(32310), !running});
      break;
    case 4: items.push_back({cmdRemoveGoals, PanelText(6409), !running}); break;
    case 6:
    case 7:
      // Applying to all copies one cell's text, so it is offered only when the selection names a
      // single source column.
      if (scenarios.size() == 1) {
        m_menuRow = kind == 6 ? b + 1 : b + 2;
        items.push_back({cmdApplyToAll, PanelTextWith(7052, Text(m_menuRow, static_cast<int>(s.c1))), true});
      }
      items.push_back(remove);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      // The command table decides: 7056 checks every column, 7057 unchecks them.
      m_menuRow = b + 3 + (kind - 8);
      items.push_back({cmdCheckAll, PanelText(7053), true});
      items.push_back({cmdUncheckAll, PanelText(7054), true});
      items.push_back(remove);
      break;
    default: {  // 1 and 5
      const int params = SelectedCount(1, P());
      const int goals = SelectedCount(P() + 4, P() + G() + 3);
      if (m_studyType != 4 && params > 0)
        items.push_back({cmdRemoveParameters, params == 1 ? PanelText(32310) : PanelTextWith(6347, std::to_wstring(params)), !running});
      if (goals > 0)
        items.push_back({cmdRemoveGoals, goals == 1 ? PanelText(6409) : PanelTextWith(6348, std::to_wstring(goals)), !running});
      if (!scenarios.empty()) items.push_back(remove);
      break;
    }
  }
  // Copy is not offered when the selection lies wholly in the check rows, because CopySelection
  // leaves them out.
  const bool outsideChecks = !(s.r1 >= b + 3 && s.r2 <= b + 6);
  if (outsideChecks) items.push_back({cmdCopy, PanelText(5062), true});
  if (kind == 2 && m_studyType != 1 && m_studyType != 4)
    items.push_back({cmdPasteAsNewScenarios, PanelText(41331), true});
  else if ((kind == 1 || kind == 5) && SelectedCount(1, P()) > 0)
    items.push_back({cmdPasteValues, PanelText(41331), true});
  return items;
}

bool ScenarioTable::RunCommand(int command) {
  IZNQParametricStudyEventsHandler* h = Handler();
  if (!m_grid || !h) return false;
  switch (command) {
    case cmdCopy: CopySelection(); return true;
    case cmdDeleteScenarios: h->OnRemoveScenarios(); return true;
    case cmdRemoveParameters: h->OnRemoveParameterColumns(); return true;
    case cmdRemoveGoals: h->OnRemoveGoalColumns(); return true;
    case cmdScenarioProjects: h->OnButton(btnCreateScenarioProjects); return true;
    case cmdPasteAsNewScenarios:
      if (!PasteAsNewScenarios()) h->ShowMessage(PanelText(7115).c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
      return true;
    case cmdPasteValues: return PasteValues();
    case cmdApplyToAll:
    case cmdCheckAll:
    case cmdUncheckAll: {
      if (m_menuRow < 0) return false;
      const Selection s = SavedSelection();
      // Read before the loop, which writes this row.
      const std::wstring text = Text(m_menuRow, static_cast<int>(s.c1));
      for (int i = 0; i < N(); ++i) {
        const int c = i + 2;
        // Locked scenarios keep their options.
        if (IsLocked(c)) continue;
        ForgetShown(i);
        if (command == cmdApplyToAll)
          Text(m_menuRow, c, text);
        else
          m_grid->SetCellCheckState(m_menuRow, c, command == cmdCheckAll ? kChecked : kUnchecked);
        ApplyRunOptions(i, true);
      }
      return true;
    }
    default: return false;
  }
}

// The answer tells the grid whether the key is used up. It is true even when a paste fails or the
// remove button is disabled, so the grid does not act on the key in its own way.
bool ScenarioTable::KeyDown(int key, bool ctrl) {
  if (ctrl && key == 'C') {
    CopySelection();
    return true;
  }
  if (ctrl && key == 'V') {
    PasteValues();
    return true;
  }
  if (key == VK_DELETE) {
    if (m_owner.IsEnabled(btnRemoveScenarios))
      if (IZNQParametricStudyEventsHandler* h = Handler()) h->OnButton(btnRemoveScenarios);
    return true;
  }
  return false;
}

void ScenarioTable::CopySelection() {
  if (!m_grid) return;
  const int b = B();
  m_grid->CopySelectionExcept({b + 3, b + 4, b + 5, b + 6}, {});
}

// Pastes a tab-separated block over parameter cells, starting at the selection's top left corner.
// The block must fit within the parameter rows and the scenario columns or nothing is pasted. A
// value the handler refuses leaves its cell as it was, and the others still go in.
bool ScenarioTable::PasteValues() {
  IZNQParametricStudyEventsHandler* h = Handler();
  std::wstring clip;
  services::TextTable table;
  if (!m_grid || !h || !ReadClipboardText(clip) || !services::ParseTabSeparatedText(clip.c_str(), table, 0)) return false;
  const int rows = static_cast<int>(table.shape()[0]), cols = static_cast<int>(table.shape()[1]);
  if (rows == 0 || cols == 0) return false;
  const Selection s = SavedSelection();
  if (s.r1 < 1 || s.c1 < 2 || s.r1 + rows - 1 > P() || s.c1 + cols - 1 > N() + 1) return false;
  const long height = s.r2 - s.r1 + 1, width = s.c2 - s.c1 + 1;
  // The block is repeated when the selection is a whole multiple of it both ways: one copied cell
  // fills a selection of 3 by 2, but 2 rows into 3 are pasted once, as 3 % 2 is not 0.
  const bool repeat = height % rows == 0 && width % cols == 0;
  const long lastRow = repeat ? s.r2 : s.r1 + rows - 1, lastCol = repeat ? s.c2 : s.c1 + cols - 1;
  for (long r = s.r1; r <= lastRow; ++r)
    for (long c = s.c1; c <= lastCol; ++c) {
      const std::wstring text = TrimmedCell(table[static_cast<std::size_t>((r - s.r1) % rows)][static_cast<std::size_t>((c - s.c1) % cols)]);
      if (h->SetScenarioValue(static_cast<int>(c - 2), static_cast<int>(r - 1), text.c_str()))
        SetParameterValueText(static_cast<int>(c - 2), static_cast<int>(r - 1), CZNQString(text));
    }
  for (long c = s.c1; c <= s.c2; ++c)
    if (c >= 2 && c <= N() + 1) MarkModified(static_cast<int>(c - 2));
  return true;
}

// Makes one scenario per clipboard column through the controller's insert button, then fills its
// parameters. The clipboard needs at least as many rows as there are parameters; further rows are
// ignored.
bool ScenarioTable::PasteAsNewScenarios() {
  IZNQParametricStudyEventsHandler* h = Handler();
  std::wstring clip;
  services::TextTable table;
  if (!m_grid || !h || !m_owner.IsEnabled(btnInsertScenario) || !ReadClipboardText(clip) ||
      !services::ParseTabSeparatedText(clip.c_str(), table, 0))
    return false;
  const int rows = static_cast<int>(table.shape()[0]), cols = static_cast<int>(table.shape()[1]);
  if (rows < P() || cols == 0) return false;
  // Each new scenario goes in right of the one added before it, so the new columns stand in
  // the clipboard's order.
  std::vector<int> selected;
  GetSelectedScenarios(selected);
  // Without a selection the new scenarios go behind the last one. In an empty table the anchor is
  // -1, so the first new index is 0.
  int anchor = selected.empty() ? N() - 1 : selected.back();
  std::vector<int> added;
  for (int k = 0; k < cols; ++k) {
    if (anchor >= 0) Select(1, anchor + 2, m_grid->GetRows() - 1, anchor + 2);
    const int before = N();
    h->OnButton(btnInsertScenario);
    // The handler must have inserted the scenario by the time OnButton returns, since the values
    // below go to the index right of the anchor.
    if (N() != before + 1) return false;
    const int index = anchor + 1;
    added.push_back(index);
    bool refused = false;
    for (int j = 0; j < P() && !refused; ++j) {
      const std::wstring text = TrimmedCell(table[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]);
      if (h->SetScenarioValue(index, j, text.c_str()))
        SetParameterValueText(index, j, CZNQString(text));
      else
        refused = true;
    }
    if (refused) {
      // One refused value takes back the whole paste. Going from the last added to the first keeps
      // the remaining indices valid: with 3 and 4 added, removing 3 first would turn 4 into 3.
      for (auto it = added.rbegin(); it != added.rend(); ++it) {
        Select(1, *it + 2, 1, *it + 2);
        h->OnButton(btnRemoveScenarios);
      }
      return false;
    }
    MarkModified(index);
    anchor = index;
  }
  // Selects the new columns: 2 of them ending at index 4 are grid columns 5 to 6.
  Select(1, anchor + 2 - cols + 1, m_grid->GetRows() - 1, anchor + 2);
  return true;
}

}  // namespace ParametricStudy
