// What the results copier reads from a dispatcher: a reply header (24 bytes) and a file-list
// body. A header is only accepted with a body the client can hold, a list never claims more
// entries than its body, and a name is only kept when it stays below the project folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wire/blocking_messenger.h"
#include "wire/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= kHeaderSize) {
    CMessage h;
    std::memcpy(h.header(), data, kHeaderSize);
    const std::uint64_t asked = size > kHeaderSize ? data[kHeaderSize] * 1000u : 0;
    if (calvora::check_reply_header(h, asked) == calvora::header_verdict::ok) {
      const std::uint64_t n = h.size();
      if (h.id() == 62 ? n > 4 + asked : n > kMaxBodySize) std::abort();
    }
  }
  ZNQCoreMessageUtils::DispatcherFileList list;
  if (calvora::decode_file_list(reinterpret_cast<const char*>(data), size, list)) {
    if (list.files.size() > size / 12 + 1) std::abort();
    for (const auto& e : list.files) {
      if (!calvora::is_safe_relative_name(e.name)) continue;
      if (e.name.find(L"..") != std::wstring::npos && (e.name.find(L"/../") != std::wstring::npos || (e.name.size() >= 3 &&
                                                       e.name.compare(e.name.size() - 3, 3, L"/..") == 0)))
        std::abort();
      if (e.name.find(L'\\') != std::wstring::npos) std::abort();
    }
  }
  return 0;
}
