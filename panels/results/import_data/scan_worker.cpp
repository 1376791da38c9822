#include "panels/results/import_data/scan_worker.h"

#include <memory>
#include <utility>

#include "platform/com/com.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/main_thread.h"
#include "platform/winapi/winapi.h"

namespace import_data_panel {

namespace {

// Set while a task runs; read and written on the UI thread only.
bool g_running = false;

struct WorkerRecord {
  HANDLE event = nullptr;
  std::function<void()> task;
};

unsigned WorkerThreadProc(void* argument) {
  // The thread holds its own share of the record: it outlives the waiting caller's.
  std::unique_ptr<std::shared_ptr<WorkerRecord>> hold(static_cast<std::shared_ptr<WorkerRecord>*>(argument));
  const std::shared_ptr<WorkerRecord> record = *hold;
  CoInitialize(nullptr);
  try {
    if (record->task) record->task();
  } catch (...) {
    // A failed task still ends the wait below.
  }
  ::SetEvent(record->event);
  CoUninitialize();
  return 0;
}

}  // namespace

bool IsWorkerRunning() { return g_running; }

void PumpPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

bool RunInWorkerThread(std::function<void()> task) {
  if (g_running) return false;
  g_running = true;
  auto record = std::make_shared<WorkerRecord>();
  record->event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!record->event) {
    g_running = false;
    return false;
  }
  record->task = std::move(task);
  // The worker reaches the UI thread through the process's executor: it exists before the thread.
  (void)platform::runtime::Executor::Main();
  auto* share = new std::shared_ptr<WorkerRecord>(record);
  const HANDLE thread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &WorkerThreadProc, share, 0, nullptr));
  if (!thread) {
    delete share;
    ::CloseHandle(record->event);
    g_running = false;
    return false;
  }
  const HANDLE event = record->event;
  while (::MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    PumpPendingMessages();
  // The thread only leaves COM after the event: wait for it so that nothing outlives the run.
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  ::CloseHandle(event);
  record->task = nullptr;
  g_running = false;
  return true;
}

void OnUiThread(const std::function<void()>& fn) {
  if (!fn) return;
  CZNQ_Utils::ExecuteMethodInMainThread([&fn]() -> boost::any {
    fn();
    return boost::any(true);
  });
}

}  // namespace import_data_panel
