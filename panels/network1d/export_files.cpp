/*
 * Exports a network as a single archive by way of a staging folder beside the target. The text
 * files and the geometry go into the folder first, then Pack checks that each expected entry is
 * there, compresses them into a partial file and renames that over the target. Until the rename,
 * whatever stood at the archive path is left as it was. The staging object owns the folder and
 * removes it when the export ends, by success or by exception. File names tie the steps together:
 * what the writers create must match the last part of the paths in kArchivePaths.
 */
#include "panels/network1d/export_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "common/fmu_package/fmu_archive.h"
#include "panels/cad_abstraction/errors.h"
#include "panels/network1d/centerline_files.h"
#include "panels/network1d/connectivity.h"
#include "panels/network1d/elements.h"
#include "panels/network1d/graph_dumps.h"
#include "platform/files/atomic_file.h"
#include "platform/files/crash_point.h"

namespace cad_abstraction::yk {
namespace {

namespace fs = std::filesystem;

/// A file buffer that writes every line feed as carriage return and line feed.
class CrlfFileBuffer : public std::streambuf {
 public:
  // Binary mode leaves the line ends to Drain alone. The previous file must have been closed,
  // since a filebuf refuses to open twice; setp then gives the new file an empty buffer.
  bool Open(const fs::path& path) {
    if (!file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary)) return false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }
  // The remaining text is drained before closing, and the file is closed even when that fails, so
  // the buffer can be opened again. Both results count, because close may still write text and
  // fail.
  bool Close() {
    const bool flushed = Drain();
    return file_.close() != nullptr && flushed;
  }

 protected:
  // Called when the buffer is full. After draining there is room again, so the character that did
  // not fit can be stored directly; an eof argument asks for the drain only.
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  // A flush (the graph dumps end every line with one) hands the text to the file buffer only;
  // the file is written as that buffer fills and when it is closed.
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Writes the runs between line feeds and puts "\r\n" for each feed: "a\nb" goes out as "a",
  // "\r\n", "b". Writers must therefore end lines with a bare "\n", as a "\r\n" from them would
  // become "\r\r\n". After a failed Put nothing more is written and the buffer is still emptied,
  // so the returned false is the only sign of lost text.
  bool Drain() {
    bool ok = true;
    const char* start = pbase();
    for (const char* p = pbase(); p != pptr(); ++p) {
      if (*p != '\n') continue;
      ok = ok && Put(start, p - start) && Put("\r\n", 2);
      start = p + 1;
    }
    ok = ok && Put(start, pptr() - start);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
  }
  // An empty run, such as the one between two line feeds, counts as written; a short write counts
  // as failure.
  bool Put(const char* data, std::streamsize n) { return n == 0 || file_.sputn(data, n) == n; }
  std::filebuf file_;
  std::array<char, 8192> buffer_{};
};

// One text export: its file name in the staging folder, the heading for its log dump, and its
// writer. After a failure the writer runs again for the log, so it must be repeatable.
struct TextFile {
  const char* name;
  const char* label;
  std::function<void(std::ostream&)> write;
};

// Paths inside the archive, in the order they are packed. The file name alone locates the staged
// file, so no two entries may share one. WriteNetworkExportFiles does not make the triangulation
// file; another step must put it in the folder before packing.
const std::array<const char*, 12> kArchivePaths{
    "connectivity.ykdna",          "resources/geometricData.xml", "resources/visuElements.xml",
    "resources/skeletons.xml",     "resources/skeletons.csv",     "resources/skeletons.dot",
    "resources/centerline.xml",    "resources/centerline.csv",    "resources/topology.dot",
    "resources/yk_entities.dot",   "resources/geometry/triangulation.cad_geom",
    "resources/one_dim_elements.json"};

}  // namespace

void WriteNetworkExportFiles(const fs::path& folder, const EntityLines& lines,
                             const JunctionMap& junctions, const ExportHeader& info,
                             const SkeletonArray& skeletons, const topol::Topology& topology,
                             const SegmentSampleMap& samples, const std::string& elements_text) {
  // The writers capture the arguments by reference, so this table must not outlive the call.
  const std::vector<TextFile> files{
      {"connectivity.ykdna", "YKDNA:", [&](std::ostream& o) { WriteConnectivityDocument(o, lines, junctions); }},
      {"geometricData.xml", "Geometry Data:", [&](std::ostream& o) { WriteGeometricDataDocument(o, info); }},
      {"visuElements.xml", "Visu Elements XML:",
       [&](std::ostream& o) { WriteVisuElementsDocument(o, lines, junctions); }},
      {"skeletons.xml", "Skeletons XML:", [&](std::ostream& o) { WriteSkeletonsDocument(o, skeletons, samples); }},
      {"skeletons.csv", "Skeletons CSV:", [&](std::ostream& o) { WriteSkeletonsTable(o, skeletons, samples); }},
      {"centerline.xml", "Center Lines XML:", [&](std::ostream& o) { WriteCenterlineDocument(o, lines); }},
      {"centerline.csv", "Center Lines CSV:", [&](std::ostream& o) { WriteCenterlineTable(o, lines); }},
      {"yk_entities.dot", "Connections of MorVANT entities:",
       [&](std::ostream& o) { WriteEntitiesGraph(o, lines); }},
      {"skeletons.dot", "Connections of skeletons:",
       [&](std::ostream& o) { WriteSkeletonsGraph(o, skeletons, samples); }},
      {"topology.dot", "Connections of topology:", [&](std::ostream& o) { WriteTopologyGraph(o, topology); }},
      {"one_dim_elements.json", "1D Elements Document: ",
       [&](std::ostream& o) { one_dim_elements::write_line(o, elements_text); }},
  };
  try {
    // One stream serves all files, so flags a writer sets (textual booleans) stay for the next.
    CrlfFileBuffer buffer;
    std::ostream out(&buffer);
    for (const auto& file : files) {
      // Resets the error state only, not the format flags.
      out.clear();
      if (!buffer.Open(folder / file.name)) {
        throw cad_abstraction::error(std::string("Could not open ") + file.name + " for writing.");
      }
      file.write(out);
      // The flush brings a failed write into the stream's state, and the file is closed before
      // either result is tested. A writer's own stream error and a failure on closing thus both
      // stop the export.
      out.flush();
      const bool closed = buffer.Close();
      if (!out || !closed) throw cad_abstraction::error(std::string("Could not write ") + file.name + ".");
    }
    cad_abstraction::znqlog(0) << "Text files written successfully.";
  } catch (const std::exception&) {
    cad_abstraction::znqlog(2) << "Attempt to write text files has failed.";
    // Every document goes to the log, also those already written to disk, and the error is then
    // passed on unchanged.
    for (const auto& file : files) DumpDocumentToLog(file.label, file.write);
    throw;
  }
}

// The text is gathered in a stream of its own, so it reaches the log as one message and no format
// flags carry over from another document.
void DumpDocumentToLog(const std::string& label, const std::function<void(std::ostream&)>& writer) {
  std::ostringstream dump;
  dump << label << '\n';
  writer(dump);
  cad_abstraction::znqlog(0) << dump.str();
}

void PackExportArchive(ExportStaging& staging, const ArchivePacker& packer) { staging.Pack(packer); }

ArchivePacker ZipPacker() {
  return [](const std::vector<ArchiveEntry>& entries, const fs::path& destination) {
    fmu_package::ZipWriter zip(destination);
    // 1980-01-01, the earliest time an archive entry holds: the bytes depend on the content only.
    zip.SetModificationTime(315532800);
    for (const auto& [name, file] : entries) zip.AddFile(name, file, 1);
    zip.Close();
  };
}

// Pairs each archive path with its file in the flat staging folder:
// "resources/geometry/triangulation.cad_geom" is read from "triangulation.cad_geom" there. Whether
// the files exist is left to Pack.
std::vector<ArchiveEntry> ExportArchiveEntries(const fs::path& folder) {
  std::vector<ArchiveEntry> entries;
  for (const char* path : kArchivePaths) {
    const std::string name = fs::path(path).filename().string();
    entries.emplace_back(path, folder / name);
  }
  return entries;
}

// All checks on the target come before the folder is made, and making it is the last step. A
// constructor that throws therefore leaves no folder behind, which matters because the destructor
// would not run.
ExportStaging::ExportStaging(const fs::path& archive) : archive_(archive) {
  if (archive.empty()) throw cad_abstraction::error("Empty archive file.");
  // A path that ends in a slash has an empty file name and is refused here.
  const fs::path name = archive.filename();
  if (name.empty() || name == "." || name == "..") {
    throw cad_abstraction::error("The archive path names no file: " + archive.string());
  }
  std::error_code ec;
  if (fs::is_directory(archive, ec)) {
    throw cad_abstraction::error("A folder stands at the archive path: " + archive.string());
  }
  // A bare name such as "net.zip" has an empty parent, which stands for the current folder.
  fs::path parent = archive.parent_path();
  if (parent.empty()) parent = ".";
  if (!fs::is_directory(parent, ec)) {
    throw cad_abstraction::error("The export folder does not exist: " + parent.string());
  }
  // What exports killed here left; the folders of exports still running are locked and stay.
  platform::files::RemoveStaleWorkFolders(kStagingPrefix, parent);
  std::error_code made;
  // The staging folder is made beside the archive so that the final rename can stay within one
  // file system; a rename across file systems fails.
  folder_ = platform::files::WorkFolder::Make(kStagingPrefix, parent, &made);
  if (!folder_) {
    throw cad_abstraction::error("Could not make a staging folder in " + parent.string() + ". " + made.message());
  }
}

ExportStaging::~ExportStaging() {
  // Runs also while an error is being reported: a leftover is logged, never thrown.
  if (folder_ && !folder_->Remove()) cad_abstraction::znqlog(1) << "Could not remove the staging folder.";
}

namespace {

/// Flushes a complete file to the disk, so that the rename never puts a file in place whose
/// bytes a power cut could still take.
bool FlushFile(const fs::path& file) {
  // A read-only descriptor is enough for fsync. With O_NOFOLLOW the open fails if the last part of
  // the path is a symbolic link.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when the flush
  // failed.
  return ::close(fd) == 0 && flushed;
}

}  // namespace

void ExportStaging::Pack(const ArchivePacker& packer) {
  const auto entries = ExportArchiveEntries(folder());
  std::error_code ec;
  // Every entry is checked before packing starts, so a missing file is reported by name.
  for (const auto& [name, file] : entries) {
    if (!fs::is_regular_file(file, ec)) {
      throw cad_abstraction::error("Unable to pack archive. Missing " + file.filename().string() + ".");
    }
  }
  const fs::path partial = folder() / "archive.partial";
  try {
    packer(entries, partial);
  } catch (const std::exception& e) {
    throw cad_abstraction::error(std::string("Unable to pack archive. ") + e.what());
  }
  // Catches a packer that returns without an error but has left no file.
  if (!fs::is_regular_file(partial, ec)) throw cad_abstraction::error("Unable to pack archive.");
  // The packer's temporary file is private to its owner; the archive is an ordinary file.
  fs::permissions(partial,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  if (!FlushFile(partial)) throw cad_abstraction::error("Unable to pack archive. " + std::string(std::strerror(errno)));
  platform::files::CrashPoint(kCrashBeforeArchiveRename);
  // The rename replaces an older archive in one step, so a reader finds either the old file or the
  // complete new one. It must follow the flush above.
  fs::rename(partial, archive_, ec);
  if (ec) throw cad_abstraction::error("Unable to pack archive. " + ec.message());
  fs::path parent = archive_.parent_path();
  // The new name is an entry in the parent folder, so that folder is synced as well; flushing the
  // file alone does not secure the rename.
  platform::files::SyncFolder(parent.empty() ? fs::path(".") : parent);
  platform::files::CrashPoint(kCrashAfterArchiveRename);
  cad_abstraction::znqlog(0) << "Archive compressed successfully.";
}

void ExportNetworkArchive(const fs::path& archive,
                          const std::function<void(const fs::path& folder)>& write_text_files,
                          const std::function<void(const fs::path& folder)>& write_geometry,
                          const ArchivePacker& packer) {
  // Built first, so a bad target path fails before any writer runs. Both writers must finish
  // before packing, which needs their files, and an exception from either leaves the target
  // untouched.
  ExportStaging staging(archive);
  write_text_files(staging.folder());
  write_geometry(staging.folder());
  PackExportArchive(staging, packer);
}

}  // namespace cad_abstraction::yk
