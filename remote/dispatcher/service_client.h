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
class file_buffer;
class file_writer;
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
  // The handlers of the requests, each giving the reply body.
  ZNQCoreMessageUtils::DispatcherRemoteFilePath get_solver_path(
      const ZNQCoreMessageUtils::DispatcherQuerySolverPath& req);
  /// `writer` is the new file's writer, empty when it could not be made.
  ZNQCoreMessageUtils::DispatcherRemoteFilePath create_remote_file(
      const ZNQCoreMessageUtils::DispatcherCopyFile& req, boost::shared_ptr<file_writer>& writer);
  /// `file` is the opened file (not open when it could not be).
  ZNQCoreMessageUtils::DispatcherResult get_file(const ZNQCoreMessageUtils::DispatcherGetFile& req,
                                                 boost::shared_ptr<file_buffer>& file);
  ZNQCoreMessageUtils::DispatcherFileSize get_file_and_size(
      const ZNQCoreMessageUtils::DispatcherGetFileAndSize& req, boost::shared_ptr<file_buffer>& file);
  ZNQCoreMessageUtils::DispatcherResult check_directory(
      const ZNQCoreMessageUtils::DispatcherCheckDirectory& req);
  /// The answer to a client-state request: 68 queued, 58 known, 59 unknown.
  void client_state(const ZNQCoreMessageUtils::dispatcher_transfer_guid<71>& req, message_ptr& out);
  boost::shared_ptr<file_buffer> open_whole_file(const std::wstring& path);
  // The reply of a whole-file read: with its file sent after it when the file is open, else
  // left in `out` alone.
  static void send_whole_file(const message_ptr& reply, const boost::shared_ptr<file_buffer>& file,
                              message_ptr& out, const boost::shared_ptr<internal_connection>& c);
  ZNQCoreMessageUtils::DispatcherFileList get_file_list(const std::wstring& dir);
  ZNQCoreMessageUtils::DispatcherFileList get_recursive_file_list(const std::wstring& dir,
                                                                  const std::wstring& mask);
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
