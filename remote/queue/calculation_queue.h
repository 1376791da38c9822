// A named queue of project folders, started one after another (or a few at a time) through the
// product core, followed to their end, and for remote runs until their results are back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/guid.h"
#include "wire/paths.h"

namespace platform::core {
class IZNQCalculation;
}

namespace calvora {

class monitor_process;
struct run_info;

/// Most folders one queue keeps waiting: every one came from outside.
inline constexpr std::size_t kMaxWaiting = 10000;

enum entry_state : std::int32_t { running = 1, copying_results = 2, finished = 3 };

struct running_calculation {
  std::wstring folder;
  std::shared_ptr<platform::core::IZNQCalculation> calculation;
  std::uint64_t subscription = 0;
  std::shared_ptr<monitor_process> monitor;
  std::int32_t state = running;
  GUID guid{};
};

class calculation_queue_impl : public std::enable_shared_from_this<calculation_queue_impl> {
 public:
  /// A queue with its worker started; null when the worker cannot start.
  static std::shared_ptr<calculation_queue_impl> create(const std::wstring& name);
  ~calculation_queue_impl();
  calculation_queue_impl(const calculation_queue_impl&) = delete;
  calculation_queue_impl& operator=(const calculation_queue_impl&) = delete;

  const std::wstring& name() const { return name_; }
  bool add_project(const std::wstring& folder);
  /// Takes out of the waiting list every folder that holds the text as whole path components.
  void remove_projects(const std::wstring& text);
  std::vector<std::wstring> waiting_projects();
  std::int32_t running_state(const GUID& guid);
  void set_max_simultaneous(std::uint32_t n);
  std::uint64_t max_simultaneous();
  bool attach_calculation(const std::wstring& folder);
  void stop_all();
  /// Stops the worker, waits for it and gives back the program-life lock.
  void close();
  std::size_t running_count();

 private:
  explicit calculation_queue_impl(std::wstring name);
  void worker_loop();
  void start_one(std::unique_lock<std::mutex>& lock);
  void update_program_lock();
  void on_calculation_finished(const std::shared_ptr<running_calculation>& e, int code);
  void finish_remote(const std::shared_ptr<running_calculation>& e, int code);
  /// Ends an entry; `retire` false keeps the run information for a later attach.
  void finish_local(const std::shared_ptr<running_calculation>& e, bool retire = true);
  // Events leave in the order of the changes they tell of, and never while the mutex is held:
  // a listener that stops reading holds up the thread that sends, not the queue.
  struct queue_event {
    bool project = true;  // 1 project event (folder), else 2 calculation event (GUID)
    std::wstring folder;
    GUID guid{};
    std::int32_t value = 0;
  };
  void post_project_event(const std::wstring& folder, std::int32_t value);  // mutex held
  void post_calculation_event(const GUID& guid, std::int32_t value);        // mutex held
  void send_events();                                                       // mutex not held

  const std::wstring name_;
  std::mutex m_;
  std::condition_variable wake_;
  std::uint64_t max_ = 1;
  std::list<std::wstring> waiting_;
  std::list<std::shared_ptr<running_calculation>> running_;  // newest first
  bool closing_ = false;
  bool program_lock_ = false;
  std::deque<queue_event> outbox_;
  bool sending_ = false;  // a thread is sending the outbox and takes what is posted meanwhile
  std::thread worker_;
};

/// Result of starting one project.
struct start_result {
  GUID guid{};
  std::shared_ptr<monitor_process> monitor;
  std::shared_ptr<platform::core::IZNQCalculation> calculation;
};
start_result start_calculation(const std::wstring& folder);
/// The running calculation the record names ("ComputerName", "port", "id"); empty when the
/// system object cannot connect to it.
std::shared_ptr<platform::core::IZNQCalculation> connect_calculation(const run_info& info);
/// The finish code at the start of the folder's "calculation_status.log"; 4 when unreadable.
int read_finish_code(const std::wstring& folder, bool& exists);

}  // namespace calvora
