// The content-type list of a saved workbook, read and written again by the property-tree XML
// writer.
#include "office/content_types.h"

#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "office/package_manager.h"
#include "platform/base/bounded_xml.h"

namespace fs = std::filesystem;

namespace tabulon {

std::optional<std::string> RewriteContentTypesText(const std::string& list) {
  // The bytes are UTF-8 on both sides, which the narrow tree carries through unchanged.
  boost::property_tree::ptree tree;
  try {
    std::istringstream in(list);
    platform::ReadXmlBounded(in, tree);
  } catch (const boost::property_tree::ptree_error&) {
    return std::nullopt;
  }
  if (tree.empty()) return std::nullopt;
  try {
    std::ostringstream out;
    boost::property_tree::write_xml(out, tree,
                                    boost::property_tree::xml_writer_settings<std::string>(' ', 0, "utf-8"));
    if (!out) return std::nullopt;
    return out.str();
  } catch (const boost::property_tree::ptree_error&) {
    return std::nullopt;
  }
}

void RewriteContentTypes(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  CPackage package;
  std::wstring why;
  if (!package.Load(file, why)) return;
  const auto list = RewriteContentTypesText(package.ContentTypesXml());
  if (!list) return;
  package.Save(file, why, &*list);
}

}  // namespace tabulon
