// The dispatcher's frame (24-byte header: 16-byte tag, int32 id, int32 body size; then the
// body) and the message bodies of its TCP protocol.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <utility>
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

/// Base of every message class, instantiated on the class itself. Its table holds `serialize`
/// first, then the destructor; a class is built from its fields by its constructor, in field
/// order, each field after the given ones taking its default.
template <class T>
class BasicDispatcherMessage {
 public:
  /// Writes (storing archive) or reads the body's fields; false when one cannot be carried.
  virtual bool serialize(CZNQBasicArchive& a) = 0;
  virtual ~BasicDispatcherMessage() = default;

 protected:
  BasicDispatcherMessage() = default;
  BasicDispatcherMessage(const BasicDispatcherMessage&) = default;
  BasicDispatcherMessage& operator=(const BasicDispatcherMessage&) = default;
};

/// Record of a solver client: GUID, name, info, cores, reserved.
struct dispatcher_client_info : BasicDispatcherMessage<dispatcher_client_info> {
  dispatcher_client_info(const GUID& client = {}, std::wstring name = {}, std::wstring info = {},
                         std::int32_t cores = 0, std::int32_t reserved = 0)
      : client(client), name(std::move(name)), info(std::move(info)), cores(cores), reserved(reserved) {}
  GUID client{};
  std::wstring name;
  std::wstring info;
  std::int32_t cores = 0;
  std::int32_t reserved = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Message 58, to monitors: a client was started.
using DispatcherClientStart = dispatcher_client_info;
/// Message 68, to monitors: a launch was queued.
using DispatcherClientAddedToQueue = dispatcher_client_info;

/// First message 28 or 47: command line and the client record, then (optional, after the
/// record; clients that need none leave it out) the secret of `service_client_secret`.
struct DispatcherCreateNew : BasicDispatcherMessage<DispatcherCreateNew> {
  DispatcherCreateNew(std::wstring command_line = {}, dispatcher_client_info client = {}, std::wstring secret = {})
      : command_line(std::move(command_line)), client(std::move(client)), secret(std::move(secret)) {}
  std::wstring command_line;
  dispatcher_client_info client;
  std::wstring secret;
  bool serialize(CZNQBasicArchive& a) override;
};

/// The first messages 28 and 47 by their id: one body for both.
template <std::int32_t N>
using DispatcherCreateNew_t = DispatcherCreateNew;

/// First message 29: client GUID and two texts (the first carries a service client's secret).
struct DispatcherConnectToExisting : BasicDispatcherMessage<DispatcherConnectToExisting> {
  DispatcherConnectToExisting(const GUID& client = {}, std::wstring first = {}, std::wstring second = {})
      : client(client), first(std::move(first)), second(std::move(second)) {}
  GUID client{};
  std::wstring first;
  std::wstring second;
  bool serialize(CZNQBasicArchive& a) override;
};

/// The first message of a service connection (id 29): the service client's GUID; the first text
/// carries this computer's service secret (empty when none is set), the second is empty.
struct DispatcherConnectToService : DispatcherConnectToExisting {
  DispatcherConnectToService();
};

/// Reply 30.
struct DispatcherResult : BasicDispatcherMessage<DispatcherResult> {
  DispatcherResult(std::int32_t result = 3) : result(result) {}
  std::int32_t result = 3;
  bool serialize(CZNQBasicArchive& a) override { return a.serialize(result); }
};

/// One GUID: the body of ids 43, 44, 52, 53, 59 and 71 (read as this where the id decides later).
struct guid_message : BasicDispatcherMessage<guid_message> {
  guid_message(const GUID& client = {}) : client(client) {}
  GUID client{};
  bool serialize(CZNQBasicArchive& a) override { return a.serialize(client); }
};
/// The GUID messages by their id: one body for all.
template <std::int32_t N>
using dispatcher_transfer_guid = guid_message;

/// One text (requests 31, 35, 37, 41, 54).
struct text_request : BasicDispatcherMessage<text_request> {
  text_request(std::wstring text = {}) : text(std::move(text)) {}
  std::wstring text;
  bool serialize(CZNQBasicArchive& a) override { return a.serialize(text); }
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
struct SolverConnectToServer : BasicDispatcherMessage<SolverConnectToServer> {
  bool serialize(CZNQBasicArchive&) override { return true; }
};

/// Result and, when 0, a text: reply 32 and request 34, one type, so both start at 3 (a
/// request 34 without a body reads as a failure).
struct DispatcherRemoteFilePath : BasicDispatcherMessage<DispatcherRemoteFilePath> {
  DispatcherRemoteFilePath(std::int32_t result = 3, std::wstring path = {}) : result(result), path(std::move(path)) {}
  std::int32_t result = 3;
  std::wstring path;
  bool serialize(CZNQBasicArchive& a) override;
};
using DispatcherGetFile = DispatcherRemoteFilePath;

/// Request 33: path and size of an upload.
struct DispatcherCopyFile : BasicDispatcherMessage<DispatcherCopyFile> {
  DispatcherCopyFile(std::wstring path = {}, std::uint64_t size = 0) : path(std::move(path)), size(size) {}
  std::wstring path;
  std::uint64_t size = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Reply 36: listing (result preset to 3, so a reply without a body reads as a failure).
struct DispatcherFileList : BasicDispatcherMessage<DispatcherFileList> {
  struct entry {
    std::wstring name;
    std::uint64_t size = 0;
  };
  DispatcherFileList(std::int32_t result = 3, std::vector<entry> files = {})
      : result(result), files(std::move(files)) {}
  std::int32_t result = 3;
  std::vector<entry> files;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Reply 39 (result 0 unless given: a reply without a body reads as result 0).
struct DispatcherSystemInfo : BasicDispatcherMessage<DispatcherSystemInfo> {
  DispatcherSystemInfo(std::int32_t result = 0, std::uint64_t memory = 0, std::int32_t cores = 0, bool flag = false,
                       std::int32_t core_limit = 0)
      : result(result), memory(memory), cores(cores), flag(flag), core_limit(core_limit) {}
  std::int32_t result = 0;
  std::uint64_t memory = 0;
  std::int32_t cores = 0;
  bool flag = false;
  std::int32_t core_limit = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Reply 46 (result 0 unless given).
struct DispatcherRunMode : BasicDispatcherMessage<DispatcherRunMode> {
  DispatcherRunMode(std::int32_t result = 0, std::int32_t run_mode = 0) : result(result), run_mode(run_mode) {}
  std::int32_t result = 0;
  std::int32_t run_mode = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Reply 48 (result 0 unless given).
struct DispatcherSchedulerStdOut : BasicDispatcherMessage<DispatcherSchedulerStdOut> {
  DispatcherSchedulerStdOut(std::int32_t result = 0, std::wstring text = {}) : result(result), text(std::move(text)) {}
  std::int32_t result = 0;
  std::wstring text;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Request 51.
struct DispatcherStopClient : BasicDispatcherMessage<DispatcherStopClient> {
  DispatcherStopClient(const GUID& client = {}, bool flag = false) : client(client), flag(flag) {}
  GUID client{};
  bool flag = false;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Reply 55 (result 0 unless given).
struct DispatcherFileSize : BasicDispatcherMessage<DispatcherFileSize> {
  DispatcherFileSize(std::int32_t result = 0, std::uint64_t size = 0) : result(result), size(size) {}
  std::int32_t result = 0;
  std::uint64_t size = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Request 60.
struct DispatcherRecursiveFileList : BasicDispatcherMessage<DispatcherRecursiveFileList> {
  DispatcherRecursiveFileList(std::wstring directory = {}, std::wstring mask = {})
      : directory(std::move(directory)), mask(std::move(mask)) {}
  std::wstring directory;
  std::wstring mask;
  bool serialize(CZNQBasicArchive& a) override;
};

/// Request 61 (status preset to 3: a request without a body reads as a failure).
struct DispatcherGetFilePart : BasicDispatcherMessage<DispatcherGetFilePart> {
  DispatcherGetFilePart(std::int32_t result = 3, std::wstring path = {}, std::uint64_t offset = 0,
                        std::uint64_t length = 0)
      : result(result), path(std::move(path)), offset(offset), length(length) {}
  std::int32_t result = 3;
  std::wstring path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool serialize(CZNQBasicArchive& a) override;
};

/// The waiting launches, in queue order.
struct dispatcher_task_list : BasicDispatcherMessage<dispatcher_task_list> {
  dispatcher_task_list(std::vector<dispatcher_client_info> tasks = {}) : tasks(std::move(tasks)) {}
  std::vector<dispatcher_client_info> tasks;
  bool serialize(CZNQBasicArchive& a) override;
};
/// Reply 67 by its id.
template <std::int32_t N>
using DispatcherTasks = dispatcher_task_list;

/// Request and monitor message 70.
struct DispatcherQueueRearrange : BasicDispatcherMessage<DispatcherQueueRearrange> {
  DispatcherQueueRearrange(const GUID& moved = {}, const GUID& before = {}) : moved(moved), before(before) {}
  GUID moved{};
  GUID before{};
  bool serialize(CZNQBasicArchive& a) override { return a.serialize(moved) && a.serialize(before); }
};

}  // namespace ZNQCoreMessageUtils
