// Internal launch queue.
#include "remote/dispatcher/launch_queue.h"

#include <boost/make_shared.hpp>

#include "wire/archive.h"
#include "remote/dispatcher/log.h"
#include "remote/dispatcher/solver_activator.h"

journal_record encode_launch(const client_launch_data& d) {
  CZNQBasicArchive a;
  client_launch_data c = d;
  std::int32_t cores = c.cores;
  a.serialize(c.client);
  a.serialize(cores);
  a.serialize(c.command_line);
  a.serialize(c.name);
  a.serialize(c.info);
  return a.bytes();
}

bool decode_launch(const journal_record& r, client_launch_data& d) {
  CZNQBasicArchive a(r.data(), r.size());
  std::int32_t cores = 0;
  const bool ok = a.serialize(d.client) && a.serialize(cores) && a.serialize(d.command_line) &&
                  a.serialize(d.name) && a.serialize(d.info);
  d.cores = cores;
  return ok;
}

static journal_record encode_key(const GUID& g) {
  CZNQBasicArchive a;
  GUID c = g;
  a.serialize(c);
  return a.bytes();
}

launch_queue_internal::launch_queue_internal(const std::string& folder, int total_cores, int max_log_size)
    : total_cores_(total_cores),
      free_cores_(total_cores),
      journal_(folder, "dispatcher_queue", max_log_size) {
  launches_.get<by_client>().reserve(static_cast<std::size_t>(total_cores > 0 ? total_cores : 1) * 10);
  std::vector<journal_record> records;
  std::vector<journal_change> changes;
  journal_.load(records, changes);
  for (const auto& r : records) {
    client_launch_data d;
    if (decode_launch(r, d)) launches_.push_back(d);
  }
  for (const auto& c : changes) {
    if (c.op == 0) {
      client_launch_data d;
      if (decode_launch(c.payload, d)) launches_.push_back(d);
    } else if (c.op == 1) {
      CZNQBasicArchive a(c.payload.data(), c.payload.size());
      GUID g{};
      if (a.serialize(g)) launches_.get<by_client>().erase(g);
    }
  }
  // A restored launch that can never fit would block the queue for good.
  for (auto it = launches_.begin(); it != launches_.end();) {
    if (it->cores > total_cores_) {
      dlog(1, "[dispatcher]: queued launch of " + guid_to_string(it->client) +
                  " asks more cores than the machine has; dropped");
      it = launches_.erase(it);
    } else {
      ++it;
    }
  }
  journal_.rewrite_after_load(snapshot());
}

std::vector<journal_record> launch_queue_internal::snapshot() {
  std::vector<journal_record> out;
  for (const auto& d : starting_) out.push_back(encode_launch(d));
  for (const auto& d : launches_) out.push_back(encode_launch(d));
  return out;
}

void launch_queue_internal::log(std::int32_t op, const client_launch_data& d) {
  journal_.log_change(
      op, op == 0 ? encode_launch(d) : encode_key(d.client), [this] { return snapshot(); },
      launches_.empty() && starting_.empty());
}

void launch_queue_internal::set_callbacks(start_callback start, died_callback) { start_ = std::move(start); }

launch_queue::push_result launch_queue_internal::push(const client_launch_data& d) {
  return push_async(d, {});
}

launch_queue::push_result launch_queue_internal::push_async(const client_launch_data& d,
                                                            std::function<void()> durable) {
  if (d.cores > total_cores_ || d.cores < 0) return refused;
  // The entry is made before the lock is taken: the lock is held for the queue and the write.
  const std::string entry = persistent_journal::make_entry(0, encode_launch(d));
  std::unique_lock<std::mutex> lock(mutex_);
  if (launches_.empty() && d.cores <= free_cores_) {
    free_cores_ -= d.cores;
    return start_now;
  }
  // A launch queued already (a resent request) is answered once what is written is durable.
  std::uint64_t seq = journal_.written();
  if (launches_.get<by_client>().count(d.client) == 0) {
    launches_.push_back(d);
    // Written under the lock (so entries keep their order), synced after it, so that
    // concurrent submissions share one disk sync; the caller answers only after the sync.
    seq = journal_.log_change_unsynced(entry, [this] { return snapshot(); }, false);
  }
  lock.unlock();
  if (durable)
    journal_.sync_then(seq, std::move(durable));
  else
    journal_.sync(seq);
  return queued;
}

void launch_queue_internal::release_cores(int n) {
  std::vector<client_launch_data> start_list;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_cores_ += n;
    if (free_cores_ > total_cores_) free_cores_ = total_cores_;
    while (!launches_.empty()) {
      const client_launch_data& first = launches_.front();
      if (first.cores > free_cores_) break;
      free_cores_ -= first.cores;
      start_list.push_back(first);
      starting_.push_back(first);
      launches_.pop_front();
    }
  }
  for (const auto& d : start_list) {
    auto forget = [this, d] {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = starting_.begin(); it != starting_.end(); ++it)
        if (it->client == d.client) {
          starting_.erase(it);
          log(1, d);
          break;
        }
    };
    start_(d, boost::make_shared<solver_activator>(d.client), forget);
    forget();  // in case the start path never reached its commit point
  }
}

bool launch_queue_internal::remove(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& idx = launches_.get<by_client>();
  auto it = idx.find(client);
  if (it == idx.end()) return false;
  client_launch_data d = *it;
  idx.erase(it);
  log(1, d);
  return true;
}

bool launch_queue_internal::contains(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  return launches_.get<by_client>().count(client) != 0;
}

bool launch_queue_internal::rearrange(const GUID& moved, const GUID& before) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& idx = launches_.get<by_client>();
  auto m = idx.find(moved);
  if (m == idx.end()) return false;
  auto ms = launches_.project<0>(m);
  if (platform::GuidIsNull(before)) {
    launches_.relocate(launches_.end(), ms);
  } else {
    auto b = idx.find(before);
    if (b == idx.end()) return false;
    launches_.relocate(launches_.project<0>(b), ms);
  }
  // The order lives in the dump: written now so that a restart keeps it.
  journal_.rewrite(snapshot());
  return true;
}

void launch_queue_internal::for_each(const std::function<void(const client_launch_data&)>& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& d : launches_) f(d);
}

std::size_t launch_queue_internal::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return launches_.size();
}

int launch_queue_internal::reserve_cores(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (n > free_cores_) return free_cores_;
  free_cores_ -= n;
  return free_cores_;
}

int launch_queue_internal::free_cores() {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_cores_;
}
