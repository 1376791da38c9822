// The file service: one object per process that answers the requests of service clients
// (listing, reading, uploading and removing files below the results folder, setting and
// machine queries, steering queued and running clients) and removes queued folders in the
// background.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <memory>
#include <mutex>
#include <vector>

#include "wire/connection.h"
#include "wire/message.h"
#include "remote/dispatcher/message_reader.h"
#include "remote/dispatcher/processor.h"

class dispatcher;
class internal_connection;

class service_client : public boost::enable_shared_from_this<service_client> {
 public:
  /// Makes the process-wide instance on the first call; every call returns it.
  static boost::shared_ptr<service_client> create(const std::shared_ptr<processor>& proc,
                                                  const boost::shared_ptr<dispatcher>& core);
  /// The instance; empty before create.
  static boost::shared_ptr<service_client> instance();
  /// Drops the instance (at shutdown).
  static void reset();
  ~service_client();

  /// A new in-process connection for a service client.
  bool create_connection(connection_ptr& out);
  /// Handles one complete frame; leaves a reply in `out` or sends itself. False for an id
  /// it does not handle (error 104 stored in the reader).
  bool handle_message(const message_ptr& frame, message_ptr& out, message_reader& reader,
                      const boost::shared_ptr<internal_connection>& c);
  /// Queues the folder named below the results folder for removal; always true.
  bool remove_directory(const std::wstring& path);
  /// One cleaning step: removes the queued folders, keeps those still present.
  void clean_temp();
  std::size_t pending_folders();
  const std::string& results_folder() const { return folder_; }

 private:
  service_client(const std::shared_ptr<processor>& proc, const boost::shared_ptr<dispatcher>& core);
  std::string full_path(const std::string& rel) const { return rel.empty() ? folder_ : folder_ + "/" + rel; }
  ZNQCoreMessageUtils::DispatcherFileList get_file_list(const std::wstring& dir);
  ZNQCoreMessageUtils::DispatcherFileList get_recursive_file_list(const std::wstring& dir,
                                                                  const std::wstring& mask, bool with_times);
  void send_file_part(const ZNQCoreMessageUtils::DispatcherGetFilePart& req,
                      const boost::shared_ptr<internal_connection>& c);
  int open_read(const std::wstring& path, std::string& display);

  std::shared_ptr<processor> processor_;
  boost::weak_ptr<dispatcher> core_;
  std::string folder_;
  int root_fd_ = -1;
  message_ptr system_info_;
  std::mutex pending_mutex_;
  std::vector<std::string> pending_;
};
