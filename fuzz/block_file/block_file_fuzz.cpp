// Feeds arbitrary bytes to the block file reader (wide and narrow, plain and
// byte-swapped), to the result-file identity reader and to an update in place.
// Read errors are expected; crashes, hangs and huge allocations are the faults looked for.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "study/fileio/c_file_io.h"
#include "study/fileio/dynamic_settings.h"
#include "study/fileio/results_file_info.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = [] {
    const std::string templ = (std::filesystem::temp_directory_path() / "block_file_fuzz_XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd >= 0) close(fd);
    std::string p(buf.data());
    static std::string reserved;
    reserved = p;  // the reserved name is kept until exit so no one else takes it
    std::atexit([] {
      std::remove(ScratchPath().c_str());
      std::remove(reserved.c_str());
    });
    return p + ".cpt";
  }();
  return path;
}

void ReadBlocks(bool wide, bool swapped) {
  C_file_io file(wide);
  file.set_swapped(swapped);
  if (!file.open(std::wstring(ScratchPath().begin(), ScratchPath().end()), "rb")) return;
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

// Opens the file for update, adds a block and closes it: the index is read from the
// hostile file and a new tail is written in place.
void UpdateInPlace() {
  C_file_io file(true);
  using namespace c_file_io::internal;
  if (!file.open(std::wstring(ScratchPath().begin(), ScratchPath().end()), kModeIn | kModeOut | kModeBinary))
    return;
  try {
    if (file.dft_begin_w(9)) {
      const std::uint8_t bytes[3] = {1, 2, 3};
      file.write(bytes, 3);
      file.dft_end();
    }
    file.Close();
  } catch (const c_QJ_io_error&) {
  } catch (const c_QJ_io_error_logic&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (f == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  ReadBlocks(true, false);
  ReadBlocks(false, false);
  ReadBlocks(false, true);
  vwr_io::RESULTS_FILE_INFO record;
  try {
    ReadResultFileConfig(std::wstring(ScratchPath().begin(), ScratchPath().end()), 1, record);
  } catch (const c_QJ_io_error&) {
  } catch (const c_QJ_io_error_logic&) {
  }
  UpdateInPlace();  // last: it rewrites the file
  return 0;
}
