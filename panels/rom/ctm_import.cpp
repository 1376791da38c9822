#include "panels/rom/ctm_import.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <map>
#include <set>

#include <pugixml.hpp>

#include "panels/rom/rom_strings.h"
#include "platform/base/text.h"

namespace rom_panels {

namespace {

// A value attribute as a number (white space around it allowed); a missing or unreadable value
// gives -1, which counts as missing.
double ValueOf(const pugi::xml_node& entry) {
  const std::string_view text = entry.attribute("value").value();
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  if (begin < end && text[begin] == '+') ++begin;
  double value = 0;
  // The number in the C form whatever the process's locale says.
  const auto [at, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  return error == std::errc() && at == text.data() + end && begin < end ? value : -1.0;
}

std::wstring Attribute(const pugi::xml_node& entry, const char* name) {
  return platform::FromUtf8(entry.attribute(name).value());
}

}  // namespace

CtmImportResult ImportCompactThermalModel(const UIObjEditor<IZNQNetworkAssembly>& root, const std::string& xml) {
  CtmImportResult result;
  if (!root.object) {
    result.message = L"no network";
    return result;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed || !doc.document_element()) {
    const auto at = std::min<std::size_t>(parsed ? xml.size() : static_cast<std::size_t>(parsed.offset), xml.size());
    const long line = 1 + static_cast<long>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    result.message = RomText(5731) + L" (" + platform::FromUtf8(parsed ? "no element" : parsed.description()) +
                     L", line " + std::to_wstring(line) + L")";
    return result;
  }
  const pugi::xml_node model = doc.child("Q5LarCTM").child("model");
  if (!model) {
    result.message = RomText(5735);
    return result;
  }
  // Check every node before anything changes: a repeated name, a name the network refuses or
  // too many nodes would otherwise leave half a model behind.
  std::vector<std::wstring> names;
  std::set<std::wstring> seen;
  for (const auto& child : model.children("nodes")) {
    for (const auto& node : child.children("node")) {
      const std::wstring name = Attribute(node, "name");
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
  for (const auto& child : model.children()) {
    const std::string tag = child.name();
    if (tag == "nodes") {
      for (const auto& node : child.children("node")) {
        const std::wstring name = Attribute(node, "name");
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
    } else if (tag == "resistances" && haveNodes) {
      for (const auto& entry : child.children("resistance")) {
        const std::wstring from = Attribute(entry, "fromNode");
        const std::wstring to = Attribute(entry, "toNode");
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
    } else if (tag == "capacitances" && haveNodes) {
      for (const auto& entry : child.children("capacitance")) {
        const std::wstring name = Attribute(entry, "fromNode");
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
