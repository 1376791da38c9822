// The export of a converted network: the eleven text files written into a private staging
// folder, the CAD triangulation written there by the geometry export, and the archive packed
// from them. The staging folder is made fresh beside the archive (never a folder of the user's),
// the archive is packed under a temporary name, flushed, and renamed over the target only when
// complete, so a failure at any step leaves every file of the user's as it was. A staging folder
// that a killed export left is removed by the next export into the same folder; the folders of
// exports still running stay.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/entities.h"
#include "panels/network1d/geometric_data.h"
#include "platform/files/work_folder.h"

namespace cad_abstraction::yk {

/// The twelfth file, written by the CAD geometry export into the staging folder.
inline constexpr const char* kTriangulationFile = "triangulation.cad_geom";
/// The name every staging folder starts with.
inline constexpr const char* kStagingPrefix = ".cad2yk-staging-";
/// Crash points an export passes: the files are packed and the archive is not yet in place; the
/// archive is in place and the staging folder not yet removed.
inline constexpr const char* kCrashBeforeArchiveRename = "cad2yk-before-archive-rename";
inline constexpr const char* kCrashAfterArchiveRename = "cad2yk-after-archive-rename";

/// Writes the eleven text files into `folder`, every line break as CR LF. Each file's stream is
/// checked; on the first failure the failure is logged with the content of every file, and the
/// exception passes to the caller.
void WriteNetworkExportFiles(const std::filesystem::path& folder, const EntityLines& lines,
                             const JunctionMap& junctions, const ExportHeader& info,
                             const SkeletonArray& skeletons, const topol::Topology& topology,
                             const SegmentSampleMap& segment_samples, const std::string& elements_text);

/// One archive entry: its path in the archive and the file it comes from.
using ArchiveEntry = std::pair<std::string, std::filesystem::path>;
/// Writes the entries as an archive at `destination`; throws on failure.
using ArchivePacker =
    std::function<void(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& destination)>;
/// The libzip packer (fixed entry times, so equal contents give equal archives).
ArchivePacker ZipPacker();

/// The archive's entries, in the archive's order, for the twelve files of `folder`.
std::vector<ArchiveEntry> ExportArchiveEntries(const std::filesystem::path& folder);

/// The private folder of one export. Checks the archive path (throws `error` for an empty path,
/// a path without a file name, an existing folder at the path or a missing export folder),
/// removes the staging folders of exports that were killed there, and makes a fresh folder
/// beside the archive, locked as its own while it lives; its destructor removes it with all it
/// holds.
class ExportStaging {
 public:
  explicit ExportStaging(const std::filesystem::path& archive);
  ~ExportStaging();
  ExportStaging(const ExportStaging&) = delete;
  ExportStaging& operator=(const ExportStaging&) = delete;

  /// Where the twelve files are written.
  const std::filesystem::path& folder() const { return folder_->path(); }
  const std::filesystem::path& archive() const { return archive_; }
  /// Packs the twelve files under a temporary name in the staging folder and renames the result
  /// over the archive. Throws `error` ("Unable to pack archive." with the reason) and leaves an
  /// existing archive untouched on failure.
  void Pack(const ArchivePacker& packer = ZipPacker());

 private:
  std::filesystem::path archive_;
  std::optional<platform::files::WorkFolder> folder_;
};

/// Packs the staging folder's twelve files into its archive (ExportStaging::Pack).
void PackExportArchive(ExportStaging& staging, const ArchivePacker& packer = ZipPacker());

/// One document of the file set as the product log receives it when writing failed: the label,
/// a line end and the document, as one entry of level 0.
void DumpDocumentToLog(const std::string& label, const std::function<void(std::ostream&)>& writer);

/// Writes the text files and packs them with the triangulation that `write_geometry` writes
/// into the folder it is given: the whole export in one call.
void ExportNetworkArchive(const std::filesystem::path& archive,
                          const std::function<void(const std::filesystem::path& folder)>& write_text_files,
                          const std::function<void(const std::filesystem::path& folder)>& write_geometry,
                          const ArchivePacker& packer = ZipPacker());

}  // namespace cad_abstraction::yk
