#include "panels/rom/ctm_import.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
  // The names as the network gets them, converted once, in the file's order. Room is made for
  // one more than the limit at most: the check stops there, and the names never move, so the
  // set can look at them in place.
  std::size_t count = 0;
  for (const auto& child : model.children("nodes"))
    for (auto node = child.child("node"); node && count <= kMaxCtmNodes; node = node.next_sibling("node")) ++count;
  std::vector<std::wstring> names;
  names.reserve(count);
  std::unordered_set<std::wstring_view> seen;
  seen.reserve(count);
  for (const auto& child : model.children("nodes")) {
    for (const auto& node : child.children("node")) {
      const std::wstring& name = names.emplace_back(Attribute(node, "name"));
      if (!seen.insert(name).second) {
        result.message = RomText(5733) + L" \"" + name + L"\"";
        return result;
      }
      if (root.object->CheckNodeName(name.c_str(), -1) != 0) {
        result.message = RomText(5736) + L" \"" + name + L"\"";
        return result;
      }
      if (seen.size() > kMaxCtmNodes) {
        result.message = RomText(5732) + L" (" + std::to_wstring(kMaxCtmNodes) + L").";
        return result;
      }
    }
  }
  // The model's nodes by their names as the file spells them (the parsed text lives as long as
  // the document), each with the node made for it and its key: links and capacitances find
  // their nodes without a text converted or a node looked up through the network.
  struct Added {
    boost::shared_ptr<IZNQNetworkAssemblyNode> node;
    CZNQString key;
    int index = 0;
  };
  std::unordered_map<std::string_view, Added> added;
  added.reserve(seen.size());
  // New nodes go to the end: the first takes the index after the nodes there are.
  const int firstIndex = static_cast<int>(root.object->GetNodes().size());
  // Each value set is one change of the network: the signal is raised after it, as a setter
  // bound through the editor raises it.
  const auto setValue = [&root](const boost::shared_ptr<IZNQUIExcelParam>& param, double value) {
    const bool taken = param->SetValue(value);
    root.changed->signal();
    return taken;
  };
  std::size_t next = 0;
  for (const auto& child : model.children()) {
    const std::string_view tag = child.name();
    if (tag == "nodes") {
      for (const auto& node : child.children("node")) {
        const char* utf8 = node.attribute("name").value();
        const std::wstring& name = names[next++];
        // Adding a node is no change of its own: the values set below raise the signal.
        auto made = root.object->AddNode(name.c_str());
        if (!made) {
          result.message = RomText(5736) + L" \"" + name + L"\"";
          return result;
        }
        added[utf8] = Added{made, made->GetKey(), firstIndex + result.nodes};
        ++result.nodes;
      }
    } else if (tag == "resistances" && !added.empty()) {
      for (const auto& entry : child.children("resistance")) {
        const double value = ValueOf(entry);
        if (value == -1.0) continue;
        const auto a = added.find(entry.attribute("fromNode").value());
        const auto b = added.find(entry.attribute("toNode").value());
        if (a == added.end() || b == added.end() || a->second.index == b->second.index) continue;
        // The link belongs to the node with the greater index and names the other by its key.
        const Added& owner = b->second.index < a->second.index ? a->second : b->second;
        const Added& other = b->second.index < a->second.index ? b->second : a->second;
        const bool existed = static_cast<bool>(owner.node->GetLink(other.key.c_str()));
        const auto link = owner.node->AddLink(other.key.c_str());
        if (!link) continue;
        if (const auto param = link->GetParam(rom_kinds::kLinkResistance);
            param && (!(value > 0) || !setValue(param, value))) {
          // A link kept without its value, or with none, would be a 0 K/W short between the nodes.
          if (!existed) owner.node->RemoveLink(other.key.c_str());
          result.skipped.push_back(RomTextWith(5737, Attribute(entry, "fromNode"), Attribute(entry, "toNode"),
                                               Attribute(entry, "value")));
          continue;
        }
        ++result.resistances;
      }
    } else if (tag == "capacitances" && !added.empty()) {
      for (const auto& entry : child.children("capacitance")) {
        const double value = ValueOf(entry);
        const auto found = added.find(entry.attribute("fromNode").value());
        if (value == -1.0 || found == added.end()) continue;
        if (const auto param = found->second.node->GetParam(rom_kinds::kNodeCapacitance); param && !setValue(param, value)) {
          result.skipped.push_back(RomTextWith(5738, Attribute(entry, "fromNode"), Attribute(entry, "value")));
          continue;
        }
        ++result.capacitances;
      }
    }
  }
  result.ok = true;
  return result;
}

}  // namespace rom_panels
