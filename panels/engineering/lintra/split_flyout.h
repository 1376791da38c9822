// The split rectangle of a groups tab: a four-row grid of bounds in the tab's flyout, shown at
// the same time as a movable rectangle in the host's 3D view. Moving the rectangle there
// rewrites the bounds; editing a bound moves the rectangle.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "panels/engineering/lintra/board_geometry.h"
#include "panels/engineering/lintra/highlight.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/grid_frames.h"

namespace engineering::lintra {

class CLintraViasPinsTab::CFlexGridBox : public ParametricStudy::Flyout::Control, public CMVFlexGrid {
 public:
  explicit CFlexGridBox(CLintraViasPinsTab& tab);
  ~CFlexGridBox() override;

  // The flyout control.
  bool Create(ParametricStudy::Flyout::Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override { return 0; }
  int GetMinPaneWidth() override;
  void SetRect(const RECT& rect) override;

  /// Reads the board's outline, the viewer and the board's placement; false when any is
  /// missing (the flyout then does not open).
  bool Init();
  /// Starts from the whole board: the grid's rows, the preview placed and shown.
  void Fill();
  void HidePreview();
  /// Writes the bounds into the grid again (after the tab's length unit changed).
  void ShowBounds() { WriteRows(); }
  bool HasWindow() const { return grid && grid->GetHwnd(); }
  /// The bounds as they stand (layout coordinates, metres).
  Bounds CurrentBounds() const { return Bounds{bounds_[0], bounds_[1], bounds_[2], bounds_[3]}; }
  /// The rectangle the preview gets for the bounds: centred on the board at height 0, the
  /// board's normal and x axis, height along y and width along x.
  RectangleRecord GetPreviewRectangle() const;
  IRectanglePreview* Preview() const { return preview_.get(); }

  // The grid's and the preview's events.
  void OnValidateEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  void OnPreviewMoved();

 private:
  std::wstring Format(double metres) const;
  std::optional<double> Parse(const std::wstring& text) const;
  void WriteRows();
  void PlacePreview();

  CLintraViasPinsTab& tab_;
  mfc::CWnd* parent_ = nullptr;
  std::array<double, 4> outline_{};  // min x, min y, max x, max y
  std::array<double, 4> bounds_{};   // in grid row order: min x, min y, max x, max y
  bool setUp_ = true;                // every Fill configures the grid again
  std::shared_ptr<IRectanglePreview> preview_;
  std::shared_ptr<IBoardViewer> viewer_;
  XForm transform_ = IdentityXForm();
  std::vector<boost::signals2::scoped_connection> connections_;
};

/// A bound of the split rectangle as the flyout shows it in the tab's length unit (0 mm, 1 mil),
/// and back to metres; nothing for a text that is not a whole finite number.
std::wstring FormatBound(double metres, int unit);
std::optional<double> ParseBound(const std::wstring& text, int unit);

}  // namespace engineering::lintra
