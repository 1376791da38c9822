// The first frame of a dispatcher connection: header check, then the body of the first
// messages and what the core derives from them (command line rewrite, processor count,
// argument split). Must never crash or read past the bytes given; a body it reads writes back
// to bytes that read to a body writing the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/base/text.h"
#include "remote/dispatcher/command_line.h"
#include "wire/message.h"
#include "remote/dispatcher/process_launcher.h"

namespace {

using fuzz_support::Check;

template <class Body>
std::vector<char> Written(Body& body) {
  CZNQOArchive out;
  body.serialize(out);
  return out.bytes();
}

// What was read, written and read again, writes the same bytes.
template <class Body>
void CheckRoundTrip(Body& body) {
  const std::vector<char> first = Written(body);
  CZNQIArchive in(first.data(), first.size());
  Body again;
  Check(again.serialize(in) && in.remaining() == 0);
  Check(Written(again) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return 0;
  CMessage m;
  std::memcpy(m.header(), data, kHeaderSize);
  if (!is_valid_header(m)) return 0;
  const std::size_t n = size - kHeaderSize < m.size() ? size - kHeaderSize : m.size();
  m.body().assign(reinterpret_cast<const char*>(data) + kHeaderSize,
                  reinterpret_cast<const char*>(data) + kHeaderSize + n);
  switch (m.id()) {
    case 28:
    case 47: {
      ZNQCoreMessageUtils::DispatcherCreateNew c;
      if (read_body(m, c)) CheckRoundTrip(c);
      const std::wstring line = rewrite_solver_command_line(c.command_line, c.client.name, L"proxy");
      processor_count(line, 16);
      split_command_line(platform::ToUtf8(line));
      break;
    }
    case 29: {
      ZNQCoreMessageUtils::DispatcherConnectToExisting c;
      if (read_body(m, c)) CheckRoundTrip(c);
      break;
    }
    default: {
      ZNQCoreMessageUtils::guid_message g;
      if (read_body(m, g)) CheckRoundTrip(g);
    }
  }
  return 0;
}
