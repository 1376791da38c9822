// The bodies of the file service's requests: the first byte picks the request, the rest is
// its body. Decoding, path checks and masks must never crash, a path they accept must stay
// below the results folder, and a body that decodes encodes to bytes that decode to the same
// message (the encoding is then a fixed point).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "remote/dispatcher/file_paths.h"
#include "remote/dispatcher/mask_expression.h"
#include "wire/message.h"

using namespace ZNQCoreMessageUtils;

namespace {

using fuzz_support::Check;

// Every element of an accepted path is a plain name: no root, no "." or "..", no empty element,
// no drive or stream name, no NUL.
void check_path(const std::wstring& text) {
  auto rel = normalize_request_path(text);
  if (!rel || rel->empty()) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rel->find('/', start);
    const std::string_view element = std::string_view(*rel).substr(start, slash - start);
    Check(!element.empty() && element != "." && element != "..");
    for (const char c : element) Check(c != ':' && c != '\\' && c != '\0');
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

template <class Body>
std::vector<char> encode(Body& body) {
  CZNQOArchive out;
  Check(body.serialize(out));
  return out.bytes();
}

// A decoded body written again reads back whole, and writes the same bytes once more.
template <class Body>
void round_trip(Body& decoded) {
  const std::vector<char> once = encode(decoded);
  Body again;
  CZNQIArchive in(once.data(), once.size());
  Check(again.serialize(in) && in.remaining() == 0);
  Check(encode(again) == once);
}

template <class Body>
Body decode(const CMessage& m) {
  Body body;
  if (read_body(m, body)) round_trip(body);
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CMessage m;
  m.body().assign(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
  m.set_size(static_cast<std::uint32_t>(size - 1));
  switch (data[0] % 16) {
    case 0:
      check_path(decode<text_request>(m).text);
      break;
    case 1:
      check_path(decode<DispatcherCopyFile>(m).path);
      break;
    case 2:
      check_path(decode<DispatcherGetFile>(m).path);
      break;
    case 3: {
      const auto r = decode<DispatcherRecursiveFileList>(m);
      check_path(r.directory);
      mask_expression e;
      if (e.compile(r.mask)) e.matches(r.directory.substr(0, 255));
      break;
    }
    case 4:
      check_path(decode<DispatcherGetFilePart>(m).path);
      break;
    case 5:
      decode<DispatcherStopClient>(m);
      break;
    case 6:
      decode<DispatcherQueueRearrange>(m);
      break;
    case 7:
      // Replies as a client reads them.
      decode<DispatcherFileList>(m);
      decode<DispatcherTasks<67>>(m);
      decode<DispatcherSystemInfo>(m);
      break;
    case 8:
      decode<DispatcherCreateNew>(m);
      break;
    case 9:
      decode<DispatcherConnectToExisting>(m);
      break;
    case 10:
      decode<DispatcherRunMode>(m);
      decode<DispatcherFileSize>(m);
      break;
    case 11:
      decode<DispatcherSchedulerStdOut>(m);
      decode<DispatcherResult>(m);
      break;
    default:
      decode<guid_message>(m);
      decode<dispatcher_client_info>(m);
  }
  return 0;
}
