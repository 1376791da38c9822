// Feeds arbitrary bytes, read as an XML property tree, to the graphics-driver record's loader.
// Refused trees are expected; crashes, hangs and huge allocations are the faults looked for.
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/base/text.h"
#include "plottest/driver_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);  // no log file from fuzzing
  (void)quiet;
  std::wistringstream in(platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
  boost::property_tree::wptree tree;
  try {
    boost::property_tree::read_xml(in, tree);
  } catch (const boost::property_tree::ptree_error&) {
    return 0;
  }
  ZNQGraphics::GraphicsDriverInfo info;
  regression_tests::PostTestingUtils::LoadDriverInfo(tree, info);
  if (const auto driver = tree.get_child_optional(L"driver"))
    regression_tests::PostTestingUtils::LoadDriverInfo(*driver, info);
  return 0;
}
