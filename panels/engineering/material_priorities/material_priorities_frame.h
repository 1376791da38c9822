// The materials priorities panel: the project's solid materials numbered in their priority
// order, moved up and down as blocks, applied to the project or undone; the properties of the
// current material beside them; on request the bodies and components of the selected materials
// highlighted in the CAD view.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/engineering/material_priorities/material_priorities_entry.h"
#include "panels/engineering/panel_shared/panel_support.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/property_grid.h"
#include "platform/host/cad_model.h"

namespace znq_controls {
class IZNQProgressCtrl;
}

namespace material_priorities {

inline constexpr int kApply = 41663, kReload = 41758, kStop = 41014, kUndo = 41667, kUp = 41659, kDown = 41660,
                     kCheckGeometry = 41754, kExplorer = 41753, kHighlight = 61714;

/// A GUID hashed by its first 32-bit word.
struct GuidHash {
  std::size_t operator()(const GUID& g) const { return g.Data1; }
};

class CMaterialsPrioritiesToolBar;

class CMaterialsPrioritiesFrame : public CMV2ParametrizedGridFrame<CPropertyGrid> {
 public:
  CMaterialsPrioritiesFrame();
  ~CMaterialsPrioritiesFrame() override;
  void UpdateContent() override;
  bool ShowHelp() override;
  void OnCommand(int id) override;
  /// The list keeps three quarters of the width and its number column a tenth of the list.
  void OnLayout(bool flag) override;

  FlexGrid::IFlexGrid* Grid() const { return leftGrid.grid.get(); }
  const std::vector<GUID>& RowOrder() const { return order_; }
  const std::wstring& StatusText() const { return statusText_; }
  /// Whether Apply may write the order: a whole table, read to its end.
  bool CanApply() const { return complete_ && !order_.empty(); }
  /// The selection handling (also the grid's selection-changed callback).
  void OnSelectionChanged();

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Load();
  /// The property pane with nothing to show: it says what it is for.
  void ShowEmptyProperties();
  void WalkEntities(int& counter, int total);
  void WalkComponent(const znq_model::ComponentPtr& component, int& counter, int total, bool& stopped);
  void EntityMaterials(const boost::shared_ptr<IZNQUnknown>& object);
  bool Step(int& counter, int total);
  void Move(bool up);
  void SetProgress(double fraction);
  bool StopRequested() const;
  void SetText(unsigned id);
  void SetBusy(bool busy);
  void Mark(int id, bool enabled);
  bool PumpAndLive();
  void OpenPanel(const char* name, boost::any argument);

  znq_model::ModelDocPtr document_;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  boost::shared_ptr<IZNQUIMaterialsPriorities> host_;
  boost::shared_ptr<IZNQMaterialsData> data_;
  CMaterialsPrioritiesToolBar* toolbar_ = nullptr;
  bool shownOnce_ = false;
  int laidOutWidth_ = -1;
  std::unordered_map<GUID, MaterialRecord, GuidHash> materials_;
  std::unordered_map<GUID, znq_shared_array<znq_model::EntityPtr>, GuidHash> entities_;
  GUID default_{};
  std::vector<GUID> order_;
  bool complete_ = false;
  bool stop_ = false;
  std::wstring statusText_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CMaterialsPrioritiesToolBar : public CMVToolBarEx, public engineering::CommandStates {
 public:
  explicit CMaterialsPrioritiesToolBar(CMaterialsPrioritiesFrame* frame) : CMVToolBarEx(7), frame_(frame) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void SetBusy(bool busy);
  bool IsBusy() const { return busy_; }
  bool IsHighlightOn() const { return highlight_; }
  void SetHighlightOn(bool on) { highlight_ = on; }

 private:
  bool busy_ = false, highlight_ = false;
  CMaterialsPrioritiesFrame* frame_;
};

}  // namespace material_priorities
