/*
 * Turns property trees into XML text with a notice comment in front. PointTree and AppendChild
 * serve to build the document element; WriteXmlDocument moves that element under a fresh root,
 * strips control characters from it in place and writes the result to the stream.
 */
#include "panels/network1d/xml_writing.h"

#include <cstdio>

#include <boost/property_tree/xml_parser.hpp>

#include "panels/network1d/connectivity.h"

namespace cad_abstraction::yk {
namespace {

namespace pt = boost::property_tree;

void Clean(pt::ptree& tree) {
  tree.data() = WithoutControlCharacters(tree.data());
  for (auto& [key, child] : tree) {
    // Attributes sit in the tree as child nodes, so the recursion reaches their values too; keys
    // are left as they are.
    if (key != "<xmlcomment>") Clean(child);
  }
}

}  // namespace

std::string WithoutControlCharacters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, compare
    // below 0x20 and be dropped.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

pt::ptree PointTree(const Point3& p) {
  // The text the tree's own translation gives a double (17 significant digits), made without a
  // string stream per number: the points are most of the numbers of the larger documents.
  auto text = [](double v) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  };
  pt::ptree tree;
  tree.push_back(pt::ptree::value_type("X", pt::ptree(text(p[0]))));
  tree.push_back(pt::ptree::value_type("Y", pt::ptree(text(p[1]))));
  tree.push_back(pt::ptree::value_type("Z", pt::ptree(text(p[2]))));
  return tree;
}

pt::ptree& AppendChild(pt::ptree& parent, const std::string& key, pt::ptree&& child) {
  pt::ptree& slot = parent.push_back(pt::ptree::value_type(key, pt::ptree()))->second;
  // The swap leaves `child` empty; the content is reached through the returned reference from here
  // on.
  slot.swap(child);
  return slot;
}

void WriteXmlDocument(std::ostream& out, const std::string& element_name, pt::ptree&& element) {
  pt::ptree root;
  root.add("<xmlcomment>", MakeNoticeText());
  pt::ptree& document = AppendChild(root, element_name, std::move(element));
  Clean(document);
  pt::write_xml(out, root, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
}

}  // namespace cad_abstraction::yk
