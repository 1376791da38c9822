// The nesting bound read before an XML text reaches the property tree's reader.
#include "platform/base/bounded_xml.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

namespace {

// Wraps the inner text in that many nested elements; zero levels give the inner text alone.
std::string Nested(std::size_t levels, const std::string& inner = "") {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "<a>";
  text += inner;
  for (std::size_t i = 0; i < levels; ++i) text += "</a>";
  return text;
}

// Each row pairs a text with a limit and the expected answer. In the attribute row the quoted
// values add nothing, which leaves r and the s inside it: two levels, just within the limit of 2.
TEST(BoundedXml, DepthCountsElementsOnly) {
  const struct {
    std::string text;
    std::size_t limit;
    bool within;
  } table[] = {
      {Nested(3), 3, true},
      {Nested(4), 3, false},
      {"<r>" + std::string(10000, ' ') + "<e/><e/><e/></r>", 1, true},  // empty elements close at once
      {"<r a=\"<b><c><d>\" b='/>'><s/></r>", 2, true},                   // quoted values hold no tags
      {"<r><!-- <a><a><a> --><?pi <a><a>?><![CDATA[<a><a><a>]]></r>", 1, true},
      {"<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r/>", 1, true},
      {"<a><a><a", 2, false},  // cut short: still counted
      {Nested(300), 256, false},
      {Nested(256), 256, true},
  };
  for (const auto& row : table) {
    EXPECT_EQ(platform::XmlDepthWithin(std::string_view(row.text), row.limit), row.within) << row.text.substr(0, 80);
  }
  // The wide overload must count alike: three levels against a limit of 2.
  EXPECT_FALSE(platform::XmlDepthWithin(std::wstring_view(L"<a><a><a></a></a></a>"), 2));
}

TEST(BoundedXml, ADeepTextIsRefusedAsTheReadersOwnError) {
  // 257 is the first depth past the bound of 256; 50000 lies far beyond it and must end in the
  // same exception.
  for (const std::size_t levels : {std::size_t{50000}, std::size_t{257}}) {
    std::istringstream in(Nested(levels));
    boost::property_tree::ptree tree;
    EXPECT_THROW(platform::ReadXmlBounded(in, tree), boost::property_tree::xml_parser_error) << levels;
  }
  // Exactly at the bound the text must still be read, with its innermost value intact.
  std::istringstream in(Nested(256, "x"));
  boost::property_tree::ptree tree;
  platform::ReadXmlBounded(in, tree);
  // The path starts with one name and the loop adds 255, so it has 256 names, one for each level.
  std::string path = "a";
  for (int i = 1; i < 256; ++i) path += ".a";
  EXPECT_EQ(tree.get<std::string>(path), "x");
  std::wistringstream win(L"<r k=\"v\"/>");
  boost::property_tree::wptree wtree;
  platform::ReadXmlBounded(win, wtree);
  EXPECT_EQ(wtree.get<std::wstring>(L"r.<xmlattr>.k"), L"v");
}

}  // namespace
