// Packing of the staged FMU folder with libzip.
#include "study/rsm/fmu_zip.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace fmu {
namespace {

class Archive {
 public:
  explicit Archive(const fs::path& path) {
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip_) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      std::string text = zip_error_strerror(&e);
      zip_error_fini(&e);
      throw std::runtime_error("cannot create the FMU file: " + text);
    }
  }
  ~Archive() {
    // Discarding leaves the destination as it was: libzip writes it only when closing.
    if (zip_) zip_discard(zip_);
  }
  void AddFolder(const std::string& name) {
    if (zip_dir_add(zip_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) Fail("cannot add the folder " + name);
  }
  void AddFile(const std::string& name, const fs::path& file) {
    zip_source_t* source = zip_source_file(zip_, file.c_str(), 0, -1);
    if (!source) Fail("cannot read " + name);
    if (zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      Fail("cannot add " + name);
    }
  }
  void Close() {
    if (zip_close(zip_) < 0) Fail("cannot write the FMU file");
    zip_ = nullptr;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + zip_strerror(zip_));
  }
  zip_t* zip_ = nullptr;
};

}  // namespace

void PackFmuFolder(const fs::path& staging, const fs::path& destination) {
  Archive archive(destination);
  archive.AddFile("modelDescription.xml", staging / "modelDescription.xml");
  for (const char* folder : {"sources", "binaries", "documentation", "resources"}) {
    archive.AddFolder(folder);
    std::vector<fs::path> items;
    for (const auto& entry : fs::recursive_directory_iterator(staging / folder))
      items.push_back(entry.path());
    std::sort(items.begin(), items.end());  // a stable order makes archives comparable
    for (const auto& item : items) {
      const std::string name = fs::relative(item, staging).generic_string();
      const fs::file_status status = fs::status(item);
      if (fs::is_directory(status)) {
        archive.AddFolder(name);
      } else if (fs::is_regular_file(status)) {
        archive.AddFile(name, item);
      }
    }
  }
  archive.Close();
}

}  // namespace fmu
