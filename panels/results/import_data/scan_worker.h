// The import panel's worker: a task run on its own thread while the calling UI thread keeps
// dispatching its messages, one task at a time in the module, and the way the task hands its
// work on the panel's windows and data back to the UI thread.
#pragma once

#include <functional>

namespace import_data_panel {

/// Runs task on a new thread and returns when it has finished; meanwhile the calling thread
/// dispatches its messages. A request while another task runs is dropped (false). Exceptions of
/// the task are swallowed.
bool RunInWorkerThread(std::function<void()> task);
/// Whether a task started by RunInWorkerThread is running (read on the UI thread).
bool IsWorkerRunning();
/// Runs fn on the UI thread: at once there, else queued while the calling worker waits for it.
/// Every touch of a window, a grid or the panel's maps from the worker goes through here.
void OnUiThread(const std::function<void()>& fn);
/// Removes and dispatches every pending message of the calling thread.
void PumpPendingMessages();

}  // namespace import_data_panel
