// The dispatcher core: turns each new connection's first message into a session (a new
// solver client, a connection to an existing one, a solver's control or data connection, a
// file-service connection), launches solvers directly or through the launch queue, tells
// the monitors what happens to clients and runs the periodic link check.
#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remote/dispatcher/launch_queue.h"
#include "wire/message.h"
#include "remote/dispatcher/monitor_connections.h"
#include "remote/dispatcher/process_launcher.h"
#include "remote/dispatcher/processor.h"
#include "remote/dispatcher/task_store.h"

class service_client;

class dispatcher : public boost::enable_shared_from_this<dispatcher> {
 public:
  /// Loads the task store, gives the queue the cores of restored clients, starts the
  /// launcher (adopting or reporting the solvers of the previous run) and installs the
  /// queue's callbacks.
  /// The link timer's period for a `link_timeout` setting: one of 0 or less takes the default
  /// 60 s, since a timer that is already due when armed would spin an I/O thread on the check.
  static std::chrono::seconds link_period(int setting);

  dispatcher(std::shared_ptr<processor> proc, boost::shared_ptr<client_launcher> launcher,
             boost::shared_ptr<launch_queue> queue, std::chrono::seconds link_period);
  ~dispatcher();
  /// Makes the file service and arms the link timer. The core must be held by a shared pointer.
  void start();
  /// Cancels the link timer and closes every client connection.
  void stop();

  /// The server's entry: a connection and its complete first frame.
  void on_first_message(const connection_ptr& c, const message_ptr& frame);
  /// A client's solver ended (from the launcher's thread or the queue).
  void on_client_ended(const GUID& client);

  // Operations of the file service.
  bool stop_client(const GUID& client);
  bool pause_client(const GUID& client);
  bool resume_client(const GUID& client);
  void make_monitor(const connection_ptr& internal);
  std::vector<ZNQCoreMessageUtils::dispatcher_client_info> queued_tasks();
  bool rearrange_queue(const GUID& moved, const GUID& before, const message_ptr& frame);
  /// 1 queued, 2 known to the task store, 3 unknown.
  int client_state(const GUID& client);

  task_store& tasks() { return *tasks_; }
  monitor_connections& monitors() { return *monitors_; }
  const std::shared_ptr<processor>& proc() const { return processor_; }

 private:
  void launch_client(const client_launch_data& d, const connection_ptr& c,
                     const std::function<void()>& committed);
  void on_timer(const boost::system::error_code& ec);
  void arm_timer();
  void client_ended_now(const GUID& client);
  // A queued launch is on disk: its answer and the monitors' notice are sent from the shared
  // threads, together with the others that became durable meanwhile.
  struct queued_answer {
    connection_ptr connection;
    GUID client{};
    std::wstring name;
    std::wstring info;
    int cores = 0;
  };
  void acknowledge_queued(queued_answer a);
  void send_queued_answers();

  // The settings every first message needs, read once when the core is made: the
  // environment they come from is fixed for the process, and reading them per request cost
  // more than the request (registry look-ups under one process-wide lock).
  struct request_settings {
    std::string secret;
    GUID service_guid{};
    std::wstring proxy_hostname;
    int max_calc_cores = 0;
    int max_calc_cores_set = 0;  // the setting as given, 0 when absent (cluster jobs)
    int run_mode = 0;
  };
  static request_settings read_request_settings();

  std::shared_ptr<processor> processor_;
  const request_settings settings_;
  boost::shared_ptr<client_launcher> launcher_;
  boost::shared_ptr<service_client> service_;
  std::unique_ptr<task_store> tasks_;
  std::chrono::seconds link_period_;
  boost::asio::steady_timer timer_;
  boost::shared_ptr<launch_queue> queue_;
  boost::shared_ptr<monitor_connections> monitors_;
  message_ptr result_done_;
  message_ptr result_queued_;
  message_ptr result_no_client_;
  message_ptr result_failed_;
  // The launcher reports ends on its own thread, from the constructor on.
  std::mutex start_mutex_;
  std::vector<GUID> ended_at_start_;
  bool starting_ = true;
  bool destroyed_ = false;
  bool started_ = false;              // start() has run: self_ is (or was) the core
  boost::weak_ptr<dispatcher> self_;
  std::mutex answers_mutex_;
  std::vector<queued_answer> answers_;  // durable, not yet answered
};
