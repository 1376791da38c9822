// The remote face of a calculation: a run configuration that names another computer's
// dispatcher runs there (remote_run.h); the calculation reports its end as a local one does.
#include <system_error>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "standin/calculation.h"
#include "standin/core_shared.h"
#include "standin/remote_run.h"
#include "standin/solver/safe_files.h"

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

void StandinCalculation::FinishRemote(const RemoteEnd& end) {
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
    platform::WriteProductLog(platform::kLogProblem,
                              L"calculation " + platform::GuidToString(guid_) + L": " + end.message);
  }
  if ((!end.results_remote || !end.message.empty()) && !config_.empty()) {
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
