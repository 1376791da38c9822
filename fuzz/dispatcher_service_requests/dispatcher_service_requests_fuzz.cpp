// The bodies of the file service's requests: the first byte picks the request, the rest is
// its body. Decoding, path checks and masks must never crash, and a path they accept must
// stay below the results folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "remote/dispatcher/file_paths.h"
#include "remote/dispatcher/mask_expression.h"
#include "remote/dispatcher/message.h"

using namespace ZNQCoreMessageUtils;

namespace {
void check_path(const std::wstring& text) {
  auto rel = normalize_request_path(text);
  if (!rel) return;
  if (!rel->empty() && ((*rel)[0] == '/' || rel->find("..") == 0 || rel->find("/../") != std::string::npos))
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CMessage m;
  m.body().assign(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
  m.set_size(static_cast<std::uint32_t>(size - 1));
  switch (data[0] % 8) {
    case 0: {
      text_request r;
      read_body(m, r);
      check_path(r.text);
      break;
    }
    case 1: {
      DispatcherCopyFile r;
      read_body(m, r);
      check_path(r.path);
      break;
    }
    case 2: {
      DispatcherGetFile r;
      read_body(m, r);
      check_path(r.path);
      break;
    }
    case 3: {
      DispatcherRecursiveFileList r;
      read_body(m, r);
      check_path(r.directory);
      mask_expression e;
      if (e.compile(r.mask)) e.matches(r.directory.substr(0, 255));
      break;
    }
    case 4: {
      DispatcherGetFilePart r;
      read_body(m, r);
      check_path(r.path);
      break;
    }
    case 5: {
      DispatcherStopClient r;
      read_body(m, r);
      break;
    }
    case 6: {
      DispatcherQueueRearrange r;
      read_body(m, r);
      break;
    }
    default: {
      // Replies as a client reads them.
      DispatcherFileList l;
      read_body(m, l);
      DispatcherTasks t;
      read_body(m, t);
      DispatcherSystemInfo s;
      read_body(m, s);
    }
  }
  return 0;
}
