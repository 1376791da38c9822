// A board in memory for the PCB panel: four layers with their items, via and pin groups, and a
// host object that answers the panel host's probe, the layers and the groups.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/engineering/lintra/demo_groups.h"
#include "panels/rom/demo_layers.h"

namespace engineering::lintra {

/// The board's via and pin groups (two via groups, one of them in two compatible parts, and a
/// pin group); the host object answers the layers tab with four layers.
struct DemoBoard {
  boost::shared_ptr<DemoLintraGroups> groups;
  boost::shared_ptr<rom_panels::DemoLintraLayers> layers;
  boost::shared_ptr<IZNQUnknown> hostObject;
};
DemoBoard MakeDemoBoard();

}  // namespace engineering::lintra
