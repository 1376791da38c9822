// The frame reassembler of the file service fed one stream in random chunkings: the frames
// it yields must not depend on how the bytes were cut. The first byte seeds the chunking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "remote/dispatcher/message_reader.h"

namespace {
std::vector<std::string> frames(const char* data, std::size_t size, unsigned seed, bool& failed) {
  message_reader r;
  std::vector<std::string> out;
  std::mt19937 rng(seed);
  std::size_t pos = 0;
  while (pos < size && !r.error()) {
    std::size_t n = seed == 0 ? size - pos : 1 + rng() % 64;
    if (n > size - pos) n = size - pos;
    r.data_received(data + pos, n);
    pos += n;
    while (r.state() == message_reader::message_ready && !r.error()) {
      out.emplace_back(r.message()->body().begin(), r.message()->body().end());
      out.back() += std::to_string(r.message()->id());
      r.next_message();
    }
  }
  failed = static_cast<bool>(r.error());
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  bool failed_whole = false, failed_cut = false;
  const auto whole = frames(bytes, size - 1, 0, failed_whole);
  const auto cut = frames(bytes, size - 1, 1u + data[0], failed_cut);
  if (whole != cut || failed_whole != failed_cut) std::abort();
  return 0;
}
