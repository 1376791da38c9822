// The equation-goal panel's toolbar: insert a goal, a parameter or a CAD variable, undo, the
// goal's name and its units type. The frame keeps its commands' enabled states here.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/host/mv_toolbar.h"
#include "platform/mfc/ctrls.h"

namespace tabrix {
class KeyboardInputRegistration;
}

namespace equation_goal_panel {

/// The panel's commands.
enum EquationGoalCommand : int {
  kCmdInsertGoal = 41221,
  kCmdInsertParameter = 6295,
  kCmdInsertCadVariable = 6518,
  kCmdInsertDimension = 6296,
  kCmdInsertArea = 41223,
  kCmdUndo = 41224,
  kCmdPlaceholder = 41320,
  kNameEdit = 41321,
  kUnitsList = 41322,
  kCmdApply = 5502,
  kCmdClose = 5091,
};

class CEquationGoalToolBar : public CMVToolBarEx {
 public:
  explicit CEquationGoalToolBar(bool flag);
  ~CEquationGoalToolBar() override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;
  SIZE& GetRequiredSize(SIZE& size) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;
  /// The name edit and the units list at their places after the buttons where the bar has room,
  /// else narrowed to the room left of the system buttons.
  void RepositionControls() override;
  /// The gap before each control and the least width either is shown at.
  static constexpr int kGap = 10, kLeastControlWidth = 60;

  void EnableCommand(int id, bool enabled);
  bool IsCommandEnabled(int id) const;
  void SetGoalName(const wchar_t* text, bool editable);
  std::wstring GetGoalName() const;
  void FillCombo(const std::vector<std::wstring>& items, int selection);
  int GetComboSelection() const;
  void SetComboSelection(int position);
  HWND NameEdit() const { return name_.m_hWnd; }
  HWND UnitsList() const { return units_.m_hWnd; }

 private:
  mfc::CEdit name_;
  mfc::CComboBox units_;
  RECT place_{};  // the placeholder's rectangle when the controls were made
  int placeholder_ = -1;  // its index
  std::map<int, bool> states_;
  std::vector<std::unique_ptr<tabrix::KeyboardInputRegistration>> keyboard_;
};

}  // namespace equation_goal_panel
