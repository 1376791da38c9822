// State the core shares with its documents, projects and calculations (internal).
#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files/work_folder.h"

#include "standin/standin_core.h"

namespace standin {
class FeedMonitor;
}

namespace standin {

struct CoreShared {
  CoreOptions options;
  platform::runtime::Executor* executor = nullptr;
  platform::runtime::ChildWatcher* watcher = nullptr;
  FeedReader* feed = nullptr;
  // The core's own folder below the temporary folder: a work folder with an owner, removed on
  // every way out and swept by the next core when a kill left it.
  std::optional<platform::files::WorkFolder> private_work;
  std::filesystem::path private_folder;
  std::filesystem::path private_folder_canonical;  // resolved once, for the path checks
  std::filesystem::path runtime_dir;
  std::filesystem::path solver;

  mutable std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::filesystem::path> roots;
  std::map<const StandinCalculation*, std::shared_ptr<StandinCalculation>> live;
  CalculationFinishedHandler on_finished;
  bool stopping = false;
  /// Ends being reported now (outside the lock); the core is not torn down while any is.
  int ending = 0;
  /// The monitor of each calculation's run (by identity text), and the calculation started last
  /// in each project folder.
  std::map<std::wstring, std::weak_ptr<FeedMonitor>> monitors;
  std::map<std::filesystem::path, std::weak_ptr<StandinCalculation>> current;
  /// The project folder of every run prepared in this process, by the run's identity text: the
  /// comparer finds a listed project by it when the list names only its files.
  std::map<std::wstring, std::filesystem::path> run_folders;
  /// Why a run on another computer failed on the way, by the run's identity.
  std::map<std::wstring, std::wstring> run_errors;
  /// The cluster job of a run on another computer, by the run's identity.
  std::map<std::wstring, int> run_jobs;

  /// Kills a stopped calculation still alive at `deadline`, on a thread of the core's own: for
  /// processes whose main thread takes no delayed calls (posting switched off, or never pumped).
  void ScheduleKill(std::weak_ptr<StandinCalculation> calc, std::chrono::steady_clock::time_point deadline);
  /// Ends that thread (kills still due are dropped).
  void StopKiller();
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::weak_ptr<StandinCalculation>>> kills;
  std::condition_variable kill_cv;
  std::thread killer;
  bool killer_stopping = false;

  bool IsAllowed(const std::filesystem::path& path) const;
  /// The project folder of a prepared run; empty for an identity the core has not prepared.
  std::filesystem::path RunFolder(const std::wstring& identity) const;
  void AddRoot(const std::filesystem::path& root);
  /// A calculation started: kept alive until it ends. False when the core is stopping.
  bool Started(const std::shared_ptr<StandinCalculation>& calc);
  /// A calculation ended: dropped from the live set; the finished handler is posted.
  void Ended(const StandinCalculation* calc, const GUID& identity, int host_code);
};

}  // namespace standin
