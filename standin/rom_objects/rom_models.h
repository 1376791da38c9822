// The stand-in core's parametric ROM (PDoF-ROM) with its nodes and goals, and the ROM export
// manager that writes a network's reduced-order model through the wrapper library.
#pragma once

#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

#include "standin/rom_objects/rom_objects.h"

namespace standin_rom {

class PDoFGoal : public IZNQPDoFGoal, public boost::enable_shared_from_this<PDoFGoal> {
 public:
  explicit PDoFGoal(std::wstring name) : name_(std::move(name)) {}
  long QueryInterface(boost::any& request) override;
  CZNQString GetName() override { return name_; }
  int GetKind() override { return kind_; }
  void SetKind(int kind) override { kind_ = kind; }

 private:
  std::wstring name_;
  int kind_ = 2;
};

class PDoFNode : public IZNQPDoFROMNode, public boost::enable_shared_from_this<PDoFNode> {
 public:
  PDoFNode(std::wstring name, bool faceNode, const std::vector<int>& goalTypes);
  long QueryInterface(boost::any& request) override;
  CZNQString GetName() override { return name_; }
  void SetName(const wchar_t* name) override { name_ = name ? name : L""; }
  bool IsFaceNode() override { return faceNode_; }
  boost::shared_ptr<IZNQUIExcelParam> GetParam(QJParameterType kind) override;
  void SetParamText(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& text,
                    QJParameterType kind) override;
  CZNQString GetParamText(const boost::shared_ptr<IZNQGUIProject>& project, QJParameterType kind) override;
  void SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) override;
  void GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) override;
  AssemblyNodeGoal GetGoalKind(QjGoalTypes type) override;
  void SetGoalKind(QjGoalTypes type, AssemblyNodeGoal kind) override;
  znq_shared_array<std::pair<QjGoalTypes, AssemblyNodeGoal>> GetGoalKinds() override;

  boost::shared_ptr<ExcelParam> capacitance, temperature, power;

 private:
  std::wstring name_;
  bool faceNode_;
  std::vector<std::pair<int, int>> goalKinds_;
  std::vector<CZNQString> faceNames_, faceIds_;
};

class PDoFROM : public IZNQPDoFROM, public boost::enable_shared_from_this<PDoFROM> {
 public:
  PDoFROM();
  long QueryInterface(boost::any& request) override;
  void GetName(CZNQString& name) override { name = name_; }
  void SetName(const wchar_t* name) override { name_ = name ? name : L""; }
  int CommitEdit(bool& close) override {
    ++commits;
    close = true;
    return 0;
  }
  void SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) override;
  void GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) override;
  boost::shared_ptr<IZNQPDoFROMNode> GetNode(long index) override;
  znq_shared_array<boost::shared_ptr<IZNQPDoFROMNode>> GetNodes() override;
  int GetResultNodeIndex() override { return resultNode_; }
  void SetResultNodeIndex(int index) override { resultNode_ = index; }
  /// Reads a model file: one line per node, "face" or "plain", a TAB and the name; lines
  /// "goal", TAB, name add goals. False (model unchanged) for a file that is not one.
  bool LoadFromFile(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& path) override;
  boost::shared_ptr<IZNQPDoFGoal> GetGoal(long index) override;
  void SelectGoal(const boost::shared_ptr<IZNQGUIProject>&, long index) override { selectedGoal = index; }
  int CheckNodeName(const wchar_t* name, long index) override;
  int Validate(CZNQString& s0, CZNQString& s1, CZNQString& s2, CZNQString& s3) override;
  CZNQString GetGoalKindName(int kind) override;
  znq_shared_array<boost::shared_ptr<IZNQPDoFGoal>> GetGoals() override;
  znq_shared_array<QjGoalTypes> GetGoalTypes() override;
  CZNQString GetGoalValueText(const boost::shared_ptr<IZNQGUIProject>& project, long index, QjGoalTypes type,
                              bool isGoal) override;

  void AddNode(const std::wstring& name, bool faceNode);
  void AddGoal(const std::wstring& name);
  long selectedGoal = -1;
  int commits = 0;
  std::wstring loadedPath;

 private:
  std::wstring name_ = L"PDoF-ROM 1";
  std::vector<int> goalTypes_{0, 1, 2};
  std::vector<boost::shared_ptr<PDoFNode>> nodes_;
  std::vector<boost::shared_ptr<PDoFGoal>> goals_;
  std::vector<CZNQString> partNames_, partIds_;
  int resultNode_ = 0;
};

/// The export manager of a network: writes the network's model (kind 0 netlist, 1 BCI-ROM,
/// 2 M-ROM, 3 PDoF-ROM) into the output folder under the export name when run, reporting to
/// the monitor as the product core does.
class ExportROMManager : public IZNQExportROMManager, public boost::enable_shared_from_this<ExportROMManager> {
 public:
  explicit ExportROMManager(boost::shared_ptr<NetworkAssembly> network) : network_(std::move(network)) {}
  /// Ends a running export's solver and waits for the export: the object never goes while its
  /// worker still reports.
  ~ExportROMManager() override;
  long QueryInterface(boost::any& request) override;
  bool IsKindAvailable(int kind) override { return kind >= 0 && kind <= 3 && kind != 1; }
  void SetKind(int kind) override;
  void GetKind(int& kind) override { kind = kind_; }
  bool IsOutputSelected(int i) override { return i >= 0 && i < 3 && outputs[i]; }
  bool IsNetlistFormatSelected(int i) override { return i >= 0 && i < 2 && formats[i]; }
  void SetName(const wchar_t* name) override;
  void GetName(CZNQString& name) override { name = name_; }
  void SetFolder(const wchar_t* folder) override;
  void GetFolder(CZNQString& folder) override { folder = folder_; }
  void GetOutputPath(CZNQString& path) override;
  void GetResultPath(CZNQString& path) override;
  /// The result an earlier export left (a file of another kind's export, say).
  void SetResultPath(const std::wstring& path);
  void CheckSettings(bool& ok) override;
  /// Starts the export on a worker and returns: the monitor hears from the worker's thread.
  /// The worker writes the model, then solves it in a solver process of its own (the monitor
  /// hears its id and start time) and reads the temperatures back. A run asked for while one is
  /// going waits for it first.
  void Run(const boost::shared_ptr<IZNQMonitor>& monitor) override;
  /// Ends the running solver process (the worker reports the stop); nothing without one.
  void StopRun() override;
  /// Waits until the export that runs (if any) has ended and reported.
  void WaitForRun();
  /// Waits until the running export's solver process has started (or the run ended without
  /// one); its id, or 0.
  unsigned WaitForSolver();

  /// A named pipe the solver process opens before it solves: it waits there until someone
  /// opens the pipe for writing (empty: no gate).
  std::wstring solverGate;
  /// The solver program (the build's own by default).
  std::string solverProgram;
  /// How the last solver process ended: its id and the signal that ended it (0: it exited).
  unsigned lastSolverPid = 0;
  int lastSolverSignal = 0;
  boost::signals2::connection ConnectChanged(std::function<void()> handler) override { return changed_.connect(handler); }
  boost::signals2::connection ConnectNameCheck(std::function<bool()> handler) override {
    return nameCheck_.connect(handler);
  }
  void SetMode(int mode) override { mode_ = mode; }
  void GetMode(int& mode) override { mode = mode_; }

  bool outputs[3] = {true, false, false};
  bool formats[2] = {true, false};
  int runs = 0;

 private:
  boost::shared_ptr<NetworkAssembly> network_;
  int kind_ = 0, mode_ = 0;
  std::wstring name_ = L"Network model", folder_, resultPath_;
  std::mutex resultMutex_;
  /// Guards the solver's id while it may be signalled: the worker clears it before it reaps.
  std::mutex solverMutex_;
  std::condition_variable solverStarted_;
  pid_t solverPid_ = 0;
  bool solverKnown_ = false, stopRequested_ = false;
  std::thread worker_;
  boost::signals2::signal<void()> changed_;
  boost::signals2::signal<bool()> nameCheck_;
};

}  // namespace standin_rom
