// Task store.
#include "remote/dispatcher/task_store.h"

#include <boost/make_shared.hpp>

namespace {
journal_record encode(const client_data& d) {
  CZNQBasicArchive a;
  client_data c = d;
  std::int32_t cores = c.cores;
  a.serialize(c.client);
  a.serialize(cores);
  a.serialize(c.name);
  a.serialize(c.info);
  return a.bytes();
}
bool decode(const journal_record& r, client_data& d) {
  CZNQBasicArchive a(r.data(), r.size());
  std::int32_t cores = 0;
  const bool ok = a.serialize(d.client) && a.serialize(cores) && a.serialize(d.name) && a.serialize(d.info);
  d.cores = cores;
  return ok;
}
}  // namespace

task_store::task_store(const std::string& folder, int total_cores, int max_log_size, const GUID& service)
    : service_(service), journal_(folder, "dispatcher_tasks", max_log_size) {
  clients_.reserve(static_cast<std::size_t>(total_cores > 0 ? total_cores : 1) * 2);
  std::vector<journal_record> records;
  std::vector<journal_change> changes;
  journal_.load(records, changes);
  auto insert = [this](const journal_record& r) {
    client_data d;
    if (!decode(r, d) || d.client == service_) return;
    d.connections = boost::make_shared<connection_manager>();
    clients_.insert(d);
  };
  for (const auto& r : records) insert(r);
  for (const auto& c : changes) {
    if (c.op == 0) {
      insert(c.payload);
    } else if (c.op == 1) {
      CZNQBasicArchive a(c.payload.data(), c.payload.size());
      GUID g{};
      if (a.serialize(g)) clients_.erase(g);
    }
  }
  journal_.rewrite_after_load(snapshot());
}

std::vector<journal_record> task_store::snapshot() {
  std::vector<journal_record> out;
  for (const auto& d : clients_)
    if (!(d.client == service_)) out.push_back(encode(d));
  return out;
}

void task_store::log(std::int32_t op, const client_data& d) {
  journal_record payload;
  if (op == 0) {
    payload = encode(d);
  } else {
    CZNQBasicArchive a;
    GUID g = d.client;
    a.serialize(g);
    payload = a.bytes();
  }
  const bool empty = clients_.empty() || (clients_.size() == 1 && clients_.count(service_) == 1);
  journal_.log_change(
      op, payload, [this] { return snapshot(); }, empty);
}

boost::shared_ptr<connection_manager> task_store::add_or_get(const GUID& client, const std::wstring& name,
                                                             const std::wstring& info, int cores) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  if (it != clients_.end()) return it->connections;
  client_data d{client, cores, name, info, boost::make_shared<connection_manager>()};
  clients_.insert(d);
  if (!(client == service_)) log(0, d);
  return d.connections;
}

bool task_store::get(const GUID& client, client_data& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  if (it == clients_.end()) return false;
  out = *it;
  return true;
}

bool task_store::remove(const GUID& client, client_data& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  if (it == clients_.end()) return false;
  out = *it;
  clients_.erase(it);
  log(1, out);
  return true;
}

void task_store::detach_from_service(const connection_ptr& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(service_);
  if (it != clients_.end()) it->connections->remove_connection(c);
}

void task_store::announce_clients(const connection_ptr& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& d : clients_) {
    if (d.client == service_) continue;
    ZNQCoreMessageUtils::DispatcherClientStart rec{d.client, d.name, d.info, d.cores, 0};
    send_message(c, make_frame(58, rec));
  }
}

std::vector<client_data> task_store::link_check() {
  std::vector<client_data> erased;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    auto& m = it->connections;
    if (m->is_expired()) {
      client_data d = *it;
      it = clients_.erase(it);
      log(1, d);
      erased.push_back(d);
      continue;
    }
    if (m->has_connections()) {
      m->expire_waiting();
    } else {
      m->mark_expired();
    }
    ++it;
  }
  return erased;
}

std::vector<client_data> task_store::all() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<client_data>(clients_.begin(), clients_.end());
}

int task_store::total_cores() {
  int sum = 0;
  for (const auto& d : clients_) sum += d.cores;
  return sum;
}

std::size_t task_store::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.size();
}
