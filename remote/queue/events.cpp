/*
 * Encodes and decodes the channel's integers, strings, lists and GUIDs, and sends the two kinds of
 * event in that form. Writers append to a byte string; readers check the length before each access
 * and move the caller's position only on success. Events go to one shared channel and are dropped
 * while none is set.
 */
#include "remote/queue/events.h"

#include <atomic>
#include <mutex>

#include "platform/base/text.h"
#include "remote/queue/pipe_channel.h"

namespace calvora {

// Goes through unsigned so that shifting negative values is well defined: 300 becomes 2C 01 00 00,
// and -1 becomes four FF bytes.
void put_int32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void put_pipe_string(std::string& out, const std::wstring& text) {
  const std::u16string units = platform::ToUtf16(text);
  // The count includes the NUL: "ab" gives 3 and takes 4 + 6 = 10 bytes; empty text gives 1 and
  // takes 6.
  put_int32(out, static_cast<std::int32_t>(units.size() + 1));
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  out += std::string(2, '\0');
}

void put_pipe_string_list(std::string& out, const std::vector<std::wstring>& items) {
  put_int32(out, static_cast<std::int32_t>(items.size()));
  for (const auto& s : items) put_pipe_string(out, s);
}

void put_guid(std::string& out, const GUID& g) {
  const auto b = platform::GuidToBytes(g);
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

namespace {
std::uint32_t get32(const std::string& in, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[pos + static_cast<std::size_t>(i)]);
  return v;
}
}  // namespace

std::optional<std::wstring> get_pipe_string(const std::string& in, std::size_t& pos) {
  // The position is compared first, as the unsigned subtraction would wrap past the end.
  if (pos > in.size() || in.size() - pos < 4) return std::nullopt;
  const std::uint64_t n = get32(in, pos);
  // Dividing the remaining bytes avoids an overflow from doubling n. With 6 bytes left after the
  // count, 3 units pass and 4 fail.
  if ((in.size() - pos - 4) / 2 < n) return std::nullopt;  // never more units than the bytes hold
  std::u16string units;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::size_t at = pos + 4 + 2 * static_cast<std::size_t>(i);
    const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(in[at]) |
                                             (static_cast<unsigned char>(in[at + 1]) << 8));
    if (u == 0) break;
    units += u;
  }
  // Skips all declared units even if the text ended at an earlier NUL, so the next field is read
  // from the right place.
  pos += 4 + 2 * static_cast<std::size_t>(n);
  return platform::FromUtf16(units);
}

std::optional<std::vector<std::wstring>> get_pipe_string_list(const std::string& in, std::size_t& pos) {
  if (pos > in.size() || in.size() - pos < 4) return std::nullopt;
  const std::uint32_t count = get32(in, pos);
  if (count > (in.size() - pos - 4) / 4) return std::nullopt;  // each item needs at least 4 bytes
  // Reads on a copy of the position, so a broken item leaves pos unchanged.
  std::size_t p = pos + 4;
  std::vector<std::wstring> items;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto s = get_pipe_string(in, p);
    if (!s) return std::nullopt;
    items.push_back(std::move(*s));
  }
  pos = p;
  return items;
}

namespace {
std::mutex g_events_mutex;
std::shared_ptr<transport_group> g_events;
// Hands out a shared_ptr copy, so sending needs no lock and the channel outlives a
// set_events_channel(nullptr) made meanwhile.
std::shared_ptr<transport_group> events_channel() {
  std::lock_guard g(g_events_mutex);
  return g_events;
}
}  // namespace

void set_events_channel(std::shared_ptr<transport_group> group) {
  std::lock_guard g(g_events_mutex);
  g_events = std::move(group);
}

void send_project_event(const std::wstring& folder, std::int32_t value) {
  auto ch = events_channel();
  if (!ch) return;
  std::string bytes;
  put_pipe_string(bytes, folder);
  put_int32(bytes, value);
  ch->send_event(1, bytes);
}

void send_calculation_event(const GUID& guid, std::int32_t value) {
  auto ch = events_channel();
  if (!ch) return;
  std::string bytes;
  put_guid(bytes, guid);
  put_int32(bytes, value);
  ch->send_event(2, bytes);
}

}  // namespace calvora
