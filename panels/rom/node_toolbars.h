// The twin toolbars of the PDoF-ROM and network assembly panels: a name field (and its
// numbering button) while a new feature is created, the panel's command buttons, and a
// drop-down button naming the model's result node with a menu of all nodes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/host/mv_toolbar.h"
#include "platform/mfc/ctrls.h"

namespace rom_panels {

/// What a toolbar reads of its model: the node names, the result node and its setter (which
/// goes through the panel's editors, so that it raises the change signal).
struct NodeModelAccess {
  std::function<std::vector<std::wstring>()> nodeNames;
  std::function<int()> resultNode;
  std::function<void(int)> setResultNode;
};

/// The layout that differs between the two toolbars.
struct NodeToolbarLayout {
  int nameFieldId;
  int namePlaceholderId;
  std::vector<std::pair<int, const wchar_t*>> panelButtons;
  std::vector<std::pair<int, const wchar_t*>> afterResultButtons;
  bool toggles;
};

class CNodeModelToolbar : public CMVToolBarEx {
 public:
  static constexpr int kResultNodeBase = 5701;
  static constexpr int kNumberingCommand = 118;

  /// withOk clear: close, maximise, help (mask 7); set: also OK (mask 15).
  CNodeModelToolbar(NodeToolbarLayout layout, bool withOk);
  ~CNodeModelToolbar() override;
  void SetModel(NodeModelAccess access) { model_ = std::move(access); }

  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnDropDown(NMTOOLBARW& notify) override;
  void InitButtons(const bool& withSystemButtons) override;

  std::wstring GetNameText() const;
  void SetNameText(const wchar_t* text);
  /// Inserts the numbering token at the caret (before the last character without a caret).
  void InsertNumberingToken();
  /// Recreates the command buttons from the model's current state.
  void RebuildButtons();
  /// Flips the check state of a column switch; false for an id without one.
  bool ToggleCheck(int id);
  bool HasNameField() const { return nameBox_.m_hWnd != nullptr; }
  HWND NameField() const { return nameBox_.m_hWnd; }
  /// The ids of the command buttons in toolbar order (separators left out).
  std::vector<int> ButtonIds() const;

 private:
  void AddTextButton(int id, const wchar_t* bitmap, BYTE style = 0);
  NodeToolbarLayout layout_;
  NodeModelAccess model_;
  mfc::CEdit nameBox_;
  std::vector<std::shared_ptr<void>> keyboardRegistrations_;
  std::map<int, bool> toggles_;
};

/// The network assembly panel's toolbar: add and remove nodes, import a compact thermal model,
/// export to a spreadsheet; name field 47580.
NodeToolbarLayout NetworkToolbarLayout();
/// The PDoF-ROM panel's toolbar: load a model file and the two column switches; name field 51477.
NodeToolbarLayout PDoFToolbarLayout();

/// The network assembly panel's toolbar.
class CNetworkAssemblyToolbar : public CNodeModelToolbar {
 public:
  explicit CNetworkAssemblyToolbar(bool withOk = true) : CNodeModelToolbar(NetworkToolbarLayout(), withOk) {}
};

/// The PDoF-ROM panel's toolbar.
class CPDoFROMToolbar : public CNodeModelToolbar {
 public:
  explicit CPDoFROMToolbar(bool withOk = true) : CNodeModelToolbar(PDoFToolbarLayout(), withOk) {}
};

}  // namespace rom_panels
