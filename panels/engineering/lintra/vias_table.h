// One kind's table of the PCB panel (the via groups, or the pin groups) without its window: the
// rows and texts, which cells open an editor and what an edit stores, the split of a group by a
// rectangle and the merge of groups, and when split and merge are offered. The board's groups
// belong to the product core, reached through IZNQLintraGroups.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/engineering/lintra/layer_choices.h"
#include "panels/engineering/lintra/merge.h"
#include "platform/znq/znq_unknown.h"

class IZNQUIUnitsConverter;

namespace engineering::lintra {

class IBoardViewer;

/// A group with what the table shows besides its vias.
struct GroupRecord {
  ViaGroup group;
  /// The material's name; empty: the board's default of the kind.
  std::wstring material;
  double secondLength = 0;  ///< metres
  bool ticked = false;
  bool firstChoice = true;
};

/// The product core's via and pin groups of a board.
class IZNQLintraGroups : public virtual IZNQUnknown {
 public:
  /// kind 0: vias, 1: pins.
  virtual std::vector<GroupRecord> GetGroups(int kind) = 0;
  virtual void SetGroups(int kind, const std::vector<GroupRecord>& groups) = 0;
  /// The host takes written groups over and tells the change.
  virtual void CommitLayerChange() = 0;
  virtual boost::signals2::connection ConnectChanged(std::function<void()> callback) = 0;
  /// 0 millimetres, 1 mils; both tabs share it.
  virtual int GetLengthUnits() = 0;
  virtual void SetLengthUnits(int unit) = 0;
  /// One thickness per layer, metres.
  virtual std::vector<double> GetLayerThicknesses() = 0;
  /// The materials offered for a kind, and the kind's default (nothing when it has no name).
  virtual std::vector<std::wstring> GetChoiceNames(int kind) = 0;
  virtual std::optional<std::wstring> GetDefaultName(int kind) = 0;
  /// The board's layout frame (origin and height) the split's rectangle is given in.
  virtual LayoutFrame GetLayoutFrame() = 0;
  /// The board's placement in the world (sixteen doubles, see board_geometry.h), its box in
  /// board coordinates (min x, y, z, max x, y, z) and the host's 3D viewer; nothing of each by
  /// default, and then the board is neither highlighted nor turned to.
  virtual std::optional<std::array<double, 16>> GetBoardTransform() { return std::nullopt; }
  virtual std::optional<std::array<double, 6>> GetBoardBox() { return std::nullopt; }
  virtual std::shared_ptr<IBoardViewer> GetBoardViewer() { return nullptr; }
  /// The board's outline in layout coordinates (min x, min y, max x, max y), metres: the
  /// rectangle a split starts from; nothing by default, and then no split is offered a rectangle.
  virtual std::optional<std::array<double, 4>> GetBoardOutline() { return std::nullopt; }
};

/// The columns of the table.
enum ViaColumn : int { kName = 0, kCount, kDiameter, kMaterial, kLayers, kTicked, kSecondLength, kChoice, kColumns };

class ViasTable {
 public:
  /// `text` gives the panel's texts by resource number.
  ViasTable(boost::shared_ptr<IZNQLintraGroups> host, int kind, std::function<std::wstring(int)> text);

  int Kind() const { return kind_; }
  /// The project's units service the count column is formatted through (quantity kind 72);
  /// without one the count is printed as a plain decimal.
  void SetUnitsService(boost::shared_ptr<IZNQUIUnitsConverter> units) { units_ = std::move(units); }
  static constexpr int kCountKind = 72;
  /// Reads the groups again.
  void Refill();
  const std::vector<GroupRecord>& Groups() const { return groups_; }
  int Rows() const { return static_cast<int>(groups_.size()) + 1; }
  std::wstring Text(int row, int col) const;
  /// The material kind the choices are asked for: 2 for vias, 3 for pins.
  int MaterialKind() const { return kind_ == 0 ? 2 : 3; }

  bool CanEdit(int row, int col) const;
  /// The drop-down of an editable cell ("" for the check box).
  std::wstring ComboList(int col);
  /// The drop-down row `index` was picked in a material or choice cell, or the check box of
  /// column 5 now reads `index` (1 ticked). True when the groups were written.
  bool Edit(int row, int col, int index);

  /// Split is offered for one selected group with positions; merge when every selected group
  /// is compatible with the group just above the selection.
  bool CanSplit(int row1, int row2) const;
  bool CanMerge(int row1, int row2) const;
  /// Moves the positions of the group in `row` that lie in the bounds into a new group named
  /// after it (MakeUniqueGroupName), inserted before the first later group that is not
  /// compatible with the split group, or at the end. False (nothing written) when none or all
  /// would move.
  bool Split(int row, const Bounds& bounds);
  bool Merge(int row1, int row2);

 private:
  void Write();
  boost::shared_ptr<IZNQLintraGroups> host_;
  int kind_;
  std::function<std::wstring(int)> text_;
  std::vector<GroupRecord> groups_;
  boost::shared_ptr<IZNQUIUnitsConverter> units_;
  ChoiceList materials_;  // the drop-down the current material edit shows
};

/// A length in the current unit as the table prints it ("%f").
std::wstring FormatLength(double metres, int unit);

}  // namespace engineering::lintra
