// Arbitrary bytes as the component description the host hands the explorer: the XML text read
// into a tree and the component tree read from it, numbered and written back; refused or read,
// never a crash, and every row numbered in order under a parent that comes before it.
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/property_tree/xml_parser.hpp>

#include "panels/explorer/component_tree.h"
#include "platform/base/bounded_xml.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!platform::IsValidUtf8(bytes)) return 0;
  std::wistringstream in(platform::FromUtf8(bytes));
  wptree content;
  try {
    platform::ReadXmlBounded(in, content);
  } catch (const boost::property_tree::xml_parser_error&) {
    return 0;
  }
  if (content.empty()) return 0;
  ComponentTree tree(znq_shared_array<qjMeshType_e>{MeshBcf, MeshStructural});
  // Icons are not what is read here: every picture name loads.
  tree.SetIconLoader([](const std::wstring&, IconBitmap&, IconBitmap&) { return true; });
  int steps = 0;
  if (!tree.Read(content.front().second, [&] { return ++steps < 100000; })) return 0;
  tree.NumberRows(1);
  wptree out;
  for (int p = 0; p < tree.RowCount(); ++p) {
    Component* c = tree.GetRow(p);
    if (c->row != p + 1) std::abort();
    if (c->parentRow >= c->row) std::abort();
    if (c->parentRow > 0 && !tree.IsAncestor(*c, *tree.GetRow(c->parentRow - 1))) std::abort();
    c->Write(out, tree.MeshKinds());
  }
  if (tree.RowCount() > 0 && tree.FindRowByName(tree.GetRow(0)->name) != 1) std::abort();
  return 0;
}
