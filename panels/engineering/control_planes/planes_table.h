// One axis's table of control planes without its window: the rows and texts of the interval
// and plane layouts, which cells open an editor, what an edit stores, the base-mesh
// recomputation, and the placement and removal of planes. The grid shows what this says and
// passes the user's edits here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/engineering/control_planes/planes_host.h"

namespace engineering::control_planes {

/// Column counts of the two layouts.
inline constexpr int kIntervalColumns = 8;
inline constexpr int kPlaneColumns = 7;
/// The identifier text of the plane layout's last row.
inline constexpr wchar_t kLastPlaneId[] = L"last_plane_uuid";

/// What the table needs besides the host: texts by resource number, message boxes, the number
/// formats and the rounding of a new plane's position.
struct TableServices {
  /// A message box with the text of that number (the arguments fill its %s in turn); returns the
  /// button.
  std::function<int(int id, const std::vector<std::wstring>& arguments, unsigned flags)> message;
  std::function<std::wstring(int id)> text;
  /// A length for display (in display units) and back; nothing when the text is no number.
  std::function<std::wstring(double)> formatLength;
  std::function<std::optional<double>(const std::wstring&)> parseLength;
  std::function<double(double)> round;
};

/// A selection of the grid (rows and columns of the control, header row 0).
struct Selection {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

class PlanesTable {
 public:
  PlanesTable(boost::shared_ptr<IZNQControlPlanesHost> host, int axis, TableServices services);

  int Axis() const { return axis_; }
  bool IntervalLayout() const { return intervalLayout_; }
  void SetIntervalLayout(bool on) { intervalLayout_ = on; }
  bool DomainMode() const { return domainMode_; }
  void SetDomainMode(bool on) { domainMode_ = on; }

  /// Reads the axis's records from the host (and writes nothing back).
  void Refill();
  const std::vector<ControlPlaneRecord>& Records() const { return records_; }
  /// Rows of the control, header included; columns of the layout.
  int Rows() const;
  int Cols() const { return intervalLayout_ ? kIntervalColumns : kPlaneColumns; }
  std::wstring Text(int row, int col) const;
  /// Whether the cell shows a value the user cannot set (drawn grey).
  bool Greyed(int row, int col) const;
  /// The drop-down of the kind column: the three kind texts joined by "|".
  std::wstring KindList() const;
  int KindColumn() const { return intervalLayout_ ? 3 : 2; }
  int IdColumn() const { return Cols() - 1; }
  /// The plane's name: the axis's minimum or maximum name, else the axis letter and its index.
  std::wstring PlaneName(std::size_t record) const;

  bool CanEdit(int row, int col) const;
  /// The user committed `text` in the cell. True when the host's planes were written.
  bool Edit(int row, int col, const std::wstring& text);
  /// The kind drop-down of a row chose `kind`: stored and applied when it changed.
  bool ChooseKind(int row, int kind);
  /// Writes the domain's minimum (or maximum) on the table's axis into the project's domain
  /// record, with the view's domain mode off meanwhile; refused with the axis's message when a
  /// minimum would not lie below its maximum. True when the record was written.
  bool SetDomainBound(double value, bool isMinimum);
  /// Recomputes the cells and writes the records; false (nothing written) on a refusal or a
  /// mesh failure.
  bool ApplyPlanes();

  /// Command "add plane": the middle of the selected interval, or of the interval starting at
  /// `centre` when a plane stands there, else `centre` itself. Returns the new plane's
  /// identifier text; empty when `centre` is the domain's maximum and nothing was made.
  std::wstring AddPlane(double centre, const Selection& selection);
  /// Makes a plane at x; returns its identifier text.
  std::wstring AddPlaneAt(double x);
  /// Moves the plane with that identifier text to x.
  void MovePlane(const std::wstring& id, double x);
  /// Removes the selected planes after the questions; the domain bounds are never removed.
  /// Returns the identifiers passed to the host.
  std::vector<std::wstring> RemoveSelected(const Selection& selection);
  /// Whether a selection designates a domain bound (the context menu then offers no removal
  /// for a single row).
  bool SelectionHasBound(const Selection& selection) const;

 private:
  int Message(int id, const std::wstring& argument = {}, unsigned flags = 0) const;
  int Message(int id, const std::vector<std::wstring>& arguments, unsigned flags = 0) const;
  std::wstring Length(double v) const;
  static std::wstring Number(double v);
  std::optional<double> ParseLength(const std::wstring& text) const;
  int ColumnOf(int logical) const;  // logical columns of the interval layout
  bool StoreRatio(std::size_t i, const std::wstring& text);
  bool StoreCells(std::size_t i, const std::wstring& text);
  bool StoreSize(std::size_t i, const std::wstring& text);
  bool ComputeBaseMesh();
  void UpdateCellTotal();
  std::wstring IdText(int row) const;

  boost::shared_ptr<IZNQControlPlanesHost> host_;
  int axis_;
  TableServices services_;
  std::vector<ControlPlaneRecord> records_;
  bool intervalLayout_ = true;
  bool domainMode_ = false;
};

/// The messages of the table.
namespace message {
inline constexpr int kNotANumber = 14080;
inline constexpr int kZeroRatio = 7115;
inline constexpr int kNoCells = 14076;
inline constexpr int kNoSize = 42038;
inline constexpr int kSizeOverInterval = 42039;
inline constexpr int kTooManyCells = 41956;
inline constexpr int kFewerCellsThanIntervals = 41955;
inline constexpr int kRatioJump = 41957;
inline constexpr int kRatioJumpRow = 41958;
inline constexpr int kRemoveSeveral = 41972;
inline constexpr int kNothingToRemove = 41973;
inline constexpr int kBoundNotRemoved = 41974;
inline constexpr int kMeshFailed = 41959;
}  // namespace message

}  // namespace engineering::control_planes
