// The database item flyout's control: a tree of database items above a combo (of sources, for
// instance), filled and read by the explorer logic through the frame's adapter.
#pragma once

#include <cstdint>
#include <functional>

#include "panels/flyout/control_dialog.h"

namespace ComponentExplorer::Flyout {

class MaterialSelector;

/// The control's child dialog: the combo and the tree, with the handlers the logic set.
class CMaterialSelectorDlg : public ParametricStudy::Flyout::ControlDialog {
 public:
  static constexpr int kCombo = 6390, kTree = 6489, kTemplate = 6490;
  explicit CMaterialSelectorDlg(MaterialSelector& owner);
  ~CMaterialSelectorDlg() override;
  BOOL OnInitDialog() override;
  /// Places tree and combo in the client area: the tree above, the combo 5 pixels off the bottom.
  void Layout();
  HWND Combo() const { return m_hWnd ? ::GetDlgItem(m_hWnd, kCombo) : nullptr; }
  HWND Tree() const { return m_hWnd ? ::GetDlgItem(m_hWnd, kTree) : nullptr; }

  std::function<void(std::intptr_t)> treeSelection;
  std::function<void(int)> comboSelection;

 private:
  mfc::CFont m_font;
};

class MaterialSelector : public ParametricStudy::Flyout::Control {
 public:
  MaterialSelector();
  ~MaterialSelector() override;
  bool Create(ParametricStudy::Flyout::Content* parent) override;
  bool IsExclusive() override { return true; }
  /// The dialog's 150 pixels plus 12 while visible.
  int GetHeight() override { return m_visible ? 162 : 0; }
  int GetMinPaneWidth() override { return 0; }
  void SetRect(const RECT& rect) override;
  void SetVisible(bool visible) { m_visible = visible; }
  CMaterialSelectorDlg& Dialog() { return m_dialog; }
  mfc::CWnd* Parent() const { return m_parent; }

 private:
  CMaterialSelectorDlg m_dialog;
  mfc::CWnd* m_parent = nullptr;
  bool m_visible = true;
};

}  // namespace ComponentExplorer::Flyout
