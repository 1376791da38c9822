// The stand-in core's dependency editor.
#include "standin/dependency_editor/dependency_editor.h"

#include <memory>
#include <utility>

#include "platform/base/message_box.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/expr/expression.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"

namespace standin {

namespace {

enum : int { kFormula = 1001, kGoals = 1002, kInsert = 1003, kRemove = 1004, kLabel = 1005, kGoalLabel = 1006 };

struct EditorState {
  std::wstring formula;
  std::vector<std::wstring> goals;
  std::function<bool(const std::wstring&)> setFormula;
  /// A window of its own (not modal) owns its state and frees it when it goes.
  bool ownedByWindow = false;
};

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[4096] = {};
  ::GetDlgItemTextW(dialog, id, text, 4096);
  return text;
}

void InsertGoal(HWND dialog, const EditorState& state) {
  const LRESULT chosen = ::SendDlgItemMessageW(dialog, kGoals, LB_GETCURSEL, 0, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= state.goals.size()) return;
  const std::wstring text = ItemText(dialog, kFormula) + L"{" + state.goals[static_cast<std::size_t>(chosen)] + L"}";
  ::SetDlgItemTextW(dialog, kFormula, text.c_str());
}

void Report(HWND dialog, const std::wstring& text) {
  platform::MessageBoxRequest request;
  request.owner = dialog;
  request.text = text;
  request.caption = L"Dependency";
  request.style = MB_OK | MB_ICONWARNING;
  platform::ShowMessageBox(request);
}

// Hands the formula to the parameter; a refusal is reported and the dialog stays.
bool Apply(HWND dialog, EditorState& state, const std::wstring& formula) {
  std::optional<double> value;
  std::wstring error;
  if (!formula.empty() && !ReadDependencyFormula(formula, state.goals, value, error)) {
    Report(dialog, L"The formula cannot be read: " + error);
    return false;
  }
  if (!state.setFormula(formula)) {
    Report(dialog, L"The parameter does not take the value of this formula.");
    return false;
  }
  return true;
}

INT_PTR CALLBACK EditorProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<EditorState*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (msg) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<EditorState*>(lp);
      ::SetWindowLongPtrW(dialog, GWLP_USERDATA, lp);
      ::SetDlgItemTextW(dialog, kFormula, state->formula.c_str());
      for (const auto& goal : state->goals)
        ::SendDlgItemMessageW(dialog, kGoals, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(goal.c_str()));
      ::EnableWindow(::GetDlgItem(dialog, kInsert), !state->goals.empty());
      return TRUE;
    }
    case WM_COMMAND: {
      if (!state) return FALSE;
      const int id = LOWORD(wp);
      if (id == kGoals && HIWORD(wp) == LBN_DBLCLK) InsertGoal(dialog, *state);
      if (id == kInsert) InsertGoal(dialog, *state);
      if (id == kRemove && Apply(dialog, *state, L"")) ::EndDialog(dialog, IDOK);
      if (id == IDOK && Apply(dialog, *state, ItemText(dialog, kFormula))) ::EndDialog(dialog, IDOK);
      if (id == IDCANCEL) ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    case WM_NCDESTROY:
      if (state && state->ownedByWindow) {
        ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        delete state;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

platform::resources::ControlTemplate Control(int id, const wchar_t* cls, const wchar_t* text, int x, int y, int cx,
                                              int cy, std::uint32_t style) {
  platform::resources::ControlTemplate c;
  c.id = id;
  c.cls = cls;
  c.text = text;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = WS_CHILD | WS_VISIBLE | style;
  return c;
}

platform::resources::DialogTemplate EditorTemplate() {
  platform::resources::DialogTemplate t;
  t.caption = L"Dependency";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 240;
  t.cy = 150;
  t.controls = {
      Control(kLabel, L"Static", L"Formula (numbers, goals in braces):", 7, 7, 226, 10, 0),
      Control(kFormula, L"Edit", L"", 7, 19, 226, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
      Control(kGoalLabel, L"Static", L"Goals:", 7, 39, 226, 10, 0),
      Control(kGoals, L"ListBox", L"", 7, 51, 170, 70, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY),
      Control(kInsert, L"Button", L"Insert", 183, 51, 50, 14, WS_TABSTOP),
      Control(kRemove, L"Button", L"Remove dependency", 7, 129, 90, 14, WS_TABSTOP),
      Control(IDOK, L"Button", L"OK", 129, 129, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON),
      Control(IDCANCEL, L"Button", L"Cancel", 183, 129, 50, 14, WS_TABSTOP),
  };
  return t;
}

}  // namespace

bool ReadDependencyFormula(const std::wstring& formula, const std::vector<std::wstring>& goals,
                           std::optional<double>& value, std::wstring& error) {
  value.reset();
  teq_expr::SymbolTable symbols;
  symbols.variables = goals;
  const auto compiled = teq_expr::compile(formula, symbols);
  if (!compiled) {
    error = compiled.error.message + L" (at character " + std::to_wstring(compiled.error.position + 1) + L")";
    return false;
  }
  bool namesGoal = false;
  for (std::size_t i = 0; i < goals.size(); ++i) namesGoal = namesGoal || compiled.program->uses_slot(i);
  if (!namesGoal) {
    const std::vector<double> slots(goals.size(), 0.0);
    value = compiled.program->evaluate(slots);
    if (!value) {
      error = L"the formula has no value";
      return false;
    }
  }
  return true;
}

INT_PTR ShowDependencyEditor(HWND owner, const DependencyEditorRequest& request) {
  if (!request.setFormula) return IDCANCEL;
  EditorState state;
  state.formula = request.formula;
  state.goals = request.goals;
  state.setFormula = request.setFormula;
  return ::DialogBoxIndirectParamW(nullptr, EditorTemplate(), owner, EditorProc, reinterpret_cast<LPARAM>(&state));
}

HWND CreateDependencyEditorWindow(HWND owner, DependencyEditorRequest request) {
  if (!request.setFormula) return nullptr;
  auto state = std::make_unique<EditorState>();
  state->formula = std::move(request.formula);
  state->goals = std::move(request.goals);
  state->setFormula = std::move(request.setFormula);
  state->ownedByWindow = true;
  HWND window = platform::winapi::CreateDialogFromTemplate(nullptr, EditorTemplate(), owner, EditorProc,
                                                           reinterpret_cast<LPARAM>(state.get()));
  if (window) state.release();  // the window frees it when it goes
  return window;
}

}  // namespace standin
