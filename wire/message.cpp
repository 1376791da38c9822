// Frame, header check and message bodies.
#include "wire/message.h"

#include <cstdio>
#include <cstring>

#include "wire/connection.h"

// The text is parsed once, on the first call, and the reference stays good for the rest of the
// program; initialisation of a local static is thread-safe.
const GUID& dispatcher_message_tag() {
  static const GUID tag = platform::GuidFromString(L"{7921AB96-37A5-4571-AF64-4DBBD84641FE}").value();
  return tag;
}

GUID CMessage::tag() const { return platform::GuidFromBytes(header_); }
void CMessage::set_tag(const GUID& g) {
  auto b = platform::GuidToBytes(g);
  std::memcpy(header_, b.data(), 16);
}
// The number is put together byte by byte, lowest first, so the result does not depend on the
// machine's byte order or on alignment: 01 02 00 00 gives 1 + 2 * 256 = 513. Each byte is widened
// before its shift, which keeps the top one out of the sign bit of an int.
static std::uint32_t get_u32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
// The reverse of get_u32: 300 is stored as 2C 01 00 00.
static void put_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// The id passes through an unsigned value in both directions, so a negative id keeps its bits.
std::int32_t CMessage::id() const { return static_cast<std::int32_t>(get_u32(header_ + 16)); }
void CMessage::set_id(std::int32_t id) { put_u32(header_ + 16, static_cast<std::uint32_t>(id)); }
std::uint32_t CMessage::size() const { return get_u32(header_ + 20); }
void CMessage::set_size(std::uint32_t n) { put_u32(header_ + 20, n); }

message_ptr create_dispatcher_message(const GUID& tag, std::int32_t id) {
  message_ptr m(new CMessage);
  m->set_tag(tag);
  m->set_id(id);
  return m;
}

void send_message(const boost::shared_ptr<connection>& c, const message_ptr& m) {
  if (!c || !m) return;
  // Shared frames (the core's fixed replies) go to many connections at once, whose sends may
  // be reading the header while this runs: the size is written only when it changes.
  const std::size_t n = m->archive().size();
  if (m->size() != n) m->set_size(static_cast<std::uint32_t>(n));
  // Both blocks point into the frame itself and share ownership of it, so no bytes are copied and
  // the frame lives until the last block is released. Its archive must therefore not be changed
  // while a write may still be pending, since that could move or alter the bytes.
  shared_bytes head{boost::shared_ptr<const char>(m, reinterpret_cast<const char*>(m->header())),
                    kHeaderSize};
  shared_bytes body{boost::shared_ptr<const char>(m, m->archive().data()), n};
  c->write(head, body);
}

// Stricter than check_reply_header: only the ordinary tag passes. A body of exactly kMaxBodySize
// is still accepted.
bool is_valid_header(const CMessage& m) {
  return m.size() <= kMaxBodySize && m.tag() == dispatcher_message_tag();
}

std::string guid_to_string(const GUID& g) {
  // The text takes 36 characters and the closing zero, so 40 is enough. It is lower-case and
  // without braces, unlike the form the tag is parsed from.
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return text;
}

namespace ZNQCoreMessageUtils {

bool dispatcher_client_info::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(client)) return false;
  // Loading is tolerant: every later field is tried in turn, one that cannot be read keeps its
  // default and the next is read after it; storing fails on the first field that fails.
  bool ok = a.serialize(name);
  // The call stands to the left of && on purpose: with `ok` first, one failed field would keep the
  // later ones from being tried.
  ok = a.serialize(info) && ok;
  ok = a.serialize(cores) && ok;
  ok = a.serialize(reserved) && ok;
  return a.IsStoring() ? ok : true;
}

bool DispatcherCreateNew::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(command_line) || !client.serialize(a)) return false;
  // The secret comes last and is optional: an empty one is left out when storing, and a body that
  // ends before it still loads, with the secret cleared.
  if (a.IsStoring()) return secret.empty() || a.serialize(secret);
  if (!a.serialize(secret)) secret.clear();
  return true;
}

bool DispatcherConnectToExisting::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(client)) return false;
  // Tolerant loading, as for the client record.
  bool ok = a.serialize(first);
  ok = a.serialize(second) && ok;
  return a.IsStoring() ? ok : true;
}

bool DispatcherRemoteFilePath::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  // A non-zero result is the whole body, for storing as for loading, so `path` is neither written
  // nor touched. The other replies that begin with a result follow the same rule.
  if (result != 0) return true;
  return a.serialize(path);
}

bool DispatcherCopyFile::serialize(CZNQBasicArchive& a) {
  return a.serialize(path) && a.serialize(size, true);
}

bool DispatcherFileList::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  std::uint64_t count = files.size();
  if (!a.serialize(count, true)) return false;
  if (!a.IsStoring()) {
    // Each entry takes at least 12 bytes: a count larger than the body is a lie.
    if (count > a.remaining() / 12) return false;
    // With 120 bytes left, at most 10 entries get this far. Resizing also drops surplus entries
    // from an earlier use of the object, and the loop below then fills those that remain.
    files.resize(count);
  }
  for (auto& f : files)
    if (!a.serialize(f.name) || !a.serialize(f.size, true)) return false;
  return true;
}

bool DispatcherSystemInfo::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  if (!a.serialize(memory, true) || !a.serialize(cores) || !a.serialize(flag)) return false;
  // A body that ends before this field is still accepted when loading, and the limit then equals
  // the core count; storing has no such fallback.
  if (!a.serialize(core_limit)) {
    if (a.IsStoring()) return false;
    core_limit = cores;
  }
  return true;
}

bool DispatcherRunMode::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  // The 32-bit mode travels as a 64-bit number and is sign-extended first: -1 goes out as sixteen
  // F digits, and taking the low 32 bits on loading gives -1 again.
  std::uint64_t wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(run_mode));
  if (!a.IsStoring()) wide = 0;
  if (!a.serialize(wide, true)) return false;
  run_mode = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  return true;
}

bool DispatcherSchedulerStdOut::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  return a.serialize(text);
}

bool DispatcherStopClient::serialize(CZNQBasicArchive& a) { return a.serialize(client) && a.serialize(flag); }

bool DispatcherFileSize::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  return a.serialize(size, true);
}

bool DispatcherRecursiveFileList::serialize(CZNQBasicArchive& a) {
  return a.serialize(directory) && a.serialize(mask);
}

bool DispatcherGetFilePart::serialize(CZNQBasicArchive& a) {
  if (!a.serialize(result)) return false;
  if (result != 0) return true;
  return a.serialize(path) && a.serialize(offset, true) && a.serialize(length, true);
}

bool dispatcher_task_list::serialize(CZNQBasicArchive& a) {
  std::uint64_t count = tasks.size();
  if (!a.serialize(count, true)) return false;
  if (!a.IsStoring()) {
    // Dividing what is left, rather than multiplying the count, cannot overflow however large the
    // count is. With 160 bytes left, 10 tasks pass and 11 are refused before anything is
    // allocated.
    if (count > a.remaining() / 16) return false;
    tasks.resize(count);
  }
  for (auto& t : tasks) {
    // The first task that fails ends the load, and the list keeps its new length with the later
    // tasks not read.
    const bool ok = t.serialize(a);
    if (!ok) return false;
  }
  return true;
}

}  // namespace ZNQCoreMessageUtils

namespace ZNQCoreMessageUtils {

std::string DispatcherResultMeaning(std::int32_t code) {
  switch (code) {
    case kDone:
      return "done";
    case kFailed:
      return "failed";
    case kDropped:
      return "the connection waited too long for the solver's data connection";
    case kNoClient:
      return "no such client, or the connection could not be set up (also sent when a client ends)";
    case kQueued:
      return "waiting in the launch queue";
    // Codes without a case still give a printable text, so callers need no check of their own; a
    // new code needs a case here to get its own wording.
    default:
      return "a code the protocol does not know";
  }
}

}  // namespace ZNQCoreMessageUtils
