// A board in memory for the PCB panel.
#include "panels/engineering/lintra/demo_board.h"

#include <array>

#include <boost/make_shared.hpp>

#include "panels/rom/demo_layers.h"

namespace engineering::lintra {
namespace {

// The board's host object: its layers answer the layers tab, its groups the groups tabs.
class BoardHost : public CZNQAPIBaseClass<BoardHost>, public virtual IZNQUnknown {
 public:
  BoardHost(boost::shared_ptr<DemoLintraGroups> groups, boost::shared_ptr<rom_panels::DemoLintraLayers> layers)
      : groups_(std::move(groups)), layers_(std::move(layers)) {}
  // The layers are asked first, so an interface that both objects answer comes from them; the
  // groups get what the layers turn down.
  long QueryInterface(boost::any& request) override {
    if (layers_->QueryInterface(request) == znq_result::ok) return znq_result::ok;
    return groups_->QueryInterface(request);
  }

 private:
  boost::shared_ptr<DemoLintraGroups> groups_;
  boost::shared_ptr<rom_panels::DemoLintraLayers> layers_;
};

// The second length is the same for all groups made here; fields not set keep the defaults of
// GroupRecord.
GroupRecord Group(const wchar_t* name, double radius, int first, int last, std::vector<Point2> positions) {
  GroupRecord r;
  r.group = ViaGroup{name, radius, first, last, std::move(positions)};
  r.secondLength = 1.6e-3;
  return r;
}

}  // namespace

DemoBoard MakeDemoBoard() {
  DemoBoard board;
  board.groups = boost::make_shared<DemoLintraGroups>();
  // Replaces the five default layers by four, so valid indexes are 0 to 3 and a group over 0..3 is
  // 3.07e-3 high.
  board.groups->thicknesses = {35e-6, 1.5e-3, 35e-6, 1.5e-3};
  board.groups->frame = LayoutFrame{0, 0, 0.08};
  board.groups->outline = std::array<double, 4>{0, 0, 0.08, 0.08};
  std::vector<Point2> grid;
  // 24 positions, x from 0.01 to 0.06 and y from 0.01 to 0.055, all within the 0.08 square
  // outline.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) grid.push_back({0.01 + 0.01 * i, 0.01 + 0.015 * j});
  // V and W share radius and layers and differ in name and positions; Thermal differs in radius
  // and layers too.
  board.groups->vias = {Group(L"V", 0.15e-3, 0, 3, grid), Group(L"W", 0.15e-3, 0, 3, {{0.07, 0.02}, {0.07, 0.04}}),
                        Group(L"Thermal", 0.3e-3, 1, 2, {{0.03, 0.06}})};
  board.groups->vias[2].material = L"Copper";
  board.groups->vias[2].ticked = true;
  board.groups->pins = {Group(L"J1", 0.5e-3, 0, 3, {{0.005, 0.005}, {0.005, 0.0075}})};
  board.groups->pins[0].firstChoice = false;
  board.layers = rom_panels::DemoLintraLayers::MakeBoard();
  // Shares both objects with the returned board, so a later change to board.groups is seen through
  // the host as well.
  board.hostObject = boost::make_shared<BoardHost>(board.groups, board.layers);
  return board;
}

}  // namespace engineering::lintra
