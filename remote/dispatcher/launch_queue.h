// Launch queues: whether a solver launch may start now or must wait, the waiting launches
// in order, and their later start through a callback into the dispatcher core. The dummy
// queue starts everything at once; the internal queue (run mode 3) is a persistent
// first-in first-out queue limited by the machine's cores. A cluster queue (run mode 4)
// implements the same interface and calls the same callbacks.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "wire/connection.h"
#include "remote/dispatcher/guid_utils.h"
#include "remote/dispatcher/persistent_journal.h"

/// One requested solver launch.
struct client_launch_data {
  GUID client{};
  int cores = 0;
  std::wstring command_line;
  std::wstring name;
  std::wstring info;
};

/// Starts a launch that left the queue. `connection` is the solver activator made for it;
/// `committed` must be called once the launch is recorded as started (before the process
/// is created), so that the queue can durably forget it.
using start_callback = std::function<void(const client_launch_data& launch, const connection_ptr& connection,
                                          const std::function<void()>& committed)>;
/// A launch run by the queue itself has ended (the cluster queue).
using died_callback = std::function<void(const GUID& client)>;

class launch_queue {
 public:
  enum push_result { start_now, queued, refused };

  virtual void set_callbacks(start_callback start, died_callback died) = 0;
  /// start_now: the caller starts the launch (its cores are counted); queued: it will be
  /// started through the start callback; refused: it can never run here.
  virtual push_result push(const client_launch_data& d) = 0;
  /// As push, but a queued launch is answered through `durable` (called once, perhaps on
  /// another thread) when it is on disk, instead of push waiting for that.
  virtual push_result push_async(const client_launch_data& d, std::function<void()> durable) {
    const push_result r = push(d);
    if (r == queued && durable) durable();
    return r;
  }
  /// A running launch of n cores ended; waiting launches that now fit are started.
  virtual void release_cores(int n) = 0;
  /// Takes a waiting launch out; true when one was removed.
  virtual bool remove(const GUID& client) = 0;
  virtual bool contains(const GUID& client) = 0;
  /// Moves `moved` just before `before` (the null GUID: to the end); true when it changed.
  virtual bool rearrange(const GUID& moved, const GUID& before) = 0;
  /// Calls f for every waiting launch in order (f must not call the queue).
  virtual void for_each(const std::function<void(const client_launch_data&)>& f) = 0;
  virtual std::size_t size() = 0;
  /// Counts cores already in use by restored clients; answers the free cores.
  virtual int reserve_cores(int n) = 0;
  /// Ends a running launch that the queue runs itself (the cluster queue); its end is
  /// reported through the died callback. False when the queue runs no such launch.
  virtual bool terminate(const GUID&) { return false; }
  /// Whether launches can be started in this mode at all.
  virtual bool can_launch() const { return true; }
  /// The cluster job that runs or ran the client's launch; 0 when none is known.
  virtual int job_of(const GUID&) { return 0; }
  virtual ~launch_queue() = default;
};

/// No queueing: every launch starts at once.
class launch_queue_dummy : public launch_queue {
 public:
  void set_callbacks(start_callback, died_callback) override {}
  push_result push(const client_launch_data&) override { return start_now; }
  void release_cores(int) override {}
  bool remove(const GUID&) override { return false; }
  bool contains(const GUID&) override { return false; }
  bool rearrange(const GUID&, const GUID&) override { return false; }
  void for_each(const std::function<void(const client_launch_data&)>&) override {}
  std::size_t size() override { return 0; }
  int reserve_cores(int) override { return 0; }
};

/// Record bytes of a launch in the journal.
journal_record encode_launch(const client_launch_data& d);
bool decode_launch(const journal_record& r, client_launch_data& d);

/// The persistent queue of run mode 3, limited by `total_cores`.
class launch_queue_internal : public launch_queue {
 public:
  launch_queue_internal(const std::string& folder, int total_cores, int max_log_size);
  void set_callbacks(start_callback start, died_callback died) override;
  push_result push(const client_launch_data& d) override;
  push_result push_async(const client_launch_data& d, std::function<void()> durable) override;
  void release_cores(int n) override;
  bool remove(const GUID& client) override;
  bool contains(const GUID& client) override;
  bool rearrange(const GUID& moved, const GUID& before) override;
  void for_each(const std::function<void(const client_launch_data&)>& f) override;
  std::size_t size() override;
  int reserve_cores(int n) override;
  int free_cores();

 private:
  struct by_client {};
  using container = boost::multi_index_container<
      client_launch_data,
      boost::multi_index::indexed_by<
          boost::multi_index::sequenced<>,
          boost::multi_index::hashed_unique<
              boost::multi_index::tag<by_client>,
              boost::multi_index::member<client_launch_data, GUID, &client_launch_data::client>,
              guid_utils::hash, guid_utils::equal>>>;
  void log(std::int32_t op, const client_launch_data& d);  // mutex held
  std::vector<journal_record> snapshot();                  // mutex held

  std::mutex mutex_;
  int total_cores_;
  int free_cores_;
  container launches_;
  std::vector<client_launch_data> starting_;  // left the queue, not yet recorded as started
  persistent_journal journal_;
  start_callback start_;
};
