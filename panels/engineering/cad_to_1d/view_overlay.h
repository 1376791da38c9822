// What the panel draws over the model in the host's 3D view: highlighted bodies, the network's
// curves as polylines, its node points and text labels. The host's view implements it; the
// panel's adapter keeps the objects it made and shows, hides or drops them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_3d_point.h"

class IZNQTopolBody;

namespace engineering::cad_to_1d {

/// One drawn object; releasing the last reference removes it from the view.
class IViewObject {
 public:
  virtual ~IViewObject() = default;
  virtual void Show(bool show) = 0;
};
using ViewObjectPtr = std::shared_ptr<IViewObject>;

class IViewOverlay {
 public:
  virtual ~IViewOverlay() = default;
  /// Brackets a batch of changes (engineering::VisualisationUpdate); the panel asks for one
  /// redraw after the end.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Redraw() = 0;
  /// A body drawn in a highlight colour (0xRRGGBB).
  virtual ViewObjectPtr Highlight(const boost::shared_ptr<IZNQTopolBody>& body, int colour) = 0;
  /// Line segments, six values each (start x, y, z, end x, y, z).
  virtual ViewObjectPtr Polyline(const std::vector<float>& segments, int colour, int width) = 0;
  virtual ViewObjectPtr Points(const std::vector<ZNQ3DPoint>& points, int colour) = 0;
  /// A text anchored at a point.
  virtual ViewObjectPtr Text(const std::wstring& text, const ZNQ3DPoint& at) = 0;
  /// Refreshes the whole view (after everything drawn was dropped).
  virtual void Refresh() = 0;
};

/// The colours the panel draws in.
inline constexpr int kHighlightColour = 0xFF7F00;
inline constexpr int kCurveColour = 0x000000;
inline constexpr int kCurveWidth = 2;
inline constexpr int kNodeColour = 0xC0C0C0;
inline constexpr int kJunctionColour = 0xFF0000;
/// The curves are sampled this finely (in parameter, relative to the range).
inline constexpr double kCurveTolerance = 1e-4;

}  // namespace engineering::cad_to_1d
