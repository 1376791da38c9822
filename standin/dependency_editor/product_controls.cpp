// The stand-in core's product controls: the dependency editor over the options' dependency
// objects, and the custom table dialog of name/value entries.
#include <sstream>

#include "platform/base/message_box.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/core/calculation_control.h"
#include "platform/host/product_controls.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"
#include "standin/dependency_editor/dependency_editor.h"

namespace standin {
namespace {

class StandinControls : public qjcontrols::IZNQControls {
 public:
  void EditDependency(platform::core::IZNQDependency& dependency, platform::core::IZNQGUIProject*, HWND parent,
                      bool restricted, double, int) override {
    DependencyEditorRequest request;
    request.formula = dependency.GetExpression();
    request.setFormula = [&dependency, restricted](const std::wstring& formula) {
      if (formula.empty()) {
        dependency.SetUsesDependency(false);
        return true;
      }
      if (restricted) return false;  // a restricted session keeps constants only
      dependency.SetExpression(formula);
      return true;
    };
    ShowDependencyEditor(parent, request);
  }
};

enum : int { kEntries = 1001, kEntriesLabel = 1002, kHelp = 9 };

struct TableState {
  const znq_controls::CustomTableRequest* request = nullptr;
  std::vector<std::wstring>* values = nullptr;
};

std::wstring JoinEntries(const std::vector<std::wstring>& values) {
  std::wstring text;
  for (std::size_t k = 0; k + 1 < values.size(); k += 2) text += values[k] + L"=" + values[k + 1] + L"\r\n";
  return text;
}

// The lines "name=value" as pairs; false with the line that does not read or check.
bool ReadEntries(const std::wstring& text, const std::function<bool(const std::wstring&)>& check,
                 std::vector<std::wstring>& out, std::wstring& bad) {
  out.clear();
  std::wstringstream in(text);
  std::wstring line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.empty()) continue;
    const auto eq = line.find(L'=');
    const std::wstring name = eq == std::wstring::npos ? line : line.substr(0, eq);
    const std::wstring value = eq == std::wstring::npos ? std::wstring() : line.substr(eq + 1);
    if (eq == std::wstring::npos || (check && (!check(name) || !check(value)))) {
      bad = line;
      return false;
    }
    out.push_back(name);
    out.push_back(value);
  }
  return true;
}

INT_PTR CALLBACK TableProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<TableState*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (msg) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<TableState*>(lp);
      ::SetWindowLongPtrW(dialog, GWLP_USERDATA, lp);
      ::SetWindowTextW(dialog, state->request->title.c_str());
      const std::wstring text = JoinEntries(*state->values);
      ::SetDlgItemTextW(dialog, kEntries, text.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      if (!state) return FALSE;
      const int id = LOWORD(wp);
      if (id == kHelp && state->request->help) state->request->help();
      if (id == IDCANCEL) ::EndDialog(dialog, IDCANCEL);
      if (id == IDOK) {
        wchar_t text[8192] = {};
        ::GetDlgItemTextW(dialog, kEntries, text, 8192);
        std::vector<std::wstring> read;
        std::wstring bad;
        if (!ReadEntries(text, state->request->check, read, bad)) {
          platform::MessageBoxRequest box;
          box.owner = dialog;
          box.text = L"Write each entry as name=value, without blanks: \"" + bad + L"\" is not.";
          box.caption = state->request->title;
          box.style = MB_OK | MB_ICONWARNING;
          platform::ShowMessageBox(box);
          return TRUE;
        }
        *state->values = read;
        ::EndDialog(dialog, IDOK);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

platform::resources::ControlTemplate Control(int id, const wchar_t* cls, const std::wstring& text, int x, int y,
                                              int cx, int cy, std::uint32_t style) {
  platform::resources::ControlTemplate c;
  c.id = id, c.cls = cls, c.text = text, c.x = x, c.y = y, c.cx = cx, c.cy = cy;
  c.style = WS_CHILD | WS_VISIBLE | style;
  return c;
}

bool ShowCustomTable(const znq_controls::CustomTableRequest& request, std::vector<std::wstring>& values) {
  TableState state{&request, &values};
  const std::wstring names = request.columnTitles.size() > 1
                                 ? request.columnTitles[0] + L"=" + request.columnTitles[1] + L", one a line:"
                                 : std::wstring(L"name=value, one a line:");
  platform::resources::DialogTemplate t;
  t.caption = request.title;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 240;
  t.cy = 150;
  t.controls = {
      Control(kEntriesLabel, L"Static", names, 7, 7, 226, 10, 0),
      Control(kEntries, L"Edit", L"", 7, 19, 226, 102,
              WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN),
      Control(kHelp, L"Button", L"Help", 7, 129, 50, 14, WS_TABSTOP),
      Control(IDOK, L"Button", L"OK", 129, 129, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON),
      Control(IDCANCEL, L"Button", L"Cancel", 183, 129, 50, 14, WS_TABSTOP),
  };
  return ::DialogBoxIndirectParamW(nullptr, t, request.parent, TableProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace

std::shared_ptr<void> InstallStandinControls() {
  auto controls = std::make_shared<StandinControls>();
  auto previousFactory = qjcontrols::SetControlsFactory([controls](const qjcontrols::Placement&) { return controls; });
  auto previousTable = znq_controls::SetCustomTableDialog(ShowCustomTable);
  return std::shared_ptr<void>(nullptr, [previousFactory, previousTable](void*) {
    qjcontrols::SetControlsFactory(previousFactory);
    znq_controls::SetCustomTableDialog(previousTable);
  });
}

}  // namespace standin
