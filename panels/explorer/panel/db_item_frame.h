// The frame's database item flyout, kept apart from the frame's header: the flyout framework and
// the property grid each bring their own units-converter interface, which cannot meet in one
// translation unit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "panels/explorer/explorer_logic.h"
#include "platform/winapi/types.h"

namespace mfc {
class CWnd;
}
namespace FlexGrid {
class IFlexGrid;
}
namespace ParametricStudy::Flyout {
class Dialog;
}
namespace ComponentExplorer::Flyout {
class MaterialSelector;
}

namespace component_explorer_panel {

/// Opened in the right pane in place of the information grid, filled by the logic through the
/// selection interface, closed by OK (which hands the logic the combo's text) or Cancel.
class DbItemFlyout : public component_explorer_logic::IDBItemSelectionUI {
 public:
  DbItemFlyout(mfc::CWnd* rightPane, FlexGrid::IFlexGrid* rightGrid);
  ~DbItemFlyout() override;
  /// A second opening replaces the dialog.
  void Show(const std::wstring& title, const std::function<void(const wchar_t*)>& okHandler,
            const std::wstring& okTip, const std::wstring& cancelTip);
  void Close();
  bool IsOpen() const;
  /// Called once the flyout closed and the grid is back (the frame gives the pane its width back).
  std::function<void()> closed;
  ParametricStudy::Flyout::Dialog* Dialog() const;
  ComponentExplorer::Flyout::MaterialSelector* Selector() const;
  /// The windows a user reaches (null while closed).
  HWND DialogWindow() const;
  HWND Button(int id) const;
  HWND Combo() const;
  HWND Tree() const;

  std::intptr_t InsertTreeItem(const std::wstring& text, std::intptr_t parent) override;
  int AddComboItem(const std::wstring& text) override;
  void SetComboSelection(int index) override;
  void SelectTreeItem(std::intptr_t item) override;
  void SetComboSelectionHandler(const std::function<void(int)>& handler) override;
  void SetTreeSelectionHandler(const std::function<void(std::intptr_t)>& handler) override;
  bool ClearTree() override;
  bool ClearCombo() override;

 private:
  struct State;
  void LayOut();
  mfc::CWnd* pane_;
  FlexGrid::IFlexGrid* grid_;
  std::unique_ptr<State> open_;
  // A flyout closed from inside its own button click stays until the next close or the end.
  std::unique_ptr<State> retired_;
};

}  // namespace component_explorer_panel
