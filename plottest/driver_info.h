// Keeping the graphics driver's record with the test data, as a property tree of wide texts.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include "platform/znq/graphics_driver_info.h"
#include "plottest/export.h"

namespace regression_tests {

class IMGAUGE_API PostTestingUtils {
 public:
  /// Adds the record's seven keys under the tree's root; always true.
  static bool SaveDriverInfo(const ZNQGraphics::GraphicsDriverInfo& info, boost::property_tree::wptree& tree);
  /// Fills the record from the tree (effect lists are appended to); false at the first missing
  /// key or at an effect that is no whole number.
  static bool LoadDriverInfo(const boost::property_tree::wptree& tree, ZNQGraphics::GraphicsDriverInfo& info);
};

}  // namespace regression_tests
