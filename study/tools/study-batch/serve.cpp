// The product API of a study-batch host, served to the user's other processes.
#include "study/tools/study-batch/serve.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "launch/product_api/product_api.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/com/rot.h"
#include "platform/runtime/executor.h"
#include "platform/xproc/xproc.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"

namespace fs = std::filesystem;

namespace {

// The erase of all designs: every row back to not run, and the row folders that lie below the
// study folder removed (a folder elsewhere, or reached through a link, stays).
int EraseServedDesigns(CParametricStudyDlg& study, CStudyRunner& runner) {
  if (study.IsRunning()) return 0;
  std::wstring why;
  const auto studyFolder = runner.StudyFolder(why);
  std::error_code ec;
  const fs::path root = studyFolder ? fs::weakly_canonical(*studyFolder, ec) : fs::path();
  CScenarioTable& table = study.GetScenarioTable();
  int erased = 0;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    if (!s) continue;
    if (s->projectFiles && !root.empty()) {
      const fs::path folder = platform::ToUtf8(s->projectFiles->folder);
      const fs::path real = fs::weakly_canonical(folder, ec);
      const auto rel = real.lexically_relative(root);
      const bool below = !ec && !rel.empty() && *rel.begin() != ".." && rel != ".";
      if (below && !fs::is_symlink(folder, ec) && fs::is_directory(real, ec)) fs::remove_all(real, ec);
      s->projectFiles.reset();
    }
    s->status = kNotCalculated;
    s->statusText.clear();
    table.UpdateScenarioRow(r);
    ++erased;
  }
  return erased;
}

}  // namespace

int ServeProductApi(CParametricStudyDlg& study, CStudyRunner& runner, platform::runtime::Executor& executor,
                    const int& stop) {
  std::string why;
  if (!platform::xproc::UseSharedRunningObjectTable(&why)) {
    std::fprintf(stderr, "study-batch: the product API cannot be served: %s\n", why.c_str());
    return 2;
  }
  // Calls come in on the endpoint's threads and run here, on the executor's thread.
  auto open = std::make_shared<std::atomic<bool>>(true);
  platform::xproc::SetCallRunner([&executor, open](const std::function<void()>& call) {
    if (!open->load()) return;
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    if (!executor.post([&call, done] {
          call();
          done->set_value();
        }))
      return;
    finished.wait();
  });

  int runsStarted = 0, stops = 0, erases = 0;
  std::wstring ioFolder;
  launch::product_api::Handlers h;
  h.load_api = [](const std::wstring& key) {
    std::fprintf(stderr, "study-batch: the product API was loaded for %s\n", platform::ToUtf8(key).c_str());
    return true;
  };
  h.set_io_folder = [&](const std::wstring& folder) {
    ioFolder = folder;
    study.SetIOFolder(CZNQString(folder), 0);
  };
  // The run starts and the call returns; the run goes on on this thread's executor.
  h.start = [&] {
    study.OnButton(btnRun);
    const bool running = study.IsRunning();
    if (running) ++runsStarted;
    std::fprintf(stderr, "study-batch: run %s\n", running ? "started" : "not started");
    return running;
  };
  h.stop = [&](int wait) {
    ++stops;
    study.StopCalculation(wait);
  };
  h.erase = [&] {
    ++erases;
    EraseServedDesigns(study, runner);
  };
  IDispatch* api = launch::product_api::MakeBaseApi(h);
  DWORD cookie = 0;
  if (RegisterActiveObject(api, launch::product_api::kBaseApiClsid, ACTIVEOBJECT_STRONG, &cookie) != S_OK) {
    api->Release();
    platform::xproc::SetCallRunner(nullptr);
    std::fprintf(stderr, "study-batch: the product API cannot be registered\n");
    return 2;
  }
  std::cout << platform::DumpJson(nlohmann::json{{"serving", true}, {"pid", static_cast<long>(::getpid())}})
            << std::endl;
  std::fprintf(stderr, "study-batch: serving the product API until SIGTERM or SIGINT\n");

  executor.pump_until([&] { return stop != 0; }, std::chrono::hours(24 * 365));

  // Nothing new comes in; a run still going is stopped and waited for, and the endpoint's
  // threads finish their calls while this thread keeps the executor going.
  RevokeActiveObject(cookie, nullptr);
  if (study.IsRunning()) {
    study.StopCalculation(0);
    executor.pump_until([&] { return !study.IsRunning(); }, std::chrono::seconds(30));
  }
  open->store(false);
  auto closing = std::async(std::launch::async, [] { platform::xproc::StopServing(); });
  while (closing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    executor.pump_until([] { return false; }, std::chrono::milliseconds(20));
  platform::xproc::SetCallRunner(nullptr);
  api->Release();

  nlohmann::ordered_json summary;
  summary["served"] = true;
  summary["signal"] = stop;
  summary["runsStarted"] = runsStarted;
  summary["stops"] = stops;
  summary["erases"] = erases;
  if (!ioFolder.empty()) summary["ioFolder"] = platform::ToUtf8(ioFolder);
  summary["solversLeft"] = runner.RunningSolverProcesses();
  summary["exitCode"] = 0;
  std::cout << platform::DumpJson(summary, 2) << std::endl;
  return 0;
}
