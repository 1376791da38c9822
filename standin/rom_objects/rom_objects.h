// The stand-in core's reduced-order-model objects: the thermal network the network assembly
// panel edits (nodes, links, parameters), its generation into a reduced-order model by the
// wrapper library and its steady solve, the parametric ROM, the ROM export manager, and the GUI
// project's units, ids, naming and view selection that the panels use.
#pragma once

#include <map>
#include <optional>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/host_services.h"
#include "platform/host/rom_interfaces.h"
#include "platform/host/rom_view_services.h"
#include "standin/dependency_editor/dependency_editor.h"

namespace standin_rom {

/// A constant parameter: the value in base units; negative values are refused when the
/// parameter is a resistance or a capacitance.
class ExcelParam : public IZNQUIExcelParam, public boost::enable_shared_from_this<ExcelParam> {
 public:
  ExcelParam(int unitKind, double value, bool nonNegative) : unitKind_(unitKind), value_(value), nonNegative_(nonNegative) {}
  long QueryInterface(boost::any& request) override;
  void GetValue(double& value) override { value = value_; }
  int GetUnitKind() override { return unitKind_; }
  bool SetValue(double value) override;
  bool HasDependency() override { return dependency_ || !formula_.empty(); }
  void SetDependency(bool on) { dependency_ = on; }
  CZNQString GetDependencyFormula() override { return CZNQString(formula_); }
  /// A formula of numbers and the goals' names in braces; one without goals gives the value at
  /// once, one with goals keeps the value until the goals are known.
  bool SetDependencyFormula(const wchar_t* formula) override;
  double Value() const { return value_; }

 private:
  int unitKind_;
  double value_;
  bool nonNegative_;
  bool dependency_ = false;
  std::wstring formula_;
};

using standin::ReadDependencyFormula;

/// Unit kinds of the stand-in's converter.
namespace units {
inline constexpr int kThermalResistance = 1;  // K/W
inline constexpr int kHeatCapacity = 2;       // J/K
inline constexpr int kPower = 3;              // W
inline constexpr int kTemperature = 4;        // K, shown in degrees Celsius
}  // namespace units

class NetworkLink : public IZNQNetworkAssemblyLink, public boost::enable_shared_from_this<NetworkLink> {
 public:
  NetworkLink();
  long QueryInterface(boost::any& request) override;
  boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) override;
  boost::shared_ptr<ExcelParam> resistance;
};

class NetworkAssembly;

class NetworkNode : public IZNQNetworkAssemblyNode, public boost::enable_shared_from_this<NetworkNode> {
 public:
  NetworkNode(std::wstring key, std::wstring name);
  long QueryInterface(boost::any& request) override;
  CZNQString GetKey() override { return key_; }
  CZNQString GetName() override { return name_; }
  void SetName(const wchar_t* name) override;
  boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) override;
  void SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) override;
  void GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) override;
  AssemblyNodeGoal GetGoal() override { return goal_; }
  void SetGoal(AssemblyNodeGoal goal) override { goal_ = goal >= 0 && goal <= 2 ? goal : 2; }
  boost::shared_ptr<IZNQNetworkAssemblyLink> AddLink(const wchar_t* otherKey) override;
  boost::shared_ptr<IZNQNetworkAssemblyLink> GetLink(const wchar_t* otherKey) override;
  znq_shared_array<CZNQString> GetLinkKeys() override;
  void RemoveLink(const wchar_t* otherKey) override;

  // Looked up by the other node's key as it comes, without a string made for each look-up.
  using LinkMap = std::map<std::wstring, boost::shared_ptr<NetworkLink>, std::less<>>;
  const LinkMap& Links() const { return links_; }
  const std::wstring& Name() const { return name_; }
  boost::shared_ptr<ExcelParam> capacitance, power, ambientResistance;

 private:
  friend class NetworkAssembly;
  std::wstring key_, name_;
  znq_shared_array<CZNQString> faceNames_, faceIds_;
  AssemblyNodeGoal goal_ = 2;
  LinkMap links_;
  // The network that holds the node, told of renames so that its name index stays true.
  NetworkAssembly* owner_ = nullptr;
  // Links of the network's other nodes that name this one: removing it looks for no more.
  int linkedBy_ = 0;
  unsigned keyNumber_ = 0;  // the number in its key
};

/// The thermal network. Nodes keep their keys when others are removed; the indices of the
/// nodes after a removed one move up by one.
class NetworkAssembly : public IZNQNetworkAssembly, public boost::enable_shared_from_this<NetworkAssembly> {
 public:
  explicit NetworkAssembly(std::wstring name = L"Thermal network 1") : name_(std::move(name)) {}
  ~NetworkAssembly() override;
  NetworkAssembly(const NetworkAssembly&) = delete;
  NetworkAssembly& operator=(const NetworkAssembly&) = delete;
  long QueryInterface(boost::any& request) override;
  void GetName(CZNQString& name) override { name = name_; }
  void SetName(const wchar_t* name) override { name_ = name ? name : L""; }
  int CommitEdit(bool& close) override;
  void SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) override;
  void GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) override;
  CZNQString GenerateNodeName() override;
  boost::shared_ptr<IZNQNetworkAssemblyNode> AddNode(const wchar_t* name) override;
  boost::shared_ptr<IZNQNetworkAssemblyNode> GetNode(int index) override;
  void RemoveNode(int index) override;
  znq_shared_array<boost::shared_ptr<IZNQNetworkAssemblyNode>> GetNodes() override;
  int GetResultNodeIndex() override { return resultNode_; }
  void SetResultNodeIndex(int index) override { resultNode_ = index; }
  int CheckNodeName(const wchar_t* name, int exceptIndex) override;
  int Validate(CZNQString& s0, CZNQString& s1, CZNQString& s2, CZNQString& s3) override;
  bool GetNodeResult(const boost::shared_ptr<IZNQGUIProject>& project, int index, int quantity, double& value,
                     int& unitKind) override;
  void ExportToExcel(const boost::shared_ptr<IZNQGUIProject>& project, int flags) override;
  CZNQString GetGoalName(int goal) override;
  int GetGoalByName(const wchar_t* text) override;

  std::size_t Size() const { return nodes_.size(); }
  boost::shared_ptr<NetworkNode> Node(std::size_t i) const { return nodes_[i]; }
  /// The steady temperatures of the last solve, by node key (K).
  std::map<std::wstring, double> results;
  int commits = 0;
  int excelExports = 0;

 private:
  friend class NetworkNode;
  void Rename(const std::wstring& from, const std::wstring& to);
  // The node of a key while it is in the network, else null.
  NetworkNode* NodeOfKey(const wchar_t* key) const;
  // Not blank and without control characters.
  static bool NameTextOk(std::wstring_view text);
  std::wstring name_;
  std::vector<boost::shared_ptr<NetworkNode>> nodes_;
  // How many nodes carry each name: a name check costs one look-up, not a pass over the nodes,
  // so importing a large model is not quadratic.
  std::unordered_map<std::wstring, int> nameCounts_;
  // The nodes in the network by the number in their keys: a link names its node by key, and
  // each node counts the links that name it.
  std::vector<NetworkNode*> byKey_;
  znq_shared_array<CZNQString> partNames_, partIds_;
  int resultNode_ = 0;
  unsigned nextKey_ = 1;
};

/// Generates the network into a reduced-order model with the wrapper library, saves it in
/// folder/"model", solves it stationary at the ambient temperature (K) and stores each node's
/// temperature in the network's results. Nodes are cells (capacity: their capacitance), links
/// join cells, a node's ambient resistance joins it to the one ambient surface, and a node's
/// power is a source on it. False with the reason in error.
bool GenerateAndSolve(NetworkAssembly& network, const std::wstring& folder, double ambient, std::string& error);
/// The first half of GenerateAndSolve: the model in folder/"model" and its solver input in
/// folder/"input.json", for a solve in another process.
bool WriteNetworkModel(NetworkAssembly& network, const std::wstring& folder, double ambient, std::string& error);
/// The last half: each node's temperature from folder/"out" into the network's results.
bool ReadNetworkResults(NetworkAssembly& network, const std::wstring& folder, std::string& error);

}  // namespace standin_rom
