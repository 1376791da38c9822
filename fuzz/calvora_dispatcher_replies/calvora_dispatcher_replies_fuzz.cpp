// What the results copier reads from a dispatcher, through the messenger's own checks: a reply
// header (24 bytes) is only accepted with a tag it knows and a body it can hold, a file-part
// reply read raw has a 4-byte body and is refused when it failed and still announces data, a
// list never claims more entries than its body, and a listed name is only fetched when it stays
// below the remote folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wire/messenger.h"
#include "wire/paths.h"
#include "wire/results_copier.h"
#include "wire/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= kHeaderSize) {
    CMessage h;
    std::memcpy(h.header(), data, kHeaderSize);
    const bool raw = size > kHeaderSize && (data[kHeaderSize] & 1);
    const GUID own = dispatcher_message_tag();
    if (const auto body = calvora::reply_body_length(h, own, raw)) {
      const GUID tag = h.tag();
      if (!(tag == own || tag == dispatcher_settings::service_client_guid())) std::abort();
      if (*body > kMaxBodySize || static_cast<std::int32_t>(h.size()) < 0) std::abort();
      if (h.id() == 62 && raw && (*body != 4 || h.size() < 4)) std::abort();
      if (!(h.id() == 62 && raw) && *body != h.size()) std::abort();
      if (h.id() == 62 && raw && size >= kHeaderSize + 5) {
        std::int32_t result = 0;
        std::memcpy(&result, data + kHeaderSize + 1, 4);
        const auto verdict = calvora::classify_file_part(h.size(), result);
        if ((verdict == calvora::file_part_reply::stream) != (result == 0)) std::abort();
        if (verdict == calvora::file_part_reply::deliver && h.size() != 4) std::abort();
      }
    }
  }
  ZNQCoreMessageUtils::DispatcherFileList list;
  if (remote_results_copier::decode_file_list(reinterpret_cast<const char*>(data), size, list)) {
    if (list.files.size() > size / 12 + 1) std::abort();
    for (const auto& e : list.files) {
      if (!remote_results_copier::listed_name_acceptable(e.name, L"g/p")) continue;
      if (!calvora::is_safe_relative_name(e.name) || !calvora::path_starts_with(e.name, L"g/p")) std::abort();
      if (e.name.find(L'\\') != std::wstring::npos) std::abort();
      if (e.name.find(L"/../") != std::wstring::npos || e.name.find(L"/./") != std::wstring::npos) std::abort();
      if (e.name.size() >= 3 && e.name.compare(e.name.size() - 3, 3, L"/..") == 0) std::abort();
    }
  }
  return 0;
}
