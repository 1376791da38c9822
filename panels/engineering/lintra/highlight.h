// The selected groups as cylinders in the host's 3D view, and the views turned onto the board.
// A group's cylinders are placed in parallel (one per via or pin, in index order), built the
// first time the group is shown and reused while the group's content stays the same; a group
// whose layers do not lie in the board's stack shows nothing.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "panels/engineering/lintra/board_geometry.h"
#include "panels/engineering/lintra/vias_table.h"

namespace engineering::lintra {

/// A solid cylinder in world coordinates: base centre, unit axis, radius and height.
struct Cylinder {
  std::array<double, 3> base{}, axis{};
  double radius = 0, height = 0;
};

class IBoardObject {
 public:
  virtual ~IBoardObject() = default;
  virtual void Show(bool show) = 0;
};

/// A rectangle in the world as the viewer's rectangle preview takes it: centre x, y, z, normal
/// x, y, z, x axis x, y, z, height (along the y axis), width (along the x axis).
using RectangleRecord = std::array<double, 11>;

/// A movable rectangle shown in the 3D view: the user drags it there, and is told.
class IRectanglePreview : public IBoardObject {
 public:
  /// Called once after creation, before anything else.
  virtual void Setup() = 0;
  /// The fill (opacity 0..255, colour 0x00BBGGRR, transparency) and the outline (style, width).
  virtual void SetLook(int opacity, unsigned colour, float transparency) = 0;
  virtual void SetLineLook(int style, float width) = 0;
  /// Heard after the user moved the rectangle in the view.
  virtual boost::signals2::connection ConnectMoved(std::function<void()> callback) = 0;
  virtual void SetRectangle(const RectangleRecord& rectangle) = 0;
  /// False when the preview has no rectangle to give.
  virtual bool GetRectangle(RectangleRecord& rectangle) = 0;
};

/// The host's 3D viewer as the PCB panel uses it.
class IBoardViewer {
 public:
  virtual ~IBoardViewer() = default;
  /// A new rectangle preview of that name; null when the viewer has none to give.
  virtual std::shared_ptr<IRectanglePreview> CreateRectanglePreview(const std::wstring& /*name*/) { return nullptr; }
  /// Draws the view again.
  virtual void Redraw() {}
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  /// Null when the viewer cannot draw it.
  virtual std::shared_ptr<IBoardObject> CreateCylinder(const Cylinder& cylinder, int colour) = 0;
  /// Turns every view: the orientation row by row, and fits the box (min x, y, z, max x, y, z)
  /// when there is one.
  virtual void OrientViews(const std::array<double, 9>& orientation, const std::optional<std::array<double, 6>>& fit) = 0;
};

/// The board as the cylinders are placed on it.
struct BoardPlacement {
  std::vector<double> thicknesses;
  std::optional<LayoutFrame> layout;  ///< without one, positions are board coordinates
  XForm transform = IdentityXForm();
};

/// One cylinder per position of the group, in the positions' order; nothing when the group's
/// layers do not lie in the stack.
std::optional<std::vector<Cylinder>> PlaceCylinders(const ViaGroup& group, const BoardPlacement& board);

class ViaPinHighlight {
 public:
  /// kind 0 vias (magenta), 1 pins (red).
  ViaPinHighlight(std::shared_ptr<IBoardViewer> viewer, int kind) : viewer_(std::move(viewer)), kind_(kind) {}
  void SetBoard(BoardPlacement board);
  /// Shows the groups at `indexes` of `groups` and hides the others shown before.
  void Select(const std::vector<GroupRecord>& groups, const std::vector<int>& indexes);
  void Clear();
  /// Cylinder sets built so far.
  int Builds() const { return builds_; }

 private:
  using Objects = std::vector<std::shared_ptr<IBoardObject>>;
  std::shared_ptr<IBoardViewer> viewer_;
  int kind_;
  BoardPlacement board_;
  // Built cylinders by what they were built from: a reloaded group with the same content finds
  // its cylinders again, one with other content gets its own.
  std::vector<std::pair<CylinderKey, Objects>> built_;
  std::vector<CylinderKey> shown_;
  int builds_ = 0;
  Objects* Find(const CylinderKey& key);
};

/// The board seen from the top (or the bottom): the views' orientation from the board's axes,
/// and the world box of the board's box corners, widened by a tenth of its diagonal for a board
/// lying flat in the world.
void ShowBoardView(IBoardViewer& viewer, const XForm& transform, const std::optional<std::array<double, 6>>& boardBox,
                   bool bottom);

}  // namespace engineering::lintra
