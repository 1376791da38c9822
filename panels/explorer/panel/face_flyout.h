// The frame's face selection flyout: a list of picked faces in the right pane that follows the
// view's selection of faces both ways, filled and read by the logic through IFaceSelectionUI.
// Kept apart from the frame's header for the same reason as the database item flyout.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/panel/explorer_host.h"
#include "platform/winapi/types.h"

namespace mfc {
class CWnd;
}
namespace FlexGrid {
class IFlexGrid;
}
namespace ParametricStudy::Flyout {
class Dialog;
class SelectionBox;
}  // namespace ParametricStudy::Flyout

namespace component_explorer_panel {

/// The face selection flyout. Open after Show until OK or Cancel; while open the frame holds
/// its host-edit lock (the frame's callbacks say when it opens and closes).
class FaceFlyout : public component_explorer_logic::IFaceSelectionUI {
 public:
  using OkHandler = std::function<void(const znq_shared_array<std::wstring>&)>;
  /// The host object answers the selection and face services; text gives the panel's texts.
  FaceFlyout(mfc::CWnd* rightPane, FlexGrid::IFlexGrid* rightGrid, boost::shared_ptr<IZNQUnknown> host,
             std::function<std::wstring(unsigned)> text);
  ~FaceFlyout() override;
  /// Opens the flyout (a second opening replaces the first); mode 1 lists faces under one
  /// prefix, 0 and 2 under the other.
  void Show(const std::wstring& title, const OkHandler& okHandler, int mode);
  /// Cancel: takes the marks off, clears the view's selection and gives the pane back.
  void Close();
  bool IsOpen() const;
  /// The frame's lock: opened(true) on opening, opened(false) once closed.
  std::function<void(bool)> opened;

  // IFaceSelectionUI
  int AddFace(const std::wstring& text) override;
  bool ClearFaces() override;

  /// The prefix of the entry texts in a mode.
  std::wstring Prefix(int mode) const;
  int Mode() const { return mode_; }
  /// The texts of the list, in list order.
  const znq_shared_array<std::wstring>& ListTexts() const { return texts_; }
  /// The windows a user reaches (null while closed).
  HWND List() const;
  HWND Button(int id) const;
  /// The tooltip the flyout was given for one of its buttons (empty: none).
  std::wstring ButtonTooltip(int id) const;
  /// The title the selection box carries (empty while closed).
  std::wstring BoxCaption() const;
  /// The colour the selection box paints with (white while closed).
  COLORREF BoxBackground() const;
  ParametricStudy::Flyout::Dialog* Dialog() const;
  bool FilterSet() const { return guard_ && guard_->IsSet(); }

 private:
  struct State;
  void LayOut();
  void OnOk();
  /// Empties the list and the maps.
  void ClearEntries();
  /// Lists one face (text, display name) without touching the view.
  void Append(const std::wstring& text, const std::wstring& displayName, const boost::shared_ptr<IExplorerFace>& face);
  void SelectListedFaces();
  void ListFromHostSelection(bool force);
  void OnHostSelectionChanged();
  void OnListActivated();
  void OnListSelectionChanged();
  void OnListItemsRemoved();
  void RemoveEntry();
  void HighlightAll(bool on);
  /// The entry ids of the list's selected items.
  std::vector<int> CurrentIds() const;
  boost::shared_ptr<IExplorerFaceService> Faces() const;
  boost::shared_ptr<IExplorerSelectionService> Selection() const;
  std::wstring Text(unsigned id) const;

  mfc::CWnd* pane_;
  FlexGrid::IFlexGrid* grid_;
  boost::shared_ptr<IZNQUnknown> host_;
  std::function<std::wstring(unsigned)> text_;
  int mode_ = 0;
  bool echo_ = false;
  std::map<int, boost::shared_ptr<IExplorerFace>> ids_;
  znq_shared_array<std::wstring> texts_, names_;
  std::vector<int> entryIds_;
  std::unique_ptr<services::CSelectionFilterGuard> guard_;
  std::unique_ptr<State> open_;
  // A flyout closed from inside its own button click stays until the next close or the end.
  std::unique_ptr<State> retired_;
};

}  // namespace component_explorer_panel
