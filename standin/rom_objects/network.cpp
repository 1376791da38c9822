/*
 * Holds a thermal network in memory as nodes, the links between them and the editable parameters
 * of both. The assembly owns the nodes and hands out their keys. It also keeps a table from key
 * number to node and a count of the holders of each name, so look-ups need no walk over the nodes.
 * A link is stored in the node it was added to, under the other node's key, while the node it
 * names only counts it in linkedBy_. Nodes reach the assembly through the raw pointer owner_, so
 * adding, renaming, linking and removing must keep the counts, the key table and owner_ in step.
 */
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string_view>

#include "platform/expr/expression.h"
#include "standin/rom_objects/rom_objects.h"

namespace standin_rom {

// The request must hold exactly the address of a shared pointer to this interface, since any_cast
// matches the type without conversion; any other type or a null address gives not_supported. The
// object must already be owned by a shared pointer, or shared_from_this fails.
long ExcelParam::QueryInterface(boost::any& request) {
  auto** slot = boost::any_cast<boost::shared_ptr<IZNQUIExcelParam>*>(&request);
  if (!slot || !*slot) return znq_result::not_supported;
  **slot = shared_from_this();
  return znq_result::ok;
}

// A refused value leaves the old one in place. The finite test comes first because NaN < 0 is
// false and would slip past the sign test.
bool ExcelParam::SetValue(double value) {
  if (!std::isfinite(value) || (nonNegative_ && value < 0)) return false;
  value_ = value;
  return true;
}

// Text and value change only after every check has passed, so a refused formula leaves both as
// they were. A null or empty text drops the formula but keeps the last value.
bool ExcelParam::SetDependencyFormula(const wchar_t* formula) {
  const std::wstring text = formula ? formula : L"";
  if (text.empty()) {
    formula_.clear();
    return true;
  }
  // The stand-in keeps no goal list of its own: any braced name is taken for a goal.
  std::vector<std::wstring> goals;
  for (std::size_t open = text.find(L'{'); open != std::wstring::npos; open = text.find(L'{', open + 1)) {
    // For "2*{A}+{B}" the first pass has open = 2 and close = 4, which takes one character, "A";
    // the next finds "B". A brace that is never closed ends the collection, and the text still
    // goes to ReadDependencyFormula to be judged.
    const std::size_t close = text.find(L'}', open);
    if (close == std::wstring::npos) break;
    goals.push_back(text.substr(open + 1, close - open - 1));
  }
  std::optional<double> value;
  std::wstring error;
  if (!ReadDependencyFormula(text, goals, value, error)) return false;
  if (value && !(std::isfinite(*value) && (!nonNegative_ || *value >= 0))) return false;
  formula_ = text;
  // A formula can be accepted without yielding a number; the parameter then keeps its previous
  // value beside the new formula.
  if (value) value_ = *value;
  return true;
}

NetworkLink::NetworkLink() : resistance(boost::make_shared<ExcelParam>(units::kThermalResistance, 0.0, true)) {}

long NetworkLink::QueryInterface(boost::any& request) {
  auto** slot = boost::any_cast<boost::shared_ptr<IZNQNetworkAssemblyLink>*>(&request);
  if (!slot || !*slot) return znq_result::not_supported;
  **slot = shared_from_this();
  return znq_result::ok;
}

boost::shared_ptr<IZNQUIExcelParam> NetworkLink::GetParam(QJParameterType kind) {
  return kind == rom_kinds::kLinkResistance ? resistance : boost::shared_ptr<IZNQUIExcelParam>();
}

NetworkNode::NetworkNode(std::wstring key, std::wstring name)
    : capacitance(boost::make_shared<ExcelParam>(units::kHeatCapacity, 0.0, true)),
      power(boost::make_shared<ExcelParam>(units::kPower, 0.0, false)),
      ambientResistance(boost::make_shared<ExcelParam>(units::kThermalResistance, 0.0, true)),
      key_(std::move(key)),
      name_(std::move(name)) {}

long NetworkNode::QueryInterface(boost::any& request) {
  auto** slot = boost::any_cast<boost::shared_ptr<IZNQNetworkAssemblyNode>*>(&request);
  if (!slot || !*slot) return znq_result::not_supported;
  **slot = shared_from_this();
  return znq_result::ok;
}

// Returns the node's own parameter object, not a copy, so a change made through it changes the
// node. An unknown kind gives an empty pointer.
boost::shared_ptr<IZNQUIExcelParam> NetworkNode::GetParam(QJParameterType kind) {
  switch (kind) {
    case rom_kinds::kNodeCapacitance: return capacitance;
    case rom_kinds::kNodePower: return power;
    case rom_kinds::kNodeAmbientResistance: return ambientResistance;
    default: return {};
  }
}

// The arrays are rebuilt element by element here and in GetFaces, so the node and its caller do
// not work on one common array.
void NetworkNode::SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) {
  faceNames_ = znq_shared_array<CZNQString>(names.begin(), names.end());
  faceIds_ = znq_shared_array<CZNQString>(ids.begin(), ids.end());
}

void NetworkNode::GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) {
  names = znq_shared_array<CZNQString>(faceNames_.begin(), faceNames_.end());
  ids = znq_shared_array<CZNQString>(faceIds_.begin(), faceIds_.end());
}

// A null, empty or own key is refused. Adding a link twice returns the existing one, which keeps
// linkedBy_ at one per link. The link goes in one direction only: the other node gets a count, not
// an entry of its own.
boost::shared_ptr<IZNQNetworkAssemblyLink> NetworkNode::AddLink(const wchar_t* otherKey) {
  if (!otherKey || !*otherKey || key_ == otherKey) return {};
  auto it = links_.find(std::wstring_view(otherKey));
  if (it == links_.end()) {
    it = links_.emplace(otherKey, boost::make_shared<NetworkLink>()).first;
    // A node without an owner, or a key that names no present node, still gets its link, but
    // nothing is counted.
    if (NetworkNode* named = owner_ ? owner_->NodeOfKey(otherKey) : nullptr) ++named->linkedBy_;
  }
  return it->second;
}

boost::shared_ptr<IZNQNetworkAssemblyLink> NetworkNode::GetLink(const wchar_t* otherKey) {
  const auto it = links_.find(std::wstring_view(otherKey ? otherKey : L""));
  return it == links_.end() ? boost::shared_ptr<IZNQNetworkAssemblyLink>() : it->second;
}

znq_shared_array<CZNQString> NetworkNode::GetLinkKeys() {
  znq_shared_array<CZNQString> keys;
  for (const auto& [key, link] : links_) keys.push_back(CZNQString(key));
  return keys;
}

void NetworkNode::RemoveLink(const wchar_t* otherKey) {
  const auto it = links_.find(std::wstring_view(otherKey ? otherKey : L""));
  if (it == links_.end()) return;
  // The count goes down before the erase because the key is read from the entry about to be
  // destroyed.
  if (NetworkNode* named = owner_ ? owner_->NodeOfKey(it->first.c_str()) : nullptr) --named->linkedBy_;
  links_.erase(it);
}

void NetworkNode::SetName(const wchar_t* name) {
  std::wstring next = name ? name : L"";
  // The owner is told first, while name_ still holds the old name whose count must drop. Nothing
  // here refuses a name in use; CheckNodeName is the test for that.
  if (owner_) owner_->Rename(name_, next);
  name_ = std::move(next);
}

NetworkAssembly::~NetworkAssembly() {
  // Nodes the panels still hold outlive the network: they must not tell it of renames.
  for (auto& node : nodes_) node->owner_ = nullptr;
}

// Turns a key into its node without a search: "K12" reads n = 1, then 12, and looks up byKey_[12].
// Gives null for malformed text, a number beyond the table or a removed node.
NetworkNode* NetworkAssembly::NodeOfKey(const wchar_t* key) const {
  // Keys are "K" and the node's number, counted from 1 without leading zeros.
  if (!key || key[0] != L'K' || key[1] < L'1' || key[1] > L'9') return nullptr;
  std::size_t n = 0;
  for (const wchar_t* c = key + 1; *c; ++c) {
    // Stopping once n exceeds the table size keeps a long run of digits from overflowing; further
    // digits could only make the number larger.
    if (*c < L'0' || *c > L'9' || n > byKey_.size()) return nullptr;
    n = n * 10 + static_cast<std::size_t>(*c - L'0');
  }
  return n < byKey_.size() ? byKey_[n] : nullptr;
}

void NetworkAssembly::Rename(const std::wstring& from, const std::wstring& to) {
  if (from == to) return;
  const auto it = nameCounts_.find(from);
  // Names are counted rather than kept as a set, because SetName can give two nodes the same one.
  // An entry goes when its last holder does, so a name found in the map is in use.
  if (it != nameCounts_.end() && --it->second <= 0) nameCounts_.erase(it);
  ++nameCounts_[to];
}

long NetworkAssembly::QueryInterface(boost::any& request) {
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQNetworkAssembly>*>(&request); slot && *slot) {
    **slot = shared_from_this();
    return znq_result::ok;
  }
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQHostFeatureBase>*>(&request); slot && *slot) {
    **slot = shared_from_this();
    return znq_result::ok;
  }
  return znq_result::not_supported;
}

int NetworkAssembly::CommitEdit(bool& close) {
  ++commits;
  close = true;
  return 0;
}

void NetworkAssembly::SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) {
  partNames_ = znq_shared_array<CZNQString>(names.begin(), names.end());
  partIds_ = znq_shared_array<CZNQString>(ids.begin(), ids.end());
}

void NetworkAssembly::GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) {
  names = znq_shared_array<CZNQString>(partNames_.begin(), partNames_.end());
  ids = znq_shared_array<CZNQString>(partIds_.begin(), partIds_.end());
}

CZNQString NetworkAssembly::GenerateNodeName() {
  // Starts after the node count and steps past taken names: with "Node 1" and "Node 3" present it
  // tries "Node 3", then returns "Node 4". The name is not reserved until AddNode takes it.
  for (std::size_t n = nodes_.size() + 1;; ++n) {
    const std::wstring name = L"Node " + std::to_wstring(n);
    if (CheckNodeName(name.c_str(), -1) == 0) return name;
  }
}

boost::shared_ptr<IZNQNetworkAssemblyNode> NetworkAssembly::AddNode(const wchar_t* name) {
  if (!name || !NameTextOk(name)) return {};
  // One look-up both refuses a name in use and counts the new one.
  const auto [count, fresh] = nameCounts_.try_emplace(name, 0);
  if (count->second > 0) return {};
  ++count->second;
  // Numbers only go up, so a removed node's key is not given to a later one. Key and index
  // therefore part ways: once K1 is removed, K2 sits at index 0.
  const unsigned number = nextKey_++;
  auto node = boost::make_shared<NetworkNode>(L"K" + std::to_wstring(number), count->first);
  // The number is used directly as the index, so node K1 needs a table of two entries, with entry
  // 0 left null.
  if (byKey_.size() <= number) byKey_.resize(number + 1, nullptr);
  byKey_[number] = node.get();
  node->keyNumber_ = number;
  nodes_.push_back(node);
  node->owner_ = this;
  return node;
}

boost::shared_ptr<IZNQNetworkAssemblyNode> NetworkAssembly::GetNode(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return {};
  return nodes_[static_cast<std::size_t>(index)];
}

void NetworkAssembly::RemoveNode(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return;
  // This shared pointer keeps the node alive after it leaves nodes_, since its linkedBy_ is still
  // needed below.
  const auto removed = nodes_[static_cast<std::size_t>(index)];
  const std::wstring key = removed->GetKey().str();
  // The links it holds stop counting for the nodes they name.
  for (const auto& [other, link] : removed->Links())
    if (NetworkNode* named = NodeOfKey(other.c_str())) --named->linkedBy_;
  byKey_[removed->keyNumber_] = nullptr;
  // A panel may still hold the node; without an owner, its later renames and link changes no
  // longer touch this network's counts.
  removed->owner_ = nullptr;
  if (const auto it = nameCounts_.find(removed->Name()); it != nameCounts_.end() && --it->second <= 0)
    nameCounts_.erase(it);
  nodes_.erase(nodes_.begin() + index);
  // Only as many nodes are looked at as it takes to find the links that name the removed one:
  // emptying a network from its end asks nothing of the nodes that stay.
  for (auto it = nodes_.begin(); it != nodes_.end() && removed->linkedBy_ > 0; ++it) {
    auto& links = (*it)->links_;
    if (const auto link = links.find(key); link != links.end()) {
      links.erase(link);
      --removed->linkedBy_;
    }
  }
  removed->linkedBy_ = 0;
  results.erase(key);
  // Keeps the index within the list: with three nodes and index 2, removing one leaves two and
  // moves it to 1. An emptied network gives 0.
  if (resultNode_ >= static_cast<int>(nodes_.size())) resultNode_ = std::max(0, static_cast<int>(nodes_.size()) - 1);
}

znq_shared_array<boost::shared_ptr<IZNQNetworkAssemblyNode>> NetworkAssembly::GetNodes() {
  return znq_shared_array<boost::shared_ptr<IZNQNetworkAssemblyNode>>(nodes_.begin(), nodes_.end());
}

bool NetworkAssembly::NameTextOk(std::wstring_view text) {
  // An empty text counts as blank too, because all_of is true for an empty range.
  const bool blank = std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); });
  const bool control = std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
  return !blank && !control;
}

// Returns 0 for a usable name, 1 for a missing or unfit text and 2 for one in use. Pass -1 as
// exceptIndex when no node is being renamed.
int NetworkAssembly::CheckNodeName(const wchar_t* name, int exceptIndex) {
  if (!name) return 1;
  const std::wstring text(name);
  if (!NameTextOk(text)) return 1;
  const auto it = nameCounts_.find(text);
  if (it == nameCounts_.end()) return 0;
  // The node being renamed may keep its own name.
  const bool selfHolds = exceptIndex >= 0 && static_cast<std::size_t>(exceptIndex) < nodes_.size() &&
                         nodes_[static_cast<std::size_t>(exceptIndex)]->Name() == text;
  // A name held once, by the node being renamed, gives 1 - 1 = 0 and passes; if a second node
  // holds it as well, 2 - 1 = 1 and the answer is 2.
  return it->second - (selfHolds ? 1 : 0) > 0 ? 2 : 0;
}

// Reports the first problem found: 1 for no nodes, 2 when every node's goal is 2 (none), 4 for a
// negative capacitance. Only code 4 fills the strings, with the node, the quantity and the reason.
int NetworkAssembly::Validate(CZNQString& s0, CZNQString& s1, CZNQString& s2, CZNQString&) {
  if (nodes_.empty()) return 1;
  if (std::none_of(nodes_.begin(), nodes_.end(), [](const auto& n) { return n->GetGoal() != 2; })) return 2;
  for (const auto& node : nodes_) {
    double c = 0;
    node->capacitance->GetValue(c);
    if (c < 0) {
      s0 = node->GetName();
      s1 = CZNQString(L"the capacitance");
      s2 = CZNQString(L"it is negative");
      return 4;
    }
  }
  return 0;
}

bool NetworkAssembly::GetNodeResult(const boost::shared_ptr<IZNQGUIProject>&, int index, int quantity,
                                    double& value, int& unitKind) {
  if (quantity != rom_kinds::kResultQuantity || index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
    return false;
  // Results are stored by node key, not by index, so they stay with their node when others are
  // removed or it is renamed. On false, value and unitKind are left untouched.
  const auto it = results.find(nodes_[static_cast<std::size_t>(index)]->GetKey().str());
  if (it == results.end()) return false;
  value = it->second;
  unitKind = units::kTemperature;
  return true;
}

void NetworkAssembly::ExportToExcel(const boost::shared_ptr<IZNQGUIProject>&, int) { ++excelExports; }

CZNQString NetworkAssembly::GetGoalName(int goal) {
  switch (goal) {
    case 0: return CZNQString(L"Maximum");
    case 1: return CZNQString(L"Mean");
    case 2: return CZNQString(L"None");
    default: return {};
  }
}

// Compares with the texts of GetGoalName, so the two stay inverse as long as the loop covers each
// named goal. The match is exact, and null or unknown text gives 2, none.
int NetworkAssembly::GetGoalByName(const wchar_t* text) {
  for (int goal = 0; goal < 3; ++goal)
    if (text && GetGoalName(goal).str() == text) return goal;
  return 2;
}

}  // namespace standin_rom
