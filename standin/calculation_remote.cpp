// The remote face of a calculation: a run configuration that names another computer's
// dispatcher runs there (remote_run.h); the calculation reports its end as a local one does.
#include <future>
#include <system_error>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "wire/results_copier.h"
#include "standin/calculation.h"
#include "standin/core_shared.h"
#include "standin/remote_run.h"
#include "standin/solver/safe_files.h"
#include "wire/paths.h"

namespace fs = std::filesystem;

namespace standin {

std::wstring StandinCalculation::GetHost() const {
  std::lock_guard lock(mutex_);
  return platform::FromUtf8(host_);
}

std::wstring StandinCalculation::remote_error() const {
  std::lock_guard lock(mutex_);
  return remote_error_;
}

bool StandinCalculation::StartRemote(const std::string& host, int port, int processors) {
  auto core = core_.lock();
  if (!core) return false;
  {
    std::lock_guard lock(mutex_);
    if (started_) return false;
    started_ = true;
    host_ = host;
  }
  port_ = port;
  // A status log of an earlier run must not be read as this run's.
  std::error_code ec;
  fs::remove(folder() / "calculation_status.log", ec);
  auto self = shared_from_this();
  if (!core->Started(self)) return false;
  {
    std::lock_guard lock(core->mutex);
    core->current[folder()] = weak_from_this();
  }
  std::weak_ptr<StandinCalculation> weak = self;
  RemoteEnd failure;
  auto run = RemoteRun::Launch(
      RemoteLaunch{host, port, config_, guid_, processors},
      [weak](const RemoteEnd& end) {
        if (auto calc = weak.lock()) calc->FinishRemote(end);
      },
      failure);
  if (!run) {
    FinishRemote(failure);
    return false;
  }
  std::lock_guard lock(mutex_);
  remote_ = std::move(run);
  return true;
}

bool StandinCalculation::StartOnComputer(const std::string& host, int port, int processors) {
  if (host.empty() || port <= 0 || port > 65535 || config_.empty()) return false;
  fetch_results_ = true;
  return StartRemote(host, port, processors < 1 ? 1 : processors);
}

remote_results_copier::copier_options RemoteCopyBackOptions() {
  remote_results_copier::copier_options o;
  o.max_delay = std::chrono::milliseconds(4000);
  o.max_attempts = 8;
  return o;
}

RemoteEnd StandinCalculation::FetchResults(RemoteEnd end) {
  std::string host;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  const int port = port_.load();
  const std::wstring where = platform::FromUtf8(host) + L":" + std::to_wstring(port);
  const remote_results_copier::copier_options o = RemoteCopyBackOptions();
  auto done = std::make_shared<std::promise<long>>();
  std::future<long> result = done->get_future();
  remote_results_copier::copy_results(host, port, platform::WidePath(folder()), calvora::remote_folder_for(guid_, platform::WidePath(folder())),
                                      L".*", [done](long code) { done->set_value(code); }, o);
  const long code = result.get();
  // Here or not, the results are no longer to be fetched from there.
  end.results_remote = false;
  if (code == remote_results_copier::kCopied) return end;
  end.outcome = platform::core::Outcome::kCrash;
  end.finish_code = platform::core::FinishCode(end.outcome);
  end.message = L"the results could not be copied back from the dispatcher at " + where + L" (copier code " +
                std::to_wstring(code) + L")";
  return end;
}

bool StandinCalculation::AttachRemote(const std::string& host, int port) {
  auto core = core_.lock();
  if (!core || host.empty() || port <= 0 || port > 65535) return false;
  {
    std::lock_guard lock(mutex_);
    if (started_) return false;
    started_ = true;
    attached_ = true;
    host_ = host;
  }
  port_ = port;
  auto self = shared_from_this();
  if (!core->Started(self)) return false;
  std::weak_ptr<StandinCalculation> weak = self;
  std::wstring error;
  auto run = RemoteRun::Connect(
      host, port, guid_,
      [weak](const RemoteEnd& end) {
        if (auto calc = weak.lock()) calc->FinishRemote(end);
      },
      error);
  if (!run) {
    platform::WriteProductLog(platform::kLogProblem, error);
    // Not bound: nothing ends here, and the run there stays as it is.
    FinishRemote(RemoteEnd{platform::core::Outcome::kCrash, 2, false, {}});
    return false;
  }
  std::lock_guard lock(mutex_);
  remote_ = std::move(run);
  return true;
}

void StandinCalculation::FinishRemote(const RemoteEnd& reported) {
  // A run whose results come back here ends once they are here: what the end's callers read
  // of the project folder is then the run that happened.
  if (reported.job_id > 0)
    if (auto core = core_.lock()) {
      std::lock_guard lock(core->mutex);
      core->run_jobs[platform::GuidToString(guid_)] = reported.job_id;
    }
  RemoteEnd end = reported;
  bool copied = false;
  if (fetch_results_ && reported.results_remote) {
    end = FetchResults(reported);
    copied = end.message.empty();
  }
  // Told before the finished callbacks run: they ask where the results are.
  if (!end.results_remote) {
    port_ = 0;
    std::lock_guard lock(mutex_);
    host_.clear();
  }
  if (!end.message.empty()) {
    {
      std::lock_guard lock(mutex_);
      remote_error_ = end.message;
    }
    if (auto core = core_.lock()) {
      std::lock_guard lock(core->mutex);
      core->run_errors[platform::GuidToString(guid_)] = end.message;
    }
    platform::WriteProductLog(platform::kLogProblem,
                              L"calculation " + platform::GuidToString(guid_) + L": " + end.message);
  }
  if (((!end.results_remote && !copied) || !end.message.empty()) && !config_.empty()) {
    // The status log here tells how the run ended, and why: nothing comes back from there, or
    // what does (the logs of a failed run) brings no status of its own, or a truer one.
    WriteFileAtomic(folder() / "calculation_status.log",
                    std::to_string(end.finish_code) + " " +
                        std::string(platform::core::OutcomeName(end.outcome)) + "\n" +
                        platform::ToUtf8(end.message) + "\n");
  }
  Finish(end.outcome, end.finish_code);
}

}  // namespace standin
