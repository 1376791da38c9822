// Feeds arbitrary bytes, read as an XML property tree, to the graphics-driver record's loader.
// Refused trees are expected; crashes, hangs and huge allocations are the faults looked for. A
// record that loads is kept as the test data keep it (saved to a tree, written as XML) and must
// load from that to the same record.
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/bounded_xml.h"
#include "platform/base/text.h"
#include "plottest/driver_info.h"

namespace {

using boost::property_tree::wptree;
using fuzz_support::Check;
using regression_tests::PostTestingUtils;

bool Same(const ZNQGraphics::GraphicsDriverInfo& a, const ZNQGraphics::GraphicsDriverInfo& b) {
  return a.is_fbo_supported == b.is_fbo_supported && a.is_vertex_array_supported == b.is_vertex_array_supported &&
         a.allow_vertex_arrays_for_pickable_plots == b.allow_vertex_arrays_for_pickable_plots &&
         a.sufficient_effects_for_driver_version == b.sufficient_effects_for_driver_version &&
         a.available_effects == b.available_effects && a.driver_trusted_effects == b.driver_trusted_effects &&
         a.driver_version == b.driver_version;
}

void CheckRoundTrip(const ZNQGraphics::GraphicsDriverInfo& info) {
  wptree saved;
  Check(PostTestingUtils::SaveDriverInfo(info, saved));
  std::wostringstream out;
  boost::property_tree::write_xml(out, saved);
  std::wistringstream in(out.str());
  wptree read;
  platform::ReadXmlBounded(in, read);
  ZNQGraphics::GraphicsDriverInfo again;
  Check(PostTestingUtils::LoadDriverInfo(read, again));
  Check(Same(again, info));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);  // no log file from fuzzing
  (void)quiet;
  std::wistringstream in(platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
  wptree tree;
  try {
    platform::ReadXmlBounded(in, tree);
  } catch (const boost::property_tree::ptree_error&) {
    return 0;
  }
  ZNQGraphics::GraphicsDriverInfo info;
  if (PostTestingUtils::LoadDriverInfo(tree, info)) CheckRoundTrip(info);
  if (const auto driver = tree.get_child_optional(L"driver")) {
    ZNQGraphics::GraphicsDriverInfo nested;
    if (PostTestingUtils::LoadDriverInfo(*driver, nested)) CheckRoundTrip(nested);
  }
  return 0;
}
