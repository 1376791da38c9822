// Identity of the solver's result files (".cpt", ".fld", ".cfld"): the format-word
// check, the identity blocks (GUIDs, time and time step), and the operations that list
// a project folder's result files, match them by GUID and pick the first usable one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/guid.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "fileio/c_file_io.h"

/// Kind of a result file; the values combine as bits (7 only as a filter).
enum QJResultsFileType : std::int32_t {
  QJ_RESULTS_CPT = 1,
  QJ_RESULTS_FLD = 2,
  QJ_RESULTS_CFLD = 4,
  QJ_RESULTS_ANY = 7,
};

namespace vwr_io {

/// Identity of one result file. The empty record has type -1, empty texts, zero numbers.
struct RESULTS_FILE_INFO {
  std::int32_t type = -1;
  CZNQString path;
  double time = 0;
  std::int32_t time_step = 0;
  CZNQString guid1;  // second GUID of block 123
  CZNQString guid2;  // first GUID of block 123
  CZNQString guid3;  // GUID of block 435
};

}  // namespace vwr_io

/// The record type under the name the study controller uses.
using ResultFileInfo = vwr_io::RESULTS_FILE_INFO;

/// ".cpt", ".fld", ".cfld" for 1, 2, 4; null for anything else.
const char* ResultKindExtension(int kind);
/// Kind from a path's extension (exact, case kept); -1 when it is none of the three.
int ResultKindFromPath(const std::wstring& path);

/// The reader of result files: a wide block file.
class C_FLD_header_io : public C_file_io {
 public:
  C_FLD_header_io() : C_file_io(true) {}

  using MessageCallback = std::function<void(const char* text, std::int32_t code)>;
  /// Checks the format word: 1 accepted (version and variant set), 2 a version below 3,
  /// 0 unreadable (the callback, when given, receives the reason). Never throws.
  static int ReadFormat(const std::wstring& path, std::int32_t& version, std::int32_t& variant,
                        const MessageCallback& message = {});
  /// The same, also telling whether the file was written in the other byte order.
  static int ReadFormat(const std::wstring& path, std::int32_t& version, std::int32_t& variant, bool& swapped,
                        const MessageCallback& message = {});
  /// The same for a file already open for reading; its read position is kept. Never throws.
  static int ReadFormat(C_file_io& file, std::int32_t& version, std::int32_t& variant, bool& swapped,
                        const MessageCallback& message = {});
  /// Reads the identity GUIDs (zero when absent); true when block 123 exists.
  static bool ReadIdentity(C_FLD_header_io& file, GUID& guid1, GUID& guid2, GUID& guid3);
};

/// Fills the record of one result file of the given kind; false when the format is not
/// accepted, the file is byte-swapped (logged), cannot be opened, or (for ".cpt" and
/// ".fld") holds neither dynamic settings nor a configuration block. Damaged blocks
/// throw c_QJ_io_error.
bool ReadResultFileConfig(const std::wstring& path, int kind, vwr_io::RESULTS_FILE_INFO& record);

/// Lists the readable result files of a folder for the given kinds, sorted by time step
/// (ties in file-name order); a file that cannot be read or is byte-swapped is left out
/// with a line in the product log. 0, or 11 for a bad kind or a missing folder.
int ListResultFiles(const std::wstring& folder, const znq_shared_array<QJResultsFileType>& kinds,
                    znq_shared_array<vwr_io::RESULTS_FILE_INFO>& list);
/// ListResultFiles for ".cpt" files only.
int ListCptResultFiles(const std::wstring& folder, znq_shared_array<vwr_io::RESULTS_FILE_INFO>& list);

/// The first ".cpt" (kind 1, by guid1) or ".cpt"/".cfld" (kind 4, by guid3) file whose GUID
/// matches, case ignored; the empty record otherwise.
vwr_io::RESULTS_FILE_INFO FindResultFileByGuid(const std::wstring& folder, int kind, const GUID& guid);

/// For a ".fld" file: out[0] the ".cpt" it belongs to, out[1] its ".cfld" (when named).
/// False when the file is unreadable (logged) or no ".cpt" matches.
bool ReadResultFileInfo(const std::wstring& fld_path, vwr_io::RESULTS_FILE_INFO (&out)[2]);
/// The same, into a list of two records.
bool ReadResultFileInfo(const std::wstring& fld_path, znq_shared_array<vwr_io::RESULTS_FILE_INFO>& out);

/// The first ".cpt" file of a folder that starts at time step 0; the empty record when none.
vwr_io::RESULTS_FILE_INFO ReadFirstResultInfo(const std::wstring& folder);

/// One listing of a folder's ".cpt" and ".cfld" files (ListResultFiles order) that serves
/// several questions about the folder, so that each does not list and read it again.
struct ResultFolderListing {
  std::wstring folder;
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> files;
  bool listed = false;  // false: the folder could not be listed
};
ResultFolderListing ListResultFolder(const std::wstring& folder);
/// ReadFirstResultInfo answered from a listing.
vwr_io::RESULTS_FILE_INFO FirstResultInfo(const ResultFolderListing& listing);
/// ReadResultFileInfo answered from a listing of the ".fld" file's own folder.
bool ResultInfoOfField(const std::wstring& fld_path, const ResultFolderListing& listing,
                       vwr_io::RESULTS_FILE_INFO (&out)[2]);
