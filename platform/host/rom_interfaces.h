// The product core's reduced-order-model objects that the ROM export, PDoF-ROM and network
// assembly panels edit: the export manager with its calculation monitor, the parametric ROM
// with its nodes and goals, the thermal network with its nodes and links, and the parameters
// they share. Only the operations the panels call are declared; the stand-in core implements
// them (standin/rom_objects).
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQGUIProject;

/// Parameter kinds of the ROM objects (`QJParameterType`).
using QJParameterType = int;
namespace rom_kinds {
inline constexpr QJParameterType kLinkResistance = 1156;
inline constexpr QJParameterType kNodeCapacitance = 1157;
inline constexpr QJParameterType kNodePower = 504;
inline constexpr QJParameterType kNodeAmbientResistance = 1233;
inline constexpr QJParameterType kPDoFCapacitance = 1440;
inline constexpr QJParameterType kPDoFTemperature = 1439;
inline constexpr int kResultQuantity = 75;
}  // namespace rom_kinds

/// A parameter that is a constant or comes from a dependency of the host's dependency editor.
class IZNQUIExcelParam : public virtual IZNQUnknown {
 public:
  /// The value in base units.
  virtual void GetValue(double& value) = 0;
  /// The unit kind the GUI project's units converter formats and reads the value in.
  virtual int GetUnitKind() = 0;
  /// False when the value is refused (the parameter keeps its old one).
  virtual bool SetValue(double value) = 0;
  virtual bool HasDependency() = 0;
  /// The dependency's formula; empty without one.
  virtual CZNQString GetDependencyFormula() = 0;
  /// Makes the parameter follow a formula (empty: back to a constant); false, with nothing
  /// changed, for a formula the parameter cannot take.
  virtual bool SetDependencyFormula(const wchar_t* formula) = 0;
};

/// The product core's hand on a feature of the CAD host (a network, a PDoF-ROM).
class IZNQHostFeatureBase : public virtual IZNQUnknown {
 public:
  virtual void GetName(CZNQString& name) = 0;
  virtual void SetName(const wchar_t* name) = 0;
  /// Commits the edit to the host: 0 with close telling whether the panel should close.
  virtual int CommitEdit(bool& close) = 0;
};

// ---- Thermal network assembly ----

class IZNQNetworkAssemblyLink : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) = 0;
};

class IZNQNetworkAssemblyNode : public virtual IZNQUnknown {
 public:
  /// 0 maximum, 1 mean, 2 none.
  using AssemblyNodeGoal = int;
  /// The string by which links name this node; it stays with the node when others go.
  virtual CZNQString GetKey() = 0;
  virtual CZNQString GetName() = 0;
  virtual void SetName(const wchar_t* name) = 0;
  virtual boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) = 0;
  virtual void SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) = 0;
  virtual void GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) = 0;
  virtual AssemblyNodeGoal GetGoal() = 0;
  virtual void SetGoal(AssemblyNodeGoal goal) = 0;
  /// Creates the link to the node of that key, or returns the one there is.
  virtual boost::shared_ptr<IZNQNetworkAssemblyLink> AddLink(const wchar_t* otherKey) = 0;
  virtual boost::shared_ptr<IZNQNetworkAssemblyLink> GetLink(const wchar_t* otherKey) = 0;
  virtual void RemoveLink(const wchar_t* otherKey) = 0;
  /// The keys of the nodes this node has links to, so that a view of a large network reads
  /// the links there are rather than asking about every pair.
  virtual znq_shared_array<CZNQString> GetLinkKeys() = 0;
};

class IZNQNetworkAssembly : public virtual IZNQHostFeatureBase {
 public:
  virtual void SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) = 0;
  virtual void GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) = 0;
  virtual CZNQString GenerateNodeName() = 0;
  /// Appends a node; empty when the name is refused.
  virtual boost::shared_ptr<IZNQNetworkAssemblyNode> AddNode(const wchar_t* name) = 0;
  virtual boost::shared_ptr<IZNQNetworkAssemblyNode> GetNode(int index) = 0;
  /// Removes the node of that index; the nodes after it move up by one, and links naming the
  /// removed node go with it.
  virtual void RemoveNode(int index) = 0;
  virtual znq_shared_array<boost::shared_ptr<IZNQNetworkAssemblyNode>> GetNodes() = 0;
  virtual int GetResultNodeIndex() = 0;
  virtual void SetResultNodeIndex(int index) = 0;
  /// 0 acceptable, 1 not acceptable, 2 another node (not the one at exceptIndex) has it.
  virtual int CheckNodeName(const wchar_t* name, int exceptIndex) = 0;
  /// 0 valid, 1 to 4 an error with its details in the texts.
  virtual int Validate(CZNQString& s0, CZNQString& s1, CZNQString& s2, CZNQString& s3) = 0;
  /// True with the node's result of that quantity and its unit kind.
  virtual bool GetNodeResult(const boost::shared_ptr<IZNQGUIProject>& project, int index, int quantity,
                             double& value, int& unitKind) = 0;
  virtual void ExportToExcel(const boost::shared_ptr<IZNQGUIProject>& project, int flags) = 0;
  virtual CZNQString GetGoalName(int goal) = 0;
  /// The goal of a display text; 2 (none) for a text that names no goal.
  virtual int GetGoalByName(const wchar_t* text) = 0;
};

// ---- Parametric ROM (PDoF-ROM) ----

using QjGoalTypes = int;

class IZNQPDoFGoal : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;
  virtual int GetKind() = 0;
  virtual void SetKind(int kind) = 0;
};

class IZNQPDoFROMNode : public virtual IZNQUnknown {
 public:
  using AssemblyNodeGoal = int;
  virtual CZNQString GetName() = 0;
  virtual void SetName(const wchar_t* name) = 0;
  virtual bool IsFaceNode() = 0;
  virtual boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) = 0;
  virtual void SetParamText(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& text,
                            QJParameterType kind) = 0;
  virtual CZNQString GetParamText(const boost::shared_ptr<IZNQGUIProject>& project, QJParameterType kind) = 0;
  virtual void SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) = 0;
  virtual void GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) = 0;
  virtual AssemblyNodeGoal GetGoalKind(QjGoalTypes type) = 0;
  virtual void SetGoalKind(QjGoalTypes type, AssemblyNodeGoal kind) = 0;
  virtual znq_shared_array<std::pair<QjGoalTypes, AssemblyNodeGoal>> GetGoalKinds() = 0;
};

class IZNQPDoFROM : public virtual IZNQHostFeatureBase {
 public:
  virtual void SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) = 0;
  virtual void GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) = 0;
  virtual boost::shared_ptr<IZNQPDoFROMNode> GetNode(long index) = 0;
  virtual znq_shared_array<boost::shared_ptr<IZNQPDoFROMNode>> GetNodes() = 0;
  virtual int GetResultNodeIndex() = 0;
  virtual void SetResultNodeIndex(int index) = 0;
  /// True when the model was replaced by the file's.
  virtual bool LoadFromFile(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& path) = 0;
  virtual boost::shared_ptr<IZNQPDoFGoal> GetGoal(long index) = 0;
  virtual void SelectGoal(const boost::shared_ptr<IZNQGUIProject>& project, long index) = 0;
  virtual int CheckNodeName(const wchar_t* name, long index) = 0;
  virtual int Validate(CZNQString& s0, CZNQString& s1, CZNQString& s2, CZNQString& s3) = 0;
  virtual CZNQString GetGoalKindName(int kind) = 0;
  virtual znq_shared_array<boost::shared_ptr<IZNQPDoFGoal>> GetGoals() = 0;
  virtual znq_shared_array<QjGoalTypes> GetGoalTypes() = 0;
  virtual CZNQString GetGoalValueText(const boost::shared_ptr<IZNQGUIProject>& project, long index, QjGoalTypes type,
                                      bool isGoal) = 0;
};

// ---- ROM export ----

/// The calculation monitor the export manager reports to.
class IZNQMonitor : public virtual IZNQUnknown {
 public:
  virtual void OnInfo(int info, int value) = 0;
  virtual void OnText(int info, const CZNQString& text) = 0;
  virtual void OnLog(int code, bool withTime) = 0;
  /// The export's solver process has started: its id and its start time (clock ticks after
  /// boot), which together name it for good, as ids are reused.
  virtual void OnSolverProcess(unsigned /*pid*/, unsigned long long /*startTime*/) {}
};

class IZNQExportROMManager : public virtual IZNQUnknown {
 public:
  virtual bool IsKindAvailable(int kind) = 0;
  virtual void SetKind(int kind) = 0;
  virtual void GetKind(int& kind) = 0;
  virtual bool IsOutputSelected(int i) = 0;
  virtual bool IsNetlistFormatSelected(int i) = 0;
  virtual void SetName(const wchar_t* name) = 0;
  virtual void GetName(CZNQString& name) = 0;
  virtual void SetFolder(const wchar_t* folder) = 0;
  virtual void GetFolder(CZNQString& folder) = 0;
  virtual void GetOutputPath(CZNQString& path) = 0;
  virtual void GetResultPath(CZNQString& path) = 0;
  virtual void CheckSettings(bool& ok) = 0;
  virtual void Run(const boost::shared_ptr<IZNQMonitor>& monitor) = 0;
  /// Asks the running export to stop: its solver is ended; the monitor hears the stop.
  virtual void StopRun() = 0;
  virtual boost::signals2::connection ConnectChanged(std::function<void()> handler) = 0;
  virtual boost::signals2::connection ConnectNameCheck(std::function<bool()> handler) = 0;
  virtual void SetMode(int mode) = 0;
  virtual void GetMode(int& mode) = 0;
};
