// The memory-backed stream shared by CreateStreamOnHGlobal and the storages.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/stream.h"

namespace platform::com::internal {

struct StreamBuffer {
  std::mutex mu;
  std::vector<std::uint8_t> data;
  HGLOBAL block = nullptr;  // the global block handed out by GetHGlobalFromStream
  bool own_block = false;
};

/// A stream over buf, positioned at 0 (AddRef'd).
IStream* NewMemoryStream(std::shared_ptr<StreamBuffer> buf, std::wstring name = L"");

}  // namespace platform::com::internal
