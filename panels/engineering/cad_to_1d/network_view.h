// The panel's drawing over the model: one highlight per shown fluid body, one polyline per
// network curve, the two node point sets and the labels. Objects already made are shown or
// hidden again rather than made twice; what the logic no longer lists is dropped. Without an
// overlay (no host view) every operation does nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "panels/cad_abstraction/logic.h"
#include "panels/engineering/cad_to_1d/view_overlay.h"

namespace engineering::cad_to_1d {

class NetworkView {
 public:
  explicit NetworkView(std::shared_ptr<IViewOverlay> overlay) : overlay_(std::move(overlay)) {}
  NetworkView(const NetworkView&) = delete;
  NetworkView& operator=(const NetworkView&) = delete;

  /// Highlights the bodies (show) or hides every highlight (not show); highlights of bodies not
  /// in `bodies` are dropped either way.
  void ShowBodies(const cad_abstraction::FluidBodyArray& bodies, bool show);
  /// Draws the curves of every segment and replaces both point sets (show), or hides the curves
  /// and drops the point sets; curves of segments no longer listed are dropped.
  void ShowNetwork(const cad_abstraction::SkeletonArray& skeletons,
                   const cad_abstraction::IUI::VisualisedPoints& points, bool show);
  /// Replaces the labels.
  void ShowLabels(const std::vector<cad_abstraction::IUI::Label>& labels);
  /// Drops everything and redraws.
  void Clear();

  std::size_t Highlights() const { return highlights_.size(); }
  std::size_t Curves() const { return curves_.size(); }
  std::size_t Labels() const { return labels_.size(); }
  bool HasPointSets() const { return grey_ != nullptr || red_ != nullptr; }

 private:
  // By the object pointed to: boost orders shared pointers by owner, which would take two
  // objects of one owner for one.
  struct ByAddress {
    template <class T>
    bool operator()(const boost::shared_ptr<T>& a, const boost::shared_ptr<T>& b) const {
      return std::less<T*>()(a.get(), b.get());
    }
  };
  std::shared_ptr<IViewOverlay> overlay_;
  std::map<boost::shared_ptr<IZNQTopolBody>, ViewObjectPtr, ByAddress> highlights_;
  std::map<boost::shared_ptr<cad_abstraction::ISkeletonSegment>, ViewObjectPtr, ByAddress> curves_;
  ViewObjectPtr grey_, red_;
  std::vector<ViewObjectPtr> labels_;
};

/// The segment's curve as line segments (six values each) between samples taken at most
/// `tolerance` off the curve; empty when the segment cannot be evaluated.
std::vector<float> SampleCurve(const cad_abstraction::ISkeletonSegment& segment, double tolerance);

}  // namespace engineering::cad_to_1d
