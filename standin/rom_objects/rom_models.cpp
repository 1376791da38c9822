/*
 * Holds the reduced-order model that the panels show, with its nodes, parameters and goals, and
 * runs the export that builds and solves a network in a separate process. A model is filled from a
 * text file and then read and edited through its nodes. The export manager takes its settings
 * first; Run then starts a worker thread that writes the model, starts the solver, waits for it
 * and reports to the monitor. The solver's process id and the stop request are shared between
 * threads under one mutex, the result path under another. A new run, and the manager's destructor,
 * wait for the previous worker to end.
 */
#include "standin/rom_objects/answer.h"
#include "standin/rom_objects/rom_models.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/system/system.h"
#include "rom/kelvane.h"

namespace standin_rom {


long PDoFGoal::QueryInterface(boost::any& request) { return Answer<IZNQPDoFGoal>(*this, request); }

PDoFNode::PDoFNode(std::wstring name, bool faceNode, const std::vector<int>& goalTypes)
    : capacitance(boost::make_shared<ExcelParam>(units::kHeatCapacity, 1.0, true)),
      temperature(boost::make_shared<ExcelParam>(units::kTemperature, 293.15, true)),
      power(boost::make_shared<ExcelParam>(units::kPower, 0.0, false)),
      name_(std::move(name)),
      faceNode_(faceNode) {
  // Each goal type starts with kind 2, which GetGoalKindName calls "None".
  for (int type : goalTypes) goalKinds_.emplace_back(type, 2);
}

long PDoFNode::QueryInterface(boost::any& request) { return Answer<IZNQPDoFROMNode>(*this, request); }

// The node's own parameter object is returned, so a change made through it changes the node. Kinds
// that the node does not have give null.
boost::shared_ptr<IZNQUIExcelParam> PDoFNode::GetParam(QJParameterType kind) {
  switch (kind) {
    case rom_kinds::kPDoFCapacitance: return capacitance;
    case rom_kinds::kPDoFTemperature: return temperature;
    case rom_kinds::kNodePower: return power;
    default: return {};
  }
}

// The text is read in the parameter's own unit. If it cannot be read, or the parameter or the
// project's services are missing, the old value stays and the caller is not told.
void PDoFNode::SetParamText(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& text,
                            QJParameterType kind) {
  auto param = boost::dynamic_pointer_cast<ExcelParam>(GetParam(kind));
  auto services = QueryZNQInterface<IZNQRomProjectServices>(project);
  double value = 0;
  if (param && services && services->ParseValue(text, param->GetUnitKind(), value)) param->SetValue(value);
}

CZNQString PDoFNode::GetParamText(const boost::shared_ptr<IZNQGUIProject>& project, QJParameterType kind) {
  auto param = GetParam(kind);
  auto services = QueryZNQInterface<IZNQRomProjectServices>(project);
  if (!param || !services) return {};
  // A dependency takes precedence over the number: a parameter with the formula "a*2" shows "=
  // a*2".
  if (param->HasDependency()) return CZNQString(L"= " + param->GetDependencyFormula().str());
  double value = 0;
  param->GetValue(value);
  return services->FormatValue(value, param->GetUnitKind());
}

void PDoFNode::SetFaces(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) {
  // Names and ids are parallel lists, matched by position; their lengths are not compared here.
  faceNames_.assign(names.begin(), names.end());
  faceIds_.assign(ids.begin(), ids.end());
}

void PDoFNode::GetFaces(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) {
  names = znq_shared_array<CZNQString>(faceNames_.begin(), faceNames_.end());
  ids = znq_shared_array<CZNQString>(faceIds_.begin(), faceIds_.end());
}

int PDoFNode::GetGoalKind(QjGoalTypes type) {
  for (const auto& [t, k] : goalKinds_)
    if (t == type) return k;
  // A type that the node was not created with counts as kind 2, "None".
  return 2;
}

// Changes only types given to the constructor; an unknown type is ignored and not added.
void PDoFNode::SetGoalKind(QjGoalTypes type, AssemblyNodeGoal kind) {
  for (auto& [t, k] : goalKinds_)
    if (t == type) k = kind;
}

znq_shared_array<std::pair<QjGoalTypes, int>> PDoFNode::GetGoalKinds() {
  return znq_shared_array<std::pair<int, int>>(goalKinds_.begin(), goalKinds_.end());
}

PDoFROM::PDoFROM() = default;

long PDoFROM::QueryInterface(boost::any& request) {
  if (Answer<IZNQPDoFROM>(*this, request) == znq_result::ok) return znq_result::ok;
  return Answer<IZNQHostFeatureBase>(*this, request);
}

void PDoFROM::SetParts(const znq_shared_array<CZNQString>& names, const znq_shared_array<CZNQString>& ids) {
  partNames_.assign(names.begin(), names.end());
  partIds_.assign(ids.begin(), ids.end());
}

void PDoFROM::GetParts(znq_shared_array<CZNQString>& names, znq_shared_array<CZNQString>& ids) {
  names = znq_shared_array<CZNQString>(partNames_.begin(), partNames_.end());
  ids = znq_shared_array<CZNQString>(partIds_.begin(), partIds_.end());
}

boost::shared_ptr<IZNQPDoFROMNode> PDoFROM::GetNode(long index) {
  // The sign is tested before the cast, since a negative index would otherwise turn into a huge
  // unsigned one.
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return {};
  return nodes_[static_cast<std::size_t>(index)];
}

znq_shared_array<boost::shared_ptr<IZNQPDoFROMNode>> PDoFROM::GetNodes() {
  return znq_shared_array<boost::shared_ptr<IZNQPDoFROMNode>>(nodes_.begin(), nodes_.end());
}

// Each line holds a kind, a tab and a UTF-8 name: "face" and "plain" add a node, "goal" adds a
// goal. Everything is read into local lists first, so a file that is refused leaves the present
// nodes, goals and loadedPath untouched.
bool PDoFROM::LoadFromFile(const boost::shared_ptr<IZNQGUIProject>&, const CZNQString& path) {
  std::ifstream in(platform::PathFromWide(path.str()));
  if (!in) return false;
  std::vector<std::pair<std::wstring, bool>> nodes;
  std::vector<std::wstring> goals;
  for (std::string line; std::getline(in, line);) {
    // getline removes only the line feed, so a file with CRLF line ends would otherwise carry a
    // carriage return into each name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto tab = line.find('\t');
    // Only the first tab separates; later ones belong to the name. A line without a tab, or with
    // an unknown kind, refuses the whole file.
    if (tab == std::string::npos) return false;
    const std::string kind = line.substr(0, tab);
    const std::wstring name = platform::FromUtf8(line.substr(tab + 1));
    if (kind == "face" || kind == "plain")
      nodes.emplace_back(name, kind == "face");
    else if (kind == "goal")
      goals.push_back(name);
    else
      return false;
  }
  // A model needs at least one node. One without goals still loads, and Validate reports it with
  // 2.
  if (nodes.empty()) return false;
  // The file replaces the model and does not add to it. Node and goal pointers that callers still
  // hold stay alive but no longer belong to this model.
  nodes_.clear();
  goals_.clear();
  for (const auto& [name, face] : nodes) AddNode(name, face);
  for (const auto& name : goals) AddGoal(name);
  loadedPath = path.str();
  return true;
}

boost::shared_ptr<IZNQPDoFGoal> PDoFROM::GetGoal(long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= goals_.size()) return {};
  return goals_[static_cast<std::size_t>(index)];
}

// Returns 1 for a null or empty name, 2 for one that another node has, and 0 for a free one. index
// is the node being named, which may keep its own name; passing -1 compares with every node.
int PDoFROM::CheckNodeName(const wchar_t* name, long index) {
  if (!name || !*name) return 1;
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (static_cast<long>(i) != index && nodes_[i]->GetName().str() == name) return 2;
  return 0;
}

// Returns 1 without nodes, 2 with nodes but no goals, and 0 otherwise. The text arguments are not
// filled.
int PDoFROM::Validate(CZNQString&, CZNQString&, CZNQString&, CZNQString&) {
  if (nodes_.empty()) return 1;
  return goals_.empty() ? 2 : 0;
}

CZNQString PDoFROM::GetGoalKindName(int kind) {
  switch (kind) {
    case 0: return CZNQString(L"Maximum");
    case 1: return CZNQString(L"Mean");
    case 2: return CZNQString(L"None");
    default: return {};
  }
}

znq_shared_array<boost::shared_ptr<IZNQPDoFGoal>> PDoFROM::GetGoals() {
  return znq_shared_array<boost::shared_ptr<IZNQPDoFGoal>>(goals_.begin(), goals_.end());
}

znq_shared_array<QjGoalTypes> PDoFROM::GetGoalTypes() {
  return znq_shared_array<int>(goalTypes_.begin(), goalTypes_.end());
}

CZNQString PDoFROM::GetGoalValueText(const boost::shared_ptr<IZNQGUIProject>& project, long index, QjGoalTypes,
                                     bool) {
  // The stand-in model's solution is its nodes' temperatures: a node's goals read its own, a
  // model goal (numbered after the nodes) the hottest node's.
  if (index < 0 || nodes_.empty()) return {};
  const auto count = static_cast<long>(nodes_.size());
  // With three nodes and two goals, indices 0 to 2 read the nodes, 3 and 4 give the hottest
  // temperature, and 5 gives an empty text.
  if (index < count) return nodes_[static_cast<std::size_t>(index)]->GetParamText(project, rom_kinds::kPDoFTemperature);
  if (index - count >= static_cast<long>(goals_.size())) return {};
  auto services = QueryZNQInterface<IZNQRomProjectServices>(project);
  if (!services) return {};
  double hottest = 0;
  int unitKind = 0;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    double t = 0;
    nodes_[i]->temperature->GetValue(t);
    // The first node sets the start value, so the initial 0 never takes part in the comparison.
    if (i == 0 || t > hottest) hottest = t;
    unitKind = nodes_[i]->temperature->GetUnitKind();
  }
  return services->FormatValue(hottest, unitKind);
}

void PDoFROM::AddNode(const std::wstring& name, bool faceNode) {
  nodes_.push_back(boost::make_shared<PDoFNode>(name, faceNode, goalTypes_));
}

void PDoFROM::AddGoal(const std::wstring& name) { goals_.push_back(boost::make_shared<PDoFGoal>(name)); }

// ---- Export manager ----

long ExportROMManager::QueryInterface(boost::any& request) { return Answer<IZNQExportROMManager>(*this, request); }

void ExportROMManager::SetKind(int kind) {
  // An unavailable kind is ignored and raises no signal, so the old kind stays in force.
  if (!IsKindAvailable(kind)) return;
  kind_ = kind;
  changed_();
}

// Null clears the name. Unlike SetFolder, this raises no change signal.
void ExportROMManager::SetName(const wchar_t* name) { name_ = name ? name : L""; }

void ExportROMManager::SetFolder(const wchar_t* folder) {
  folder_ = folder ? folder : L"";
  changed_();
}

void ExportROMManager::GetOutputPath(CZNQString& path) {
  std::filesystem::path p = platform::PathFromWide(folder_) / platform::PathFromWide(name_);
  path = platform::WidePath(p);
}

void ExportROMManager::CheckSettings(bool& ok) {
  // The panel's name check takes over the typed name first; every slot must agree.
  ok = !folder_.empty() && !name_.empty();
  // The name check runs only when folder and name are both set. If the slots give no result, the
  // settings count as accepted.
  if (ok && !nameCheck_.empty()) ok = nameCheck_().value_or(true);
}

ExportROMManager::~ExportROMManager() {
  // Stopping has to come before waiting, or the join could last as long as the solver does. The
  // join itself is needed because the worker uses this object, and destroying a joinable thread
  // ends the program.
  StopRun();  // a solver still running (held at its gate, say) ends with its manager
  WaitForRun();
}

// Calling this without a run, or twice, does nothing. It must not be called on the worker thread,
// which includes the monitor's callbacks during a run, because a thread cannot join itself.
void ExportROMManager::WaitForRun() {
  if (worker_.joinable()) worker_.join();
}

void ExportROMManager::GetResultPath(CZNQString& path) {
  // The worker sets the path at the end of a run while other threads may be reading it.
  std::lock_guard lock(resultMutex_);
  path = resultPath_;
}

void ExportROMManager::SetResultPath(const std::wstring& path) {
  std::lock_guard lock(resultMutex_);
  resultPath_ = path;
}

namespace {

// Starts the solver process on the folder (and gate); 0 when it cannot be started.
pid_t StartSolver(const std::string& program, const std::filesystem::path& folder, const std::wstring& gate) {
  std::vector<std::string> args{program, folder.string()};
  if (!gate.empty()) args.push_back(platform::PathFromWide(gate).string());
  std::vector<char*> argv;
  // The pointers are taken once args is complete, since adding another string could move the
  // earlier ones. The null entry added after them marks the end of the list for the new process.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself. The program path is used as given, with no search
  // through PATH, and the solver inherits this process's environment.
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

}  // namespace

// Returns once the worker is started; the outcome arrives through the monitor, and WaitForRun
// waits for the end. The wait at the top is required because assigning to a thread that is still
// joinable ends the program.
void ExportROMManager::Run(const boost::shared_ptr<IZNQMonitor>& monitor) {
  WaitForRun();
  ++runs;
  {
    // Cleared before the worker exists, so that a stop meant for the previous run cannot kill the
    // new solver and WaitForSolver cannot be satisfied by old state.
    std::lock_guard lock(solverMutex_);
    solverKnown_ = stopRequested_ = false;
    solverPid_ = 0;
  }
  lastSolverPid = 0;
  lastSolverSignal = 0;
  // The worker works on copies: the settings may change in the panel while it runs.
  const auto out = platform::PathFromWide(folder_) / platform::PathFromWide(name_);
  const std::wstring name = name_;
  const std::string program = solverProgram.empty() ? std::string(TARNWELL_ROM_SOLVE_PROGRAM) : solverProgram;
  // Folder, name, program and gate are copies, but network is a pointer: the worker writes the
  // temperatures into the same network object that the manager holds.
  worker_ = std::thread([this, monitor, out, name, program, gate = solverGate, network = network_] {
    if (monitor) {
      monitor->OnInfo(21, 0);
      monitor->OnInfo(44, 0);
      monitor->OnLog(1, true);
      monitor->OnInfo(11, 1);
    }
    std::string error;
    // The ambient temperature is fixed at 293.15 K, which is 20 °C.
    bool ok = network && WriteNetworkModel(*network, platform::WidePath(out), 293.15, error);
    bool stopped = false;
    if (ok) {
      const pid_t pid = StartSolver(program, out, gate);
      // Process ids are reused over time, so the monitor gets the start time along with the id to
      // tell this process from a later one.
      const unsigned long long start = pid > 0 ? platform::ProcessStartTime(pid) : 0;
      {
        std::lock_guard lock(solverMutex_);
        solverPid_ = pid;
        solverKnown_ = true;
        // A stop that came before the id was known could only set the flag, so it is carried out
        // here. Both sides hold the mutex: either StopRun sees the id or the worker sees the
        // request.
        if (pid > 0 && stopRequested_) ::kill(pid, SIGKILL);
      }
      solverStarted_.notify_all();
      if (pid > 0) {
        if (monitor) monitor->OnSolverProcess(static_cast<unsigned>(pid), start);
        // Waits without reaping, so that the id stays this process's while StopRun may use it.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
          std::lock_guard lock(solverMutex_);
          // The id is cleared before waitpid releases it. After that the system may give it to
          // another process, which a late StopRun would then kill.
          solverPid_ = 0;
          stopped = stopRequested_;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        lastSolverPid = static_cast<unsigned>(pid);
        lastSolverSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // Results are read only after a normal exit with code 0. Without this test a killed or
        // failed solver could pass off temperatures left in the folder by an earlier run as its
        // own.
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadNetworkResults(*network, platform::WidePath(out), error);
        // A solver killed by a signal from elsewhere counts as stopped too, even if StopRun was
        // not called.
        stopped = stopped || lastSolverSignal != 0;
      } else {
        ok = false;
      }
    } else {
      std::lock_guard lock(solverMutex_);
      // No solver will start in this run, but it must still be marked as known, or WaitForSolver
      // would block for good. It then returns 0.
      solverKnown_ = true;
    }
    solverStarted_.notify_all();
    // Set before the monitor hears of the end, so that a handler asking for the path gets this
    // run's. It is set after a failed run as well.
    SetResultPath(platform::WidePath(out / "model"));
    if (monitor) {
      monitor->OnInfo(13, ok ? 100 * 100 : 0);
      monitor->OnText(34, CZNQString(name));
      // A stopped solver: status 36 (stopped); the log's stop line is the stopper's to write.
      monitor->OnInfo(11, ok ? 78 : 36);
      if (!stopped) monitor->OnLog(ok ? 2 : 3, true);
      monitor->OnInfo(45, 0);
    }
  });
}

// Does not wait for the solver to end; the worker notices that and finishes the run. Without a
// solver only the request is recorded.
void ExportROMManager::StopRun() {
  std::lock_guard lock(solverMutex_);
  stopRequested_ = true;
  // The test for a positive id is essential, since kill with 0 would signal this process's whole
  // group.
  if (solverPid_ > 0) ::kill(solverPid_, SIGKILL);
}

unsigned ExportROMManager::WaitForSolver() {
  std::unique_lock lock(solverMutex_);
  // The second condition lets a call without any run return at once. The result is 0 when no
  // solver was started or when it has already ended.
  solverStarted_.wait(lock, [this] { return solverKnown_ || !worker_.joinable(); });
  return static_cast<unsigned>(solverPid_);
}

}  // namespace standin_rom
