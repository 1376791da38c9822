// A saved model packed as an FMU: staged in a private temporary folder, packed with libzip and
// delivered to the output folder.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/files/work_folder.h"
#include "rom/internal.h"

namespace fs = std::filesystem;

namespace kelvane {
namespace {

// Builds an FMU from a saved model: a folder tree is staged, filled with the model files, the
// model description and the interface libraries, then zipped and copied to the output folder. The
// table of build types drives the library step, and a build type that is not completed makes the
// export fail before anything is zipped. The archive is written beside the staged tree, not in it.
// Failures are reported through the shared log and a false result, and the work folder lives until
// the export has ended.
constexpr std::string_view kWorkFolderPrefix = "brantleFmu_";

// One row per platform folder under "binaries". A null pointer in the last three fields means the
// platform has no such step.
struct BuildType {
  const char* folder;
  // Looked up in the search folder; in the package it is renamed to the model identifier plus the
  // extension.
  const char* library;
  const char* extension;
  // A second library and the name it gets in the package. The two can differ: linux32 takes
  // "libfmuInterface32.so" and stores it as "libfmuInterface.so".
  const char* furtherFrom;
  const char* furtherTo;
  // A folder in the search folder whose files are copied next to the libraries.
  const char* bundle;
};

constexpr BuildType kBuildTypes[] = {
    {"win32", "fmuInterface32.dll", ".dll", nullptr, nullptr, nullptr},
    {"win64", "fmuInterface.dll", ".dll", nullptr, nullptr, nullptr},
    {"linux32", "libfmuInterfaceProxy32.so", ".so", "libfmuInterface32.so", "libfmuInterface.so", "bundle32"},
    {"linux64", "libfmuInterfaceProxy.so", ".so", "libfmuInterface.so", "libfmuInterface.so", "bundle64"},
};

// A null text is logged as an empty one, since a std::string must not be built from a null
// pointer.
void logLibzipError(const char* text) { RomLog::instance().message("error [libzip]: %s", std::string(text ? text : "")); }

std::wstring W(const fs::path& p) { return platform::WidePath(p); }

bool CopyOver(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) RomLog::instance().message("error: unable to copy '%s' -> '%s': %s", W(from), W(to), ec.message());
  return !ec;
}

// Takes the regular files directly in the model folder whose extension is listed; subfolders are
// not entered. The comparison is case-sensitive, so "a.rom" is copied and "a.ROM" is not. The
// empty entry admits files without an extension.
bool copyModelFiles(const fs::path& modelFolder, const fs::path& target) {
  static const std::vector<std::string> extensions = {".mtx", ".rom", ".txt", ""};
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(modelFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code: the loop stops on ec, and an entry whose type cannot be read should
    // be skipped, not end the listing.
    std::error_code sec;
    if (!it->is_regular_file(sec)) continue;
    const std::string ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) files.push_back(it->path());
  }
  // Also catches a model folder that could not be opened, as the loop then ends before its first
  // pass.
  if (ec) {
    RomLog::instance().message("error: %s", ec.message());
    return false;
  }
  for (const auto& f : files) {
    fs::copy_file(f, target / f.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      RomLog::instance().message("error: %s", ec.message());
      return false;
    }
  }
  return true;
}

}  // namespace

// Zip entries use forward slashes on every platform, so the path is rebuilt part by part:
// "resources", "model", "a.rom" give "resources/model/a.rom".
std::string zipEntryName(const fs::path& relative) {
  std::string out;
  for (const auto& part : relative) {
    if (!out.empty()) out += '/';
    out += part.string();
  }
  return out;
}

bool zipFolder(const fs::path& folder, const fs::path& archive) {
  RomLog& log = RomLog::instance();
  std::error_code ec;
  // An earlier archive has to go first, because ZIP_EXCL below makes the opening fail when the
  // file exists.
  if (fs::exists(archive, ec) && !fs::remove(archive, ec)) {
    log.message("error: %s", ec.message());
    return false;
  }
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    logLibzipError(zip_error_strerror(&e));
    zip_error_fini(&e);
    return false;
  }
  std::vector<fs::path> items;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) items.push_back(it->path());
  if (ec) log.message("error: %s", ec.message());
  std::sort(items.begin(), items.end());  // the same tree gives the same archive
  for (const auto& item : items) {
    // Keeps the archive out of itself when it lies inside the folder.
    if (item == archive) continue;
    const std::string name = zipEntryName(fs::relative(item, folder));
    std::error_code sec;
    if (fs::is_regular_file(item, sec)) {
      // Start 0 and length -1 mean the whole file. libzip reads it when the archive is closed, so
      // the files must stay in place until zip_close returns.
      zip_source_t* source = zip_source_file(z, item.c_str(), 0, -1);
      if (!source) {
        logLibzipError(zip_strerror(z));
        zip_discard(z);
        return false;
      }
      // On success the archive owns the source; on failure it is still ours and must be freed
      // before the archive is discarded.
      if (zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        logLibzipError(zip_strerror(z));
        zip_discard(z);
        return false;
      }
    } else if (fs::is_directory(item, sec)) {
      // Folders get entries of their own, so an empty one is still present after unpacking.
      if (zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        logLibzipError(zip_strerror(z));
        zip_discard(z);
        return false;
      }
    }
  }
  // The data is written here. A failed close leaves the handle open, which is why its error can
  // still be read and why it must be discarded.
  if (zip_close(z) < 0) {
    logLibzipError(zip_strerror(z));
    zip_discard(z);
    log.write("error: archive discarded or possibly damaged and will be deleted!");
    fs::remove(archive, ec);
    return false;
  }
  // A successful close is not proof of a file: libzip writes none for an archive without entries.
  if (fs::exists(archive, ec)) return true;
  log.write("error: zip archive was not created");
  return false;
}

bool exportFmuPackage(const std::wstring& modelFolder, const char* name, const std::wstring& outputFolder,
                      const std::wstring& searchFolder) {
  RomLog& log = RomLog::instance();
  log.open(outputFolder, L"RomFmuExport", true);
  log.write("Export to FMU started");
  std::wstring wide;
  // Bytes are widened one by one, not decoded as UTF-8; the unsigned cast keeps those above 127
  // from turning negative. The sanitiser later replaces them with underscores.
  for (const char* p = name; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  // The name becomes a file name in the output folder: it may not lead anywhere else.
  if (wide.empty() || wide == L"." || wide == L".." || wide.find_first_of(L"/\\") != std::wstring::npos ||
      wide.find(L'\0') != std::wstring::npos) {
    log.message("error: model name '%s' is empty or contains a path separator", wide);
    return false;
  }
  // The identifier is sanitised but the package keeps the given name: "My Model" yields "My
  // Model.fmu" with the identifier "my_model".
  const std::string identifier = platform::ToUtf8(sanitizeEntityName(wide, L"model_", L"model_unnamed"));
  const std::string package = std::string(name) + ".fmu";
  // A private work folder of its own (a predictable name could be planted or shared), removed
  // on every way out; one a killed export left is swept here.
  platform::files::RemoveStaleWorkFolders(kWorkFolderPrefix);
  std::error_code made;
  // Uses the same prefix as the sweep above, which is how leftovers of a killed export are
  // recognised; change both together.
  std::optional<platform::files::WorkFolder> workFolder =
      platform::files::WorkFolder::Make(kWorkFolderPrefix, {}, &made);
  if (!workFolder) {
    log.message("error: failed to open temp directory: '%s'", made.message());
    return false;
  }
  // The package's tree, beside the folder's owner file; the package itself is made beside it.
  const fs::path work = workFolder->path() / "fmu";
  // create_directory makes one level at a time, so parents have to come before their children here
  // and below.
  fs::create_directory(work);
  const fs::path binaries = work / "binaries", model = work / "resources" / "model";
  fs::create_directory(binaries);
  for (const char* f : {"win64", "win32", "linux64", "linux32"}) fs::create_directory(binaries / f);
  fs::create_directory(work / "resources");
  fs::create_directory(model);
  if (!copyModelFiles(platform::PathFromWide(modelFolder), model)) return false;

  rom_engine::RomEngine engine;
  auto loaded = engine.loadModel(modelFolder);
  if (!loaded || !loaded->generateModelDescription(W(work), identifier, "Thornvale_VELTRA"))
    log.write("error: unable to generate ROM model description");

  const fs::path search = platform::PathFromWide(searchFolder);
  // One flag per table row, set at the end of a pass. A missing file skips to the next row instead
  // of returning, so one run logs the problems of all platforms.
  std::vector<bool> done(std::size(kBuildTypes), false);
  for (size_t i = 0; i < std::size(kBuildTypes); ++i) {
    const BuildType& b = kBuildTypes[i];
    const fs::path target = binaries / b.folder;
    const fs::path lib = search / b.library;
    std::error_code ec;
    if (!fs::exists(lib, ec)) {
      log.message("error: unable to find '%s'", W(lib));
      continue;
    }
    // For the identifier "my_model" this gives "win64/my_model.dll" or "linux64/my_model.so".
    if (!CopyOver(lib, target / (identifier + b.extension))) continue;
    if (b.furtherFrom) {
      const fs::path further = search / b.furtherFrom;
      if (!fs::exists(further, ec)) log.message("error: unable to find '%s'", W(further));
      else CopyOver(further, target / b.furtherTo);
    }
    if (b.bundle) {
      const fs::path bundle = search / b.bundle;
      if (!fs::is_directory(bundle, ec)) {
        log.message("error: unable to find '%s'", W(bundle));
        continue;
      }
      // Subfolders of the bundle are flattened: files land directly in the platform folder, and of
      // two with the same name the one copied later remains.
      for (const auto& entry : fs::recursive_directory_iterator(bundle))
        if (entry.is_regular_file()) CopyOver(entry.path(), target / entry.path().filename());
    }
    done[i] = true;
  }
  if (std::find(done.begin(), done.end(), false) != done.end()) {
    log.write("error: dll transfer was not performed for all build types");
    for (size_t i = 0; i < done.size(); ++i)
      if (!done[i])
        log.message("error: some files are missing for build type '%s' (see errors above)", std::string(kBuildTypes[i].folder));
    log.write("error: search paths:");
    log.message("error: '%s'", searchFolder);
    return false;
  }
  const fs::path staged = workFolder->path() / package;
  if (!zipFolder(work, staged)) return false;
  const fs::path destination = platform::PathFromWide(outputFolder) / package;
  // The package replaces an earlier one whole: an export that fails or is killed while copying
  // leaves the earlier package as it was.
  std::error_code copy_error, ec;
  const bool copied = platform::files::ReplaceFileWith(
      destination,
      [&](const fs::path& temporary) {
        fs::copy_file(staged, temporary, fs::copy_options::overwrite_existing, copy_error);
        return !copy_error;
      },
      {}, &ec);
  // The copy's own error says more about the cause than the one reported by the replacement, so it
  // wins.
  if (copy_error) ec = copy_error;
  if (!copied) {
    // The package is not where the caller will look: a failure, and the package stays for them.
    log.message("error: unable to copy '%s' -> '%s': %s", W(staged), W(destination), ec.message());
    // Out of the work folder, which goes: a file of its own in the temporary folder.
    std::string kept = (platform::files::TemporaryFolder() / (std::string(name) + "-XXXXXX.fmu")).string();
    // The 4 is the length of ".fmu", the part after the pattern. The call writes the chosen name
    // into the string and creates an empty file that reserves it.
    const int fd = ::mkstemps(kept.data(), 4);
    // Starts as an error, so that a failed mkstemps counts as not moved and no kept path is
    // announced.
    std::error_code moved = std::make_error_code(std::errc::io_error);
    if (fd >= 0) {
      ::close(fd);
      // Replaces the empty reserved file. A rename does not cross file systems; if it fails, the
      // placeholder is removed.
      fs::rename(staged, kept, moved);
      if (moved) fs::remove(kept, ec);
    }
    if (!moved) log.message("error: the package is kept at '%s'", platform::FromUtf8(kept));
    return false;
  }
  // Taken before the removal, so the warning does not depend on what the folder object holds
  // afterwards.
  const std::wstring workPath = W(workFolder->path());
  // The package has been delivered by now, so a folder that stays behind is a warning and not a
  // failure.
  if (!workFolder->Remove()) log.message("warning: unable to remove '%s'", workPath);
  log.write("Export to FMU finished successfully.");
  return true;
}

}  // namespace kelvane
