#include "panels/rom/ctm_import.h"

#include <map>
#include <set>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "panels/rom/rom_strings.h"
#include "platform/base/text.h"

namespace rom_panels {

namespace {
namespace pt = boost::property_tree;

double ValueOf(const pt::wptree& entry) {
  // The tree's own number reading (surrounding white space allowed); a missing or unreadable
  // value gives -1, which counts as missing.
  return entry.get<double>(L"<xmlattr>.value", -1.0);
}
}  // namespace

CtmImportResult ImportCompactThermalModel(const UIObjEditor<IZNQNetworkAssembly>& root, const std::string& xml) {
  CtmImportResult result;
  if (!root.object) {
    result.message = L"no network";
    return result;
  }
  pt::wptree tree;
  try {
    std::wistringstream in(platform::FromUtf8(xml));
    pt::read_xml(in, tree);
  } catch (const pt::xml_parser_error& e) {
    result.message = RomText(5731) + L" (" + platform::FromUtf8(e.message()) + L", line " +
                     std::to_wstring(e.line()) + L")";
    return result;
  }
  const auto model = tree.get_child_optional(L"Q5LarCTM.model");
  if (!model) {
    result.message = RomText(5735);
    return result;
  }
  // Check every node before anything changes: a repeated name, a name the network refuses or
  // too many nodes would otherwise leave half a model behind.
  std::vector<std::wstring> names;
  std::set<std::wstring> seen;
  for (const auto& [tag, child] : *model) {
    if (tag != L"nodes") continue;
    for (const auto& [nodeTag, node] : child) {
      if (nodeTag != L"node") continue;
      const std::wstring name = node.get<std::wstring>(L"<xmlattr>.name", L"");
      if (!seen.insert(name).second) {
        result.message = RomText(5733) + L" \"" + name + L"\"";
        return result;
      }
      if (root.object->CheckNodeName(name.c_str(), -1) != 0) {
        result.message = RomText(5736) + L" \"" + name + L"\"";
        return result;
      }
      names.push_back(name);
      if (names.size() > kMaxCtmNodes) {
        result.message = RomText(5732) + L" (" + std::to_wstring(kMaxCtmNodes) + L").";
        return result;
      }
    }
  }
  std::map<std::wstring, int> indexOf;
  bool haveNodes = false;
  // New nodes go to the end: the first takes the index after the nodes there are.
  const int firstIndex = static_cast<int>(root.object->GetNodes().size());
  for (const auto& [tag, child] : *model) {
    if (tag == L"nodes") {
      for (const auto& [nodeTag, node] : child) {
        if (nodeTag != L"node") continue;
        const std::wstring name = node.get<std::wstring>(L"<xmlattr>.name", L"");
        const int index = firstIndex + result.nodes;
        // Adding a node is no change of its own: the values set below raise the signal.
        if (!root.object->AddNode(name.c_str())) {
          result.message = RomText(5736) + L" \"" + name + L"\"";
          return result;
        }
        indexOf[name] = index;
        haveNodes = true;
        ++result.nodes;
      }
    } else if (tag == L"resistances" && haveNodes) {
      for (const auto& [entryTag, entry] : child) {
        if (entryTag != L"resistance") continue;
        const std::wstring from = entry.get<std::wstring>(L"<xmlattr>.fromNode", L"");
        const std::wstring to = entry.get<std::wstring>(L"<xmlattr>.toNode", L"");
        const double value = ValueOf(entry);
        if (value == -1.0) continue;
        const auto a = indexOf.find(from), b = indexOf.find(to);
        if (a == indexOf.end() || b == indexOf.end() || a->second == b->second) continue;
        const auto fromNode = root.Get(&IZNQNetworkAssembly::GetNode, a->second);
        const auto toNode = root.Get(&IZNQNetworkAssembly::GetNode, b->second);
        if (!fromNode.object || !toNode.object) continue;
        // The link belongs to the node with the greater index and names the other by its key.
        const auto& owner = b->second < a->second ? fromNode : toNode;
        const auto& other = b->second < a->second ? toNode : fromNode;
        const auto link = owner.Get(&IZNQNetworkAssemblyNode::AddLink, other.object->GetKey().c_str());
        if (!link.object) continue;
        const auto param = link.Get(&IZNQNetworkAssemblyLink::GetParam, rom_kinds::kLinkResistance);
        if (param.object) param.Set(&IZNQUIExcelParam::SetValue)(value);
        ++result.resistances;
      }
    } else if (tag == L"capacitances" && haveNodes) {
      for (const auto& [entryTag, entry] : child) {
        if (entryTag != L"capacitance") continue;
        const std::wstring name = entry.get<std::wstring>(L"<xmlattr>.fromNode", L"");
        const double value = ValueOf(entry);
        const auto found = indexOf.find(name);
        if (value == -1.0 || found == indexOf.end()) continue;
        const auto node = root.Get(&IZNQNetworkAssembly::GetNode, found->second);
        if (!node.object) continue;
        const auto param = node.Get(&IZNQNetworkAssemblyNode::GetParam, rom_kinds::kNodeCapacitance);
        if (param.object) param.Set(&IZNQUIExcelParam::SetValue)(value);
        ++result.capacitances;
      }
    }
  }
  result.ok = true;
  return result;
}

}  // namespace rom_panels
