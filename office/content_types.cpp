// The content-type re-pack after a workbook save.
#include "office/content_types.h"

#include <fstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "office/package_manager.h"

namespace fs = std::filesystem;

namespace tabulon {

namespace {

// Removes the work folder on every way out.
class WorkFolder {
 public:
  explicit WorkFolder(fs::path path) : path_(std::move(path)) {}
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

 private:
  fs::path path_;
};

// Reads and writes the list again; false when it cannot be read or written. The bytes are
// UTF-8 on both sides, which the narrow tree carries through unchanged.
bool RewriteList(const fs::path& list) {
  boost::property_tree::ptree tree;
  try {
    std::ifstream in(list, std::ios::binary);
    if (!in) return false;
    boost::property_tree::read_xml(in, tree);
  } catch (const boost::property_tree::ptree_error&) {
    return false;
  }
  if (tree.empty()) return false;
  try {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    boost::property_tree::write_xml(out, tree,
                                    boost::property_tree::xml_writer_settings<std::string>(' ', 0, "utf-8"));
    return static_cast<bool>(out.flush());
  } catch (const boost::property_tree::ptree_error&) {
    return false;
  }
}

// "stem.zip" beside the file, or "stem-2.zip" and so on when that name is taken.
fs::path FreeZipName(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string stem = file.stem().string();
  fs::path candidate = folder / (stem + ".zip");
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = folder / (stem + "-" + std::to_string(n) + ".zip");
  return candidate;
}

}  // namespace

void RewriteContentTypes(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return;
  const fs::path work = temp / ("tabulon-" + boost::uuids::to_string(boost::uuids::random_generator()()));
  if (!fs::create_directory(work, ec)) return;
  const WorkFolder cleanup(work);
  const fs::path copy = work / (file.stem().string() + ".zip");
  if (!fs::copy_file(file, copy, ec)) return;
  const fs::path unzip = work / "unzip";
  if (!fs::create_directory(unzip, ec)) return;
  std::wstring why;
  if (!UnzipPackage(copy, unzip, why)) return;
  if (!RewriteList(unzip / "[Content_Types].xml")) return;
  // The new zip is made beside the file, so the rename that puts it in place stays on one file
  // system and replaces the file whole.
  const fs::path zip = FreeZipName(file);
  if (!ZipFolder(unzip, zip, why)) return;
  fs::rename(zip, file, ec);
  if (ec) fs::remove(zip, ec);
}

}  // namespace tabulon
