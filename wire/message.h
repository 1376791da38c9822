// The dispatcher's frame (24-byte header: 16-byte tag, int32 id, int32 body size; then the
// body) and the message bodies of its TCP protocol.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/guid.h"
#include "wire/archive.h"

class connection;

/// Size of a frame header on the wire.
inline constexpr std::size_t kHeaderSize = 24;
/// Largest body a header may announce.
inline constexpr std::uint32_t kMaxBodySize = 0xFFFFF;

/// Ordinary message tag {7921AB96-37A5-4571-AF64-4DBBD84641FE}.
const GUID& dispatcher_message_tag();

/// One frame: header bytes as on the wire, the received body, the outgoing archive.
class CMessage {
 public:
  CMessage() : header_{} {}
  unsigned char* header() { return header_; }
  const unsigned char* header() const { return header_; }
  GUID tag() const;
  void set_tag(const GUID& g);
  std::int32_t id() const;
  void set_id(std::int32_t id);
  std::uint32_t size() const;
  void set_size(std::uint32_t n);
  /// Received body bytes.
  std::vector<char>& body() { return body_; }
  const std::vector<char>& body() const { return body_; }
  /// Outgoing body.
  CZNQOArchive& archive() { return out_; }

 private:
  unsigned char header_[kHeaderSize];
  std::vector<char> body_;
  CZNQOArchive out_;
};
using message_ptr = boost::shared_ptr<CMessage>;

/// A frame with the given tag and id, size 0 and an empty archive.
message_ptr create_dispatcher_message(const GUID& tag, std::int32_t id);
/// Serialises `body` into a new frame and sets its size.
template <class Body>
message_ptr make_frame(std::int32_t id, Body& body, const GUID& tag = dispatcher_message_tag()) {
  message_ptr m = create_dispatcher_message(tag, id);
  body.serialize(m->archive());
  m->set_size(static_cast<std::uint32_t>(m->archive().size()));
  return m;
}
/// Sends header and archive of the frame as one write; nothing for an empty connection.
void send_message(const boost::shared_ptr<connection>& c, const message_ptr& m);
/// True for the ordinary tag and a body size (unsigned) of at most 0xFFFFF.
bool is_valid_header(const CMessage& m);
/// Reads the body of `m` into `body` when its size is above 0; the result of the reading.
template <class Body>
bool read_body(const CMessage& m, Body& body) {
  if (m.size() == 0 || m.body().empty()) return true;
  CZNQIArchive a(m.body().data(), m.body().size());
  return body.serialize(a);
}

/// Lower-case text of a GUID without braces, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x".
std::string guid_to_string(const GUID& g);

namespace ZNQCoreMessageUtils {

/// Result codes of DispatcherResult.
enum : std::int32_t { kDone = 0, kFailed = 3, kDropped = 23, kNoClient = 31, kQueued = 33 };

/// What a DispatcherResult code means, in words ("failed", "waiting in the launch queue"); a
/// code outside the five is named as unknown.
std::string DispatcherResultMeaning(std::int32_t code);

/// Record of a solver client: GUID, name, info, cores, reserved.
struct dispatcher_client_info {
  GUID client{};
  std::wstring name;
  std::wstring info;
  std::int32_t cores = 0;
  std::int32_t reserved = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// Message 58, to monitors: a client was started.
using DispatcherClientStart = dispatcher_client_info;
/// Message 68, to monitors: a launch was queued.
using DispatcherClientAddedToQueue = dispatcher_client_info;

/// First message 28 or 47: command line and the client record, then (optional, after the
/// record; clients that need none leave it out) the secret of `service_client_secret`.
struct DispatcherCreateNew {
  std::wstring command_line;
  dispatcher_client_info client;
  std::wstring secret;
  bool serialize(CZNQBasicArchive& a);
};

/// The first messages 28 and 47 by their id: one body for both.
template <std::int32_t N>
using DispatcherCreateNew_t = DispatcherCreateNew;

/// First message 29: client GUID and two texts (the first carries a service client's secret).
struct DispatcherConnectToExisting {
  GUID client{};
  std::wstring first;
  std::wstring second;
  bool serialize(CZNQBasicArchive& a);
};

/// The first message of a service connection (id 29): the service client's GUID; the first text
/// carries this computer's service secret (empty when none is set), the second is empty.
struct DispatcherConnectToService : DispatcherConnectToExisting {
  DispatcherConnectToService();
};

/// Reply 30.
struct DispatcherResult {
  std::int32_t result = 3;
  bool serialize(CZNQBasicArchive& a) { return a.serialize(result); }
};

/// One GUID: the body of ids 43, 44, 52, 53, 59 and 71 (read as this where the id decides later).
struct guid_message {
  GUID client{};
  bool serialize(CZNQBasicArchive& a) { return a.serialize(client); }
};
/// The GUID messages by their id: one body for all.
template <std::int32_t N>
using dispatcher_transfer_guid = guid_message;

/// One text (requests 31, 35, 37, 41, 54).
struct text_request {
  std::wstring text;
  bool serialize(CZNQBasicArchive& a) { return a.serialize(text); }
};
// The requests whose body is one text: one body, one serialize, a name for each request.
/// Request 31: the name the solver path is asked for under.
using DispatcherQuerySolverPath = text_request;
/// Request 35: the folder to list.
using DispatcherGetFileList = text_request;
/// Request 37: the folder to remove.
using DispatcherDeleteDirectory = text_request;
/// Request 41: the folder to test for writing.
using DispatcherCheckDirectory = text_request;
/// Request 54: the file to send with its size.
using DispatcherGetFileAndSize = text_request;

/// Message 42, no body: asks the solver for one more data connection.
struct SolverConnectToServer {
  bool serialize(CZNQBasicArchive&) { return true; }
};

/// Result and, when 0, a text (reply 32; request 34 with result preset to 3).
struct DispatcherRemoteFilePath {
  std::int32_t result = 3;
  std::wstring path;
  bool serialize(CZNQBasicArchive& a);
};
using DispatcherGetFile = DispatcherRemoteFilePath;

/// Request 33: path and size of an upload.
struct DispatcherCopyFile {
  std::wstring path;
  std::uint64_t size = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// Reply 36: listing. Asked for with times (request 60's trailing flag), the entries are
/// followed by a uint64 count equal to theirs and each file's modification time, uint64
/// nanoseconds since 1970, in entry order; a reader that does not look for them ignores them.
struct DispatcherFileList {
  struct entry {
    std::wstring name;
    std::uint64_t size = 0;
  };
  std::int32_t result = 3;
  std::vector<entry> files;
  /// One per file when the listing carries times; empty otherwise.
  std::vector<std::uint64_t> times;
  bool serialize(CZNQBasicArchive& a);
};

/// Reply 39.
struct DispatcherSystemInfo {
  std::int32_t result = 3;
  std::uint64_t memory = 0;
  std::int32_t cores = 0;
  bool flag = false;
  std::int32_t core_limit = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// Reply 46.
struct DispatcherRunMode {
  std::int32_t result = 3;
  std::int32_t run_mode = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// Reply 48.
struct DispatcherSchedulerStdOut {
  std::int32_t result = 3;
  std::wstring text;
  bool serialize(CZNQBasicArchive& a);
};

/// Request 51.
struct DispatcherStopClient {
  GUID client{};
  bool flag = false;
  bool serialize(CZNQBasicArchive& a);
};

/// Reply 55.
struct DispatcherFileSize {
  std::int32_t result = 3;
  std::uint64_t size = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// Request 60. `with_times` travels as one trailing byte, only when set: a dispatcher that
/// does not know it reads the request as before and answers without times.
struct DispatcherRecursiveFileList {
  std::wstring directory;
  std::wstring mask;
  bool with_times = false;
  bool serialize(CZNQBasicArchive& a);
};

/// Request 61.
struct DispatcherGetFilePart {
  std::int32_t result = 3;
  std::wstring path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool serialize(CZNQBasicArchive& a);
};

/// The waiting launches, in queue order.
struct dispatcher_task_list {
  std::vector<dispatcher_client_info> tasks;
  bool serialize(CZNQBasicArchive& a);
};
/// Reply 67 by its id.
template <std::int32_t N>
using DispatcherTasks = dispatcher_task_list;

/// Request and monitor message 70.
struct DispatcherQueueRearrange {
  GUID moved{};
  GUID before{};
  bool serialize(CZNQBasicArchive& a) { return a.serialize(moved) && a.serialize(before); }
};

}  // namespace ZNQCoreMessageUtils
