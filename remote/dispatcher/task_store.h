// The registry of the clients the dispatcher knows: one record per client GUID with its
// connection manager, kept (without the managers) in the journal "dispatcher_tasks" so
// that clients still running after a restart find their record again.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index_container.hpp>
#include <mutex>

#include "remote/dispatcher/connection_manager.h"
#include "remote/dispatcher/guid_utils.h"
#include "remote/dispatcher/persistent_journal.h"

struct client_data {
  GUID client{};
  int cores = 0;
  std::wstring name;
  std::wstring info;
  boost::shared_ptr<connection_manager> connections;
};

class task_store {
 public:
  /// Loads the journal of `folder`; `service` is the service entry's GUID (never stored).
  task_store(const std::string& folder, int total_cores, int max_log_size, const GUID& service);
  /// The client's manager; a new record (journaled) when the client is unknown.
  boost::shared_ptr<connection_manager> add_or_get(const GUID& client, const std::wstring& name,
                                                   const std::wstring& info, int cores);
  bool get(const GUID& client, client_data& out);
  /// Erases the record (journaled); false when there is none.
  bool remove(const GUID& client, client_data& out);
  /// Takes a service connection (and its peer) out of the service entry.
  void detach_from_service(const connection_ptr& c);
  /// Sends one DispatcherClientStart per record except the service entry.
  void announce_clients(const connection_ptr& c);
  /// The periodic sweep; returns the records it erased.
  std::vector<client_data> link_check();
  /// Copies of every record.
  std::vector<client_data> all();
  /// Sum of the cores of all records.
  int total_cores();
  std::size_t size();

 private:
  using container =
      boost::multi_index_container<client_data,
                                   boost::multi_index::indexed_by<boost::multi_index::hashed_unique<
                                       boost::multi_index::member<client_data, GUID, &client_data::client>,
                                       guid_utils::hash, guid_utils::equal>>>;
  void log(std::int32_t op, const client_data& d);
  std::vector<journal_record> snapshot();

  std::mutex mutex_;
  GUID service_;
  container clients_;
  persistent_journal journal_;
};
