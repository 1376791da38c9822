#include "fileio/results_file_info.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "fileio/config_data.h"
#include "fileio/dynamic_settings.h"

namespace fs = std::filesystem;

namespace {

std::string ExtensionOf(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name == "." || name == "..") return {};
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

CZNQString GuidText(const GUID& g) {
  return platform::GuidIsNull(g) ? CZNQString() : CZNQString(platform::GuidToString(g));
}

bool SameGuidText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

bool KindIsValid(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 7; }

void LogSkipped(const std::wstring& path, const std::string& why) {
  platform::WriteProductLog(platform::kLogProblem,
                            L"Result file skipped (" + platform::FromUtf8(why) + L"): " + path);
}

// ReadResultFileConfig for the listing: a file that cannot be read (a solver still
// writing it, a damaged block) is logged and passed over instead of hiding the others.
bool ReadListedFile(const std::wstring& path, int kind, vwr_io::RESULTS_FILE_INFO& record) {
  try {
    return ReadResultFileConfig(path, kind, record);
  } catch (const std::exception& e) {
    LogSkipped(path, std::string("unreadable: ") + e.what());
    return false;
  }
}

}  // namespace

const char* ResultKindExtension(int kind) {
  switch (kind) {
    case 1:
      return ".cpt";
    case 2:
      return ".fld";
    case 4:
      return ".cfld";
    default:
      return nullptr;
  }
}

int ResultKindFromPath(const std::wstring& path) {
  const std::string ext = ExtensionOf(platform::PathFromWide(path));
  if (ext == ".cpt") return 1;
  if (ext == ".cfld") return 4;
  if (ext == ".fld") return 2;
  return -1;
}

int C_FLD_header_io::ReadFormat(const std::wstring& path, std::int32_t& version, std::int32_t& variant,
                                const MessageCallback& message) {
  bool swapped = false;
  return ReadFormat(path, version, variant, swapped, message);
}

int C_FLD_header_io::ReadFormat(const std::wstring& path, std::int32_t& version, std::int32_t& variant,
                                bool& swapped, const MessageCallback& message) {
  swapped = false;
  try {
    C_file_io file(false);
    if (!file.open(path, "rb")) {
      if (message) message("\nUNABLE TO OPEN FLD FILE\n", 41);
      return 0;
    }
    return ReadFormat(file, version, variant, swapped, message);
  } catch (...) {
    if (message) message("\nDAMAGED FLD FILE\n", 41);
    return 0;
  }
}

int C_FLD_header_io::ReadFormat(C_file_io& file, std::int32_t& version, std::int32_t& variant, bool& swapped,
                                const MessageCallback& message) {
  auto say = [&](const char* text, std::int32_t code) {
    if (message) message(text, code);
  };
  swapped = false;
  try {
    C_file_seek_scope keep(file);
    file.seekr(0, c_file_io::internal::kSeekBegin);
    std::int16_t word = 0;
    file.read(word);
    if (word > 255) {  // written on a machine of the other byte order
      const auto u = static_cast<std::uint16_t>(word);
      word = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
      swapped = true;
    }
    if (word > 8) {
      say("Unknown format of FLD file\n", 43);
      return 0;
    }
    version = (word - 1) / 2;
    if (version < 3) return 2;
    variant = 2 - (word % 2);
    return 1;
  } catch (...) {
    say("\nDAMAGED FLD FILE\n", 41);
    return 0;
  }
}

bool C_FLD_header_io::ReadIdentity(C_FLD_header_io& file, GUID& guid1, GUID& guid2, GUID& guid3) {
  guid1 = guid2 = guid3 = GUID{};
  if (!file.dft_begin_r(123)) return false;
  file.read(guid2);
  file.read(guid1);
  if (file.dft_begin_r(435)) {
    std::int32_t unused = 0;
    file.read(&unused, 1);
    file.read(guid3);
  }
  return true;
}

bool ReadResultFileConfig(const std::wstring& path, int kind, vwr_io::RESULTS_FILE_INFO& record) {
  // One open serves the format check and the identity (the reader opens read-only,
  // just as the format check does).
  C_FLD_header_io file;
  if (!file.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeBinary)) return false;
  std::int32_t version = 0, variant = 0;
  bool swapped = false;
  if (C_FLD_header_io::ReadFormat(file, version, variant, swapped) != 1) return false;
  if (swapped) {
    // The format word is taken swapped and the rest as stored: a file whose blocks are in the
    // other byte order then finds none of its blocks and is not read.
    platform::WriteProductLog(platform::kLogProblem,
                              L"Result file with a byte-swapped format word, read as stored: " + path);
  }
  if (variant == 2 && kind != 2 && kind != 4) return false;
  GUID g1, g2, g3;
  C_FLD_header_io::ReadIdentity(file, g1, g2, g3);
  double time = 0;
  std::int32_t time_step = 0;
  if (kind == 1 || kind == 2) {
    CProjectDynamicCalculationSettings settings(nullptr);
    if (settings.ReadFromFile(file, false, false)) {
      time = settings.time;
      time_step = static_cast<std::int32_t>(settings.start_t_step);
    } else if (file.dft_begin_r(102)) {
      PRE::CConfigData config;
      file.read(config.doubles.data(), PRE::CConfigData::kDoubleCount);
      time = config.doubles[264];
      time_step = PRE::TruncToInt32(config.doubles[251]);
    } else {
      return false;
    }
  }
  record.type = kind;
  record.path = path;
  record.time = time;
  record.time_step = time_step;
  record.guid1 = GuidText(g1);
  record.guid2 = GuidText(g2);
  record.guid3 = GuidText(g3);
  return true;
}

int ListResultFiles(const std::wstring& folder, const znq_shared_array<QJResultsFileType>& kinds,
                    znq_shared_array<vwr_io::RESULTS_FILE_INFO>& list) {
  list = znq_shared_array<vwr_io::RESULTS_FILE_INFO>();
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (!KindIsValid(kinds[i])) return 11;
  std::error_code ec;
  if (!fs::is_directory(platform::PathFromWide(folder), ec)) return 11;

  // Entries in file-name order, so that ties between equal time steps do not
  // depend on the file system's directory order.
  std::vector<std::pair<fs::path, std::wstring>> entries;
  fs::directory_iterator it(platform::PathFromWide(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // The entry's own type (known from the folder listing, no extra call for most
    // entries): a regular file or a symbolic link.
    std::error_code type_ec;
    const bool link = it->is_symlink(type_ec);
    if (type_ec) continue;
    if (!link && (!it->is_regular_file(type_ec) || type_ec)) continue;
    // A name that is no valid text cannot be a result file named through the wide
    // paths of this library: it is passed over rather than failing the whole listing.
    try {
      entries.emplace_back(it->path(), platform::WidePath(it->path()));
    } catch (const std::exception&) {
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first.filename() < b.first.filename(); });

  std::vector<vwr_io::RESULTS_FILE_INFO> found;
  for (const auto& [entry, wide] : entries) {
    const std::string ext = ExtensionOf(entry);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const int kind = kinds[i];
      const char* kind_ext = ResultKindExtension(kind);
      const bool match = kind == 7 ? ResultKindFromPath(wide) != -1 : (kind_ext && ext == kind_ext);
      if (!match) continue;
      vwr_io::RESULTS_FILE_INFO record;
      const int use = kind == 7 ? ResultKindFromPath(wide) : kind;
      if (ReadListedFile(wide, use, record)) found.push_back(record);
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.time_step < b.time_step; });
  list = znq_shared_array<vwr_io::RESULTS_FILE_INFO>(std::move(found));
  return 0;
}

int ListCptResultFiles(const std::wstring& folder, znq_shared_array<vwr_io::RESULTS_FILE_INFO>& list) {
  return ListResultFiles(folder, znq_shared_array<QJResultsFileType>{QJ_RESULTS_CPT}, list);
}

namespace {

// The first record of a listing that FindResultFileByGuid would give: kind 1 looks at the
// ".cpt" records by guid1, kind 4 at all of them by guid3. A listing of both kinds filtered to
// ".cpt" keeps the order of a ".cpt"-only listing, as the sort by time step is stable.
vwr_io::RESULTS_FILE_INFO MatchByGuid(const znq_shared_array<vwr_io::RESULTS_FILE_INFO>& list, int kind,
                                      const GUID& guid) {
  const std::wstring wanted = platform::GuidToString(guid);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (kind == 1 && list[i].type != 1) continue;
    const CZNQString& text = kind == 1 ? list[i].guid1 : list[i].guid3;
    if (SameGuidText(text, wanted)) return list[i];
  }
  return {};
}

const znq_shared_array<QJResultsFileType>& CptAndCfldKinds() {
  static const znq_shared_array<QJResultsFileType> kinds{QJ_RESULTS_CPT, QJ_RESULTS_CFLD};
  return kinds;
}

}  // namespace

vwr_io::RESULTS_FILE_INFO FindResultFileByGuid(const std::wstring& folder, int kind, const GUID& guid) {
  znq_shared_array<QJResultsFileType> kinds;
  if (kind == 1)
    kinds = {QJ_RESULTS_CPT};
  else if (kind == 4)
    kinds = {QJ_RESULTS_CPT, QJ_RESULTS_CFLD};
  else
    return {};
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  if (ListResultFiles(folder, kinds, list) != 0) return {};
  return MatchByGuid(list, kind, guid);
}

ResultFolderListing ListResultFolder(const std::wstring& folder) {
  ResultFolderListing listing;
  listing.folder = folder;
  listing.listed = ListResultFiles(folder, CptAndCfldKinds(), listing.files) == 0;
  return listing;
}

namespace {

// The ".fld" file's record first; the folder is listed (by list) only when the file names a
// ".cpt", as before a listing was shared.
template <typename List>
bool FieldInfo(const std::wstring& fld_path, List&& list, vwr_io::RESULTS_FILE_INFO (&out)[2]) {
  std::error_code ec;
  if (!fs::exists(platform::PathFromWide(fld_path), ec)) return false;
  vwr_io::RESULTS_FILE_INFO fld;
  if (!ReadListedFile(fld_path, 2, fld)) return false;
  if (!fld.guid1.str().empty()) {
    if (const auto g = platform::GuidFromString(fld.guid1.str())) out[0] = MatchByGuid(list().files, 1, *g);
  }
  if (out[0].path.str().empty()) return false;
  if (!fld.guid3.str().empty()) {
    if (const auto g = platform::GuidFromString(fld.guid3.str())) out[1] = MatchByGuid(list().files, 4, *g);
  }
  return true;
}

}  // namespace

bool ResultInfoOfField(const std::wstring& fld_path, const ResultFolderListing& listing,
                       vwr_io::RESULTS_FILE_INFO (&out)[2]) {
  return FieldInfo(fld_path, [&]() -> const ResultFolderListing& { return listing; }, out);
}

bool ReadResultFileInfo(const std::wstring& fld_path, vwr_io::RESULTS_FILE_INFO (&out)[2]) {
  // One listing of the folder serves both the ".cpt" and the ".cfld" match.
  std::optional<ResultFolderListing> listing;
  auto list = [&]() -> const ResultFolderListing& {
    if (!listing)
      listing = ListResultFolder(platform::WidePath(platform::PathFromWide(fld_path).parent_path()));
    return *listing;
  };
  return FieldInfo(fld_path, list, out);
}

bool ReadResultFileInfo(const std::wstring& fld_path, znq_shared_array<vwr_io::RESULTS_FILE_INFO>& out) {
  vwr_io::RESULTS_FILE_INFO pair[2];
  const bool ok = ReadResultFileInfo(fld_path, pair);
  out = znq_shared_array<vwr_io::RESULTS_FILE_INFO>{pair[0], pair[1]};
  return ok;
}

vwr_io::RESULTS_FILE_INFO FirstResultInfo(const ResultFolderListing& listing) {
  for (std::size_t i = 0; i < listing.files.size(); ++i)
    if (listing.files[i].type == 1 && listing.files[i].time_step == 0) return listing.files[i];
  return {};
}

vwr_io::RESULTS_FILE_INFO ReadFirstResultInfo(const std::wstring& folder) {
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  if (ListCptResultFiles(folder, list) != 0) return {};
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].time_step == 0) return list[i];
  return {};
}
