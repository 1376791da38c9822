// The option grids' editing events: whether and how a cell is edited, the check of typed text,
// storing accepted values, the special editors behind the cells' buttons and group collapse.
// Every handler catches and reports what it raises; the grid sees a refusal.
#include <string>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/guard.h"
#include "options/stabivo/ui/option_grid.h"
#include "platform/base/message_box.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/product_controls.h"
#include "platform/mfc/module_state.h"

namespace stabivo {
namespace {

// Takes a cell through its edit: each handler has ResolveCell turn grid, row and column into an
// element and then branches on the element's kind. OnBeforeEdit chooses the in-place editor,
// OnValidateEdit accepts or refuses the input, and OnAfterEdit stores it. Values with a dialog of
// their own are stored from the click handlers instead. A stored value goes on to ApplyChange,
// which redraws the cell and whatever else changed with it.
constexpr long kCheckedState = 1;
constexpr UINT kTaskModal = 0x2000;  // the box blocks the whole task, not one window

// Editors reached through the cell's "..." button. "dependency" is absent because its text can
// also be typed. A name added here also needs a branch in OnCellButtonClick, or its button does
// nothing.
bool IsButtonEditor(const std::wstring& name) {
  return name == L"table" || name == L"params_dialog" || name == L"goal_table" ||
         name == L"znq_controls::custom_table_dlg";
}

}  // namespace

// ComboList selects the editor: empty for typed text, "a|b" for a drop-down, "..." for a button.
// It belongs to the grid and not to the cell, so a value set for one cell stays in force until it
// is replaced. False, also after an exception, refuses the edit.
bool COptionGridController::OnBeforeEdit(int index, int row, int col) {
  return Guarded(L"BeforeEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info)) return false;
    auto& e = *info.element;
    switch (e.GetKind()) {
      case tdl::CheckBox: info.grid.PutText(L"ComboList", L""); return true;
      case tdl::ChoiceList: {
        if (e.IsReadOnly()) return false;
        std::wstring list;
        // The separator goes between entries only: Low and High give "Low|High".
        for (const auto& c : e.GetChoices()) list += (list.empty() ? L"" : L"|") + c;
        info.grid.PutText(L"ComboList", list);
        return true;
      }
      case tdl::SpecialEditor: {
        std::wstring name, value;
        e.GetEditor(name, value);
        if (IsButtonEditor(name)) {
          info.grid.PutText(L"ComboList", L"...");
          return true;
        }
        if (name != L"dependency") return false;
        bool registered = false;
        auto dependency = DependencyOf(e, registered);
        if (!registered) return true;  // nothing to check against: the text is typed as it is
        if (dependency && dependency->UsesDependency()) return false;  // edited in its editor only
        info.grid.PutText(L"ComboList", L"");
        return true;
      }
      case tdl::Number:
        if (e.IsReadOnly()) return false;
        info.grid.PutText(L"ComboList", L"");
        return true;
      case tdl::Text: info.grid.PutText(L"ComboList", L""); return true;
      default: return false;
    }
  }, false);
}

// Decides on the input before the grid commits it and stores nothing in the element; that is left
// to OnAfterEdit. The new text comes from EditText because the cell still holds the old one.
bool COptionGridController::OnValidateEdit(int index, int row, int col) {
  return Guarded(L"ValidateEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetGridRow() < 0) return false;
    auto& e = *info.element;
    const std::wstring text = info.grid.GetText(L"EditText");
    switch (e.GetKind()) {
      case tdl::CheckBox: {
        // The cell still has its state from before the toggle, so the value to check is the
        // opposite: a checked cell asks about false.
        const bool value =
            info.grid.CellLong(gridkit::kCellChecked, e.GetGridRow(), e.GetFirstColumn()) != kCheckedState;
        bool confirm = false;
        std::wstring kind, message;
        // The user is asked only if CheckChange returns true, sets confirm and names the kind
        // "ok_cancel"; in other cases the change is accepted without a question.
        if (!e.CheckChange(*dataManager_, value, confirm, kind, message) || !confirm || kind != L"ok_cancel")
          return true;
        platform::MessageBoxRequest box;
        box.owner = cellEditor_.dialogWindow;
        box.text = message;
        box.caption = BuildProductCaption();
        box.style = MB_OKCANCEL | MB_ICONINFORMATION | kTaskModal;
        return platform::ShowMessageBox(box) != IDCANCEL;
      }
      case tdl::ChoiceList:
      case tdl::Text: return true;
      case tdl::SpecialEditor: {
        std::wstring name, value;
        e.GetEditor(name, value);
        if (name != L"dependency") return true;
        bool registered = false;
        auto dependency = DependencyOf(e, registered);
        // OnAfterEdit parses the text again with true as the last argument, and a refusal there
        // still stops the change.
        return !registered || cellEditor_.ParseOptionValue(dependency.get(), text, false);
      }
      case tdl::Number: {
        double v = 0;
        SCoreData& core = *SCoreData::Instance();
        const bool read = e.IsDifference() ? core.ParseDifference(text, e.GetUnit(), v)
                                           : core.ParseValue(text, e.GetUnit(), v);
        if (!read) return false;
        bool accept = false;
        // When CheckNumber returns true, accept is the element's own verdict and may allow a
        // negative number. Otherwise the general rule applies: 0 passes, -1 is refused.
        if (e.CheckNumber(v, accept)) return accept;
        return v >= 0;
      }
      default: return false;
    }
  }, false);
}

// Moves the committed cell content into the element, then lets ApplyChange carry the effects
// further. The early returns leave before ApplyChange, so nothing is applied for input that cannot
// be used.
void COptionGridController::OnAfterEdit(int index, int row, int col) {
  GuardedVoid(L"AfterEdit", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetGridRow() < 0) return;
    auto& e = *info.element;
    // The kit has closed its editor by now: the committed text is the cell's.
    const std::wstring text = info.grid.TextMatrix(row, col);
    switch (e.GetKind()) {
      case tdl::CheckBox:
        e.SetChecked(info.grid.CellLong(gridkit::kCellChecked, e.GetGridRow(), e.GetFirstColumn()) == kCheckedState);
        break;
      case tdl::ChoiceList: {
        const auto choices = e.GetChoices();
        bool found = false;
        // The element keeps an index, not the text: with choices A and B, the text B stores 1.
        // Among equal choices the first one wins.
        for (std::size_t k = 0; k < choices.size() && !found; ++k)
          if (choices[k] == text) e.SetChoiceIndex(static_cast<int>(k)), found = true;
        if (!found) return;
        break;
      }
      case tdl::SpecialEditor: {
        std::wstring name, value;
        e.GetEditor(name, value);
        // The button editors have stored their values in OnCellButtonClick, so their text is not
        // parsed here.
        if (name != L"dependency") break;
        bool registered = false;
        auto dependency = DependencyOf(e, registered);
        if (registered && !cellEditor_.ParseOptionValue(dependency.get(), text, true)) {
          ShowValue(info);  // the refused text gives way to the value kept
          return;
        }
        break;
      }
      case tdl::Number: {
        double v = 0;
        SCoreData& core = *SCoreData::Instance();
        const bool read = e.IsDifference() ? core.ParseDifference(text, e.GetUnit(), v)
                                           : core.ParseValue(text, e.GetUnit(), v);
        if (!read) return;
        e.SetNumber(v);
        break;
      }
      case tdl::Text: e.SetText(text); break;
      default: break;
    }
    ApplyChange(info);
  });
}

// Ends the edit as soon as a drop-down entry is picked, without waiting for the user to leave the
// cell. The event carries no cell, so the grid's cursor supplies it, and index has to be checked
// before grids_ is used.
void COptionGridController::OnChangeEdit(int index) {
  GuardedVoid(L"ChangeEdit", [&] {
    if (index < 0 || index >= static_cast<int>(grids_.size())) return;
    IVSFlexGrid g = grids_[static_cast<std::size_t>(index)];
    ElInfo info;
    if (ResolveCell(index, g.Row(), g.Col(), info) && info.element->GetKind() == tdl::ChoiceList)
      cellEditor_.ReselectCurrentCell(g);
  });
}

void COptionGridController::OnKeyDown(int, short*, int) {}

void COptionGridController::OnAfterCollapse(int index, int row, bool collapsed) {
  GuardedVoid(L"AfterCollapse", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, 0, info)) return;
    // Stored before RefreshGroup, because UpdateRowState brings the grid in line with this flag.
    // With the old value still true, the group just opened would be folded again.
    info.row->SetCollapsed(collapsed);
    if (!collapsed) RefreshGroup(info);
  });
}

// Opens the dependency editor on a plain click in the cell, with no need to hit a button. The cell
// is the grid's current one, as the event gives only the grid.
void COptionGridController::OnClick(int index) {
  GuardedVoid(L"Click", [&] {
    if (index < 0 || index >= static_cast<int>(grids_.size())) return;
    IVSFlexGrid g = grids_[static_cast<std::size_t>(index)];
    ElInfo info;
    if (!ResolveCell(index, g.Row(), g.Col(), info) || info.element->GetKind() != tdl::SpecialEditor) return;
    std::wstring name, value;
    info.element->GetEditor(name, value);
    if (name == L"dependency" && cellEditor_.EditDependency(value, dependencies_, g)) ApplyChange(info);
  });
}

void COptionGridController::OnCellButtonClick(int index, int row, int col) {
  GuardedVoid(L"CellButtonClick", [&] {
    ElInfo info;
    if (!ResolveCell(index, row, col, info) || info.element->GetKind() != tdl::SpecialEditor) return;
    auto& e = *info.element;
    std::wstring name, value;
    e.GetEditor(name, value);
    if (name == L"table") {
      auto values = e.GetTableValues();
      // Works on a copy: EditIntervalTable may empty the list and still return false, and the
      // element must then keep its values.
      if (cellEditor_.EditIntervalTable(values, e.GetUnit(), value)) {
        e.SetTableValues(values);
        ApplyChange(info);
      }
    } else if (name == L"dependency") {
      if (cellEditor_.EditDependency(value, dependencies_, info.grid)) ApplyChange(info);
    } else if (name == L"goal_table") {
      auto ids = e.GetStrings(L"goals_guids");
      // The identifiers go back into the element only after OK in the goal dialog.
      if (cellEditor_.EditGoalList(ids)) {
        e.SetStrings(L"goals_guids", ids);
        ApplyChange(info);
      }
    } else if (name == L"params_dialog") {
      // The selection keeps both lists unless the user chose; they are stored back either way.
      auto ids = e.GetStrings(L"params_guids");
      auto substances = e.GetStrings(L"substance_guids");
      cellEditor_.EditParameterList(ids, substances);
      e.SetStrings(L"params_guids", ids);
      e.SetStrings(L"substance_guids", substances);
      ApplyChange(info);
    } else if (name == L"znq_controls::custom_table_dlg") {
      EditCustomTable(info);
    }
  });
}

// Edits a flat list in which names and values alternate, the same pairs that SpecialText shows in
// the cell. Cancelling returns before anything is stored.
void COptionGridController::EditCustomTable(const ElInfo& info) {
  znq_controls::CustomTableRequest request;
  request.title = UiString(18428);
  request.placement = {specifics_.value, specifics_.flags};
  mfc::CWnd* main = mfc::AfxGetMainWnd();
  request.parent = main ? main->m_hWnd : nullptr;
  request.columnTitles = {UiString(10046), UiString(45058)};
  request.help = [] { ShowHelpTopic(22105, "hlp_cco_additional_param"); };
  // Entries that are empty or contain spaces or non-ASCII characters fail this check.
  request.check = [](const std::wstring& text) { return COptionCellEditor::IsPlainText(text); };
  auto values = info.element->GetStrings(L"adv_solver_options");
  if (!znq_controls::ShowCustomTableDlg(request, values)) return;
  info.element->SetStrings(L"adv_solver_options", values);
  ApplyChange(info);
}

// Keeps the mouse position for the cell editor, since the later Click event brings no coordinates.
// Returning true lets the click go on.
bool COptionGridController::OnBeforeMouseDown(int, int x, int y) {
  cellEditor_.SetMouseDownPoint(x, y);
  return true;
}

}  // namespace stabivo
