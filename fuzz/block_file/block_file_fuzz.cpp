// Feeds arbitrary bytes to the block file reader (wide and narrow, plain and
// byte-swapped), to the result-file identity reader and to an update in place.
// Read errors are expected; crashes, hangs and huge allocations are the faults looked for.
// An update that succeeds is read back: the new block holds what was written, and every block
// that was readable before still reads the same.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileio/c_file_io.h"
#include "fileio/dynamic_settings.h"
#include "fileio/results_file_info.h"
#include "platform/base/text.h"

namespace {

// The input as a file of its own with the result-file extension, removed when the run of this
// input ends: nothing outlives the run, and nothing depends on the order of static destruction.
class ScratchFile {
 public:
  ScratchFile(const std::uint8_t* data, std::size_t size) {
    std::string templ = (std::filesystem::temp_directory_path() / "block_file_fuzz_XXXXXX.cpt").string();
    const int fd = mkstemps(templ.data(), 4);
    if (fd < 0) return;
    path_ = templ;
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = write(fd, data + written, size - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  ~ScratchFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool ok() const { return !path_.empty(); }
  std::wstring wide() const { return platform::WidePath(path_); }

 private:
  std::string path_;
};

void ReadBlocks(const std::wstring& path, bool wide, bool swapped) {
  C_file_io file(wide);
  file.set_swapped(swapped);
  if (!file.open(path, "rb")) return;
  try {
    for (const std::int32_t id : {1, 2, 7, 102, 123, 435}) {
      if (!file.dft_begin_r(id)) continue;
      std::uint8_t bytes[256];
      file.read(bytes, sizeof bytes);
    }
    CProjectDynamicCalculationSettings settings(nullptr);
    settings.ReadFromFile(file, false, false);
    if (file.dft_begin_r(1)) {
      C_file_ZIP_scope zip(file, true);
      std::uint8_t bytes[5000];
      file.read(bytes, sizeof bytes);
    }
  } catch (const c_QJ_io_error&) {
  } catch (const c_QJ_io_error_logic&) {
  }
}

constexpr std::int32_t kAddedId = 9;
constexpr std::uint8_t kAdded[3] = {1, 2, 3};

// The payloads (at most 4 KiB of each) of the given live blocks of a wide file, or of the first
// 16 by id when none are given, that read whole.
std::map<std::int32_t, std::vector<std::uint8_t>> Payloads(const std::wstring& path,
                                                          std::vector<std::int32_t> ids = {}) {
  std::map<std::int32_t, std::vector<std::uint8_t>> out;
  C_file_io file(true);
  if (!file.open(path, "rb")) return out;
  try {
    file.dft_begin_r(kAddedId);  // builds the index
  } catch (const std::exception&) {
    return out;
  }
  const auto index = file.block_index();
  if (ids.empty()) {
    for (const auto& entry : index) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    if (ids.size() > 16) ids.resize(16);
  }
  for (const std::int32_t id : ids) {
    const auto it = index.find(id);
    if (it == index.end() || it->second.second < file.header_size()) continue;
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(it->second.second - file.header_size(), 4096));
    try {
      if (file.dft_begin_r(id) && file.read(bytes.data(), bytes.size()) == bytes.size()) out[id] = bytes;
    } catch (const std::exception&) {
    }
  }
  return out;
}

// Opens the file for update, adds a block and closes it: the index is read from the
// hostile file and a new tail is written in place. True when all of it succeeded.
bool UpdateInPlace(const std::wstring& path) {
  C_file_io file(true);
  using namespace c_file_io::internal;
  if (!file.open(path, kModeIn | kModeOut | kModeBinary)) return false;
  try {
    if (!file.dft_begin_w(kAddedId)) return false;
    file.write(kAdded, 3);
    if (!file.dft_end()) return false;
    file.Close();
    return true;
  } catch (const c_QJ_io_error&) {
  } catch (const c_QJ_io_error_logic&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchFile scratch(data, size);
  if (!scratch.ok()) return 0;
  const std::wstring path = scratch.wide();
  ReadBlocks(path, true, false);
  ReadBlocks(path, false, false);
  ReadBlocks(path, false, true);
  vwr_io::RESULTS_FILE_INFO record;
  try {
    ReadResultFileConfig(path, 1, record);
  } catch (const c_QJ_io_error&) {
  } catch (const c_QJ_io_error_logic&) {
  }
  // Last: it rewrites the file.
  auto before = Payloads(path);
  if (!UpdateInPlace(path)) return 0;
  before.erase(kAddedId);
  std::vector<std::int32_t> ids{kAddedId};
  for (const auto& entry : before) ids.push_back(entry.first);
  auto after = Payloads(path, ids);
  const auto added = after.find(kAddedId);
  if (added == after.end() || added->second != std::vector<std::uint8_t>(kAdded, kAdded + 3)) __builtin_trap();
  for (const auto& [id, bytes] : before) {
    const auto it = after.find(id);
    if (it == after.end() || it->second != bytes) __builtin_trap();
  }
  return 0;
}
