// A board's via and pin groups in memory, with a log of the writes, for the PCB panel's tests,
// scenario and tool.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/engineering/lintra/highlight.h"
#include "panels/engineering/lintra/vias_table.h"

namespace engineering::lintra {

// The getters hand out the public fields as they are at the time of the call, so a test arranges a
// board by assigning fields and checks the outcome in the same fields and in the two counters.
class DemoLintraGroups : public IZNQLintraGroups,
                         public boost::enable_shared_from_this<DemoLintraGroups>,
                         public CZNQAPIBaseClass<DemoLintraGroups> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQLintraGroups>(request); }
  // Kind 0 means the vias and every other value the pins, here and in SetGroups.
  std::vector<GroupRecord> GetGroups(int kind) override { return kind == 0 ? vias : pins; }
  // Replaces the whole list and counts the write, but raises no change signal; listeners hear of a
  // change through CommitLayerChange.
  void SetGroups(int kind, const std::vector<GroupRecord>& groups) override {
    ++writes;
    (kind == 0 ? vias : pins) = groups;
  }
  void CommitLayerChange() override {
    ++commits;
    // The callbacks run inside this call, after the counter has gone up, so a listener already
    // sees the new count.
    changed_();
  }
  boost::signals2::connection ConnectChanged(std::function<void()> callback) override {
    return changed_.connect(std::move(callback));
  }
  int GetLengthUnits() override { return unit; }
  void SetLengthUnits(int u) override { unit = u; }
  std::vector<double> GetLayerThicknesses() override { return thicknesses; }
  std::vector<std::wstring> GetChoiceNames(int) override { return names; }
  std::optional<std::wstring> GetDefaultName(int) override { return defaultName; }
  LayoutFrame GetLayoutFrame() override { return frame; }
  std::optional<std::array<double, 16>> GetBoardTransform() override { return transform; }
  std::optional<std::array<double, 6>> GetBoardBox() override { return box; }
  std::shared_ptr<IBoardViewer> GetBoardViewer() override { return viewer; }
  std::optional<std::array<double, 4>> GetBoardOutline() override { return outline; }

  std::vector<GroupRecord> vias, pins;
  int unit = 0;
  // Five layers, so a group may use indexes 0 to 4; LayerSpan rejects a higher one.
  std::vector<double> thicknesses{35e-6, 1.5e-3, 35e-6, 1.5e-3, 35e-6};
  // The empty middle name lets callers meet a choice without a name.
  std::vector<std::wstring> names{L"Copper", L"", L"Tin"};
  std::optional<std::wstring> defaultName = std::wstring(L"Board default");
  LayoutFrame frame{0, 0, 0.1};
  std::optional<std::array<double, 16>> transform = IdentityXForm();
  // The box has no value and the viewer below is null until a test sets them, so the default is a
  // board without a 3D view.
  std::optional<std::array<double, 6>> box;
  std::shared_ptr<IBoardViewer> viewer;
  std::optional<std::array<double, 4>> outline = std::array<double, 4>{0, 0, 0.1, 0.1};
  int writes = 0, commits = 0;

 private:
  boost::signals2::signal<void()> changed_;
};

}  // namespace engineering::lintra
