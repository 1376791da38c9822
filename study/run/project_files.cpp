/*
 * Describes where a scenario project's files lie, and moves scenario folders out of the way so
 * that they can be put back. CProjectFiles takes its paths from the host, stores them as one text
 * and, on loading, accepts only paths that stay below the host folder. CFolderBackups renames a
 * folder to a sibling and records the move in a journal before making it, so that Recover can
 * restore or discard after a run that was cut short. Both rely on ConfineBelow, which compares
 * resolved paths.
 */
#include "study/run/project_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "platform/files/atomic_file.h"
#include "platform/files/crash_point.h"
#include "fileio/project_settings.h"
#include "study/model/study_context.h"

namespace fs = std::filesystem;

namespace {

// The host's file kinds in the order of the stored record.
constexpr int kFileKinds[6] = {24, 19, 14, 12, 25, 9};

// An empty search text must return early, since it would be found at the same place for ever. The
// search resumes where text was cut, so a match formed across the cut is left: removing "ab" from
// "aabb" gives "ab".
void EraseAll(std::wstring& text, const std::wstring& what) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

std::wstring Slashes(std::wstring text) {
  for (auto& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

// Journal fields are paths: escape the two characters the line format uses.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Reads a backslash together with the character after it, so an escaped backslash followed by a
// plain t does not turn into a tab. A lone backslash at the end is kept as it is.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char n = text[++i];
      out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Looks at the entry itself, so a link whose target is gone still counts: its name is taken. A
// status that cannot be read counts as absent.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

// Judges the text alone, without touching the disk. A part must be exactly ".." to be refused:
// "a/../b" fails, "a/..b" passes. One leading separator passes too, so Load strips it before
// joining; links are left to ConfineBelow.
bool IsConfinedRelative(const std::wstring& text) {
  const std::wstring s = Slashes(text);
  if (s.size() >= 2 && s[1] == L':') return false;  // a drive
  if (s.rfind(L"//", 0) == 0) return false;         // a network share
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(L'/', start);
    if (end == std::wstring::npos) end = s.size();
    if (s.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Empty parts and "." are dropped, so "/Title" and "Title" both give one part and "." gives none.
// A ".." is kept, so that the caller's check can refuse it.
std::vector<std::wstring> StudyFolderNameParts(const std::wstring& name) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of(L"/\\", start);
    std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!part.empty() && part != L".") parts.push_back(std::move(part));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return parts;
}

// Resolves links and dots in both paths and returns the resolved path, or nothing when either
// cannot be resolved.
std::optional<fs::path> ConfineBelow(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  const fs::path r = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  auto ri = r.begin();
  auto pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator of the root
    // Comparing whole components keeps "/study2" from passing as a path below "/study", which a
    // comparison of text prefixes would allow.
    if (pi == p.end() || *ri != *pi) return std::nullopt;
  }
  while (pi != p.end() && pi->empty()) ++pi;
  if (pi == p.end()) return std::nullopt;  // the root itself
  return p;
}

// Returns an empty pointer when the scenario project or its path object is missing. Without a base
// project relativeFolder stays empty; when the base folder does not occur in the scenario's
// folder, relativeFolder is the full folder.
boost::shared_ptr<CProjectFiles> CProjectFiles::Create(
    const std::shared_ptr<platform::core::IZNQGUIProject>& baseProject,
    const std::shared_ptr<platform::core::IZNQGUIProject>& scenarioProject) {
  if (!scenarioProject) return {};
  const auto description = scenarioProject->GetPathObject();
  if (!description) return {};
  auto files = boost::make_shared<CProjectFiles>();
  files->folder = description->GetFolder();
  std::wstring* slots[6] = {&files->file1, &files->file2, &files->file3,
                            &files->file4, &files->file5, &files->file6};
  for (int k = 0; k < 6; ++k) {
    *slots[k] = description->GetFile(kFileKinds[k]);
    // Cuts the folder out but keeps the separator after it: with folder "/p/s1", the file
    // "/p/s1/run.dat" becomes "/run.dat". The getters can then append it to the folder directly.
    EraseAll(*slots[k], files->folder);
  }
  if (baseProject) {
    if (const auto base = baseProject->GetPathObject()) {
      files->relativeFolder = files->folder;
      const std::wstring baseFolder = base->GetFolder();
      const std::size_t at = baseFolder.empty() ? std::wstring::npos : files->relativeFolder.find(baseFolder);
      // With base "/p" and scenario folder "/p/s1", relativeFolder becomes "/s1".
      if (at != std::wstring::npos) files->relativeFolder.erase(at, baseFolder.size());
    }
  }
  return files;
}

// The relative form has an empty prefix, so the paths built on it begin with their own separator.
std::wstring CProjectFiles::GetFolderPath(bool relative) const { return relative ? std::wstring() : folder; }
std::wstring CProjectFiles::GetBrpFolderPath(bool relative) const {
  return GetFolderPath(relative) + L"/brp_files";
}
std::wstring CProjectFiles::GetResultsXmlPath(bool relative) const {
  return GetFolderPath(relative) + L"/project_results.xml";
}
std::wstring CProjectFiles::GetSupportConfigPath(bool relative) const {
  return GetFolderPath(relative) + L"/support_config.txt";
}
std::wstring CProjectFiles::GetKind24FilePath(bool relative) const { return GetFolderPath(relative) + file1; }
std::wstring CProjectFiles::GetKind12FilePath(bool relative) const { return GetFolderPath(relative) + file4; }

// Every field ends with a bar, the last one too, because Load looks for seven bars. A record with
// only a folder and file1 reads "/s1|/run.dat||||||". The absolute folder is not stored; Load
// builds it from the host folder.
std::wstring CProjectFiles::StoredText() const {
  std::wstring text;
  for (const std::wstring* field : {&relativeFolder, &file1, &file2, &file3, &file4, &file5, &file6}) {
    text += *field;
    text += L'|';
  }
  return text;
}

bool CProjectFiles::Save(CStudySaver&, CZNQProjectSettings& node) const {
  node.SetStringValue(L"ResultsPath", StoredText());
  return true;
}

// Rebuilds the paths for the place where the study now lies. The checks run on the stored text
// first and on the resolved folder last; when one of them fails, an empty pointer is returned and
// no half-filled record.
boost::shared_ptr<CProjectFiles> CProjectFiles::Load(CStudyLoader& loader, const CZNQProjectSettings& node,
                                                     const std::wstring& hostFolder,
                                                     const std::wstring& studyFolderName) {
  std::wstring text;
  if (!node.GetString(L"ResultsPath", text) || text.empty()) return {};
  std::wstring fields[7];
  std::size_t at = 0;
  for (auto& field : fields) {
    const std::size_t bar = text.find(L'|', at);
    // Fewer than seven bars means an incomplete record, which is refused; text after the seventh
    // is ignored.
    if (bar == std::wstring::npos) return {};
    field = text.substr(at, bar - at);
    at = bar + 1;
  }
  auto files = boost::make_shared<CProjectFiles>();
  files->relativeFolder = fields[0];
  std::wstring* slots[6] = {&files->file1, &files->file2, &files->file3,
                            &files->file4, &files->file5, &files->file6};
  for (int k = 0; k < 6; ++k) *slots[k] = fields[k + 1];

  // Paths from the study file: each must stay below the host folder, whatever it says.
  for (const std::wstring* field : {&files->relativeFolder, &files->file1, &files->file2, &files->file3,
                                    &files->file4, &files->file5, &files->file6}) {
    if (!loader.CheckWarning(IsConfinedRelative(*field))) return {};
  }
  if (!studyFolderName.empty()) {
    // The host writes the study's folder name with one leading separator ("/" and the study's
    // title); with or without it the name is a folder below the host folder, "." that folder
    // itself. The scenario's folder keeps its own name below it.
    const auto parts = StudyFolderNameParts(studyFolderName);
    std::wstring given;
    for (const auto& part : parts) given += (given.empty() ? L"" : L"/") + part;
    if (!loader.CheckWarning(IsConfinedRelative(given))) return {};
    // Only the last component of the stored folder is kept: "/old/s1" with the name "/Title"
    // becomes "Title/s1", and with "." it becomes "/s1". A stored folder without a separator is
    // left unchanged.
    const std::size_t cut = files->relativeFolder.find_last_of(L"\\/");
    if (cut != std::wstring::npos) files->relativeFolder = given + files->relativeFolder.substr(cut);
  }
  if (hostFolder.empty()) return {};
  // Leading separators must go before the join: appending an absolute path to a filesystem path
  // replaces the left side, and the host folder would be lost.
  std::wstring rel = Slashes(files->relativeFolder);
  while (!rel.empty() && rel.front() == L'/') rel.erase(0, 1);
  const fs::path host = platform::PathFromWide(hostFolder);
  // An empty rest means the host folder itself, which ConfineBelow would refuse as the root, so it
  // is accepted here directly.
  const auto folder =
      rel.empty() ? std::optional<fs::path>(host) : ConfineBelow(host, host / platform::PathFromWide(rel));
  if (!loader.CheckWarning(folder.has_value())) return {};
  // The resolved path served only for the check. The folder keeps the host's own spelling, so "/h"
  // and "Title/s1" give "/h/Title/s1".
  files->folder = hostFolder;
  if (!rel.empty()) {
    if (files->folder.empty() || files->folder.back() != L'/') files->folder += L'/';
    files->folder += rel;
  }
  return files;
}

// ---------------------------------------------------------------------------------------------
// Folder backups

CFolderBackups::CFolderBackups(fs::path studyFolder)
    : m_root(std::move(studyFolder)), m_journal(m_root / kJournalName) {
  // Backups recorded by an earlier session are known from here on, but nothing on disk is moved
  // until a restore, discard or recovery is asked for.
  ReadJournal();
}

// Counts places, not moves: a folder backed up twice has one primary entry and counts once.
std::size_t CFolderBackups::Count() const {
  std::size_t n = 0;
  for (const auto& e : m_entries) n += e.primary ? 1 : 0;
  return n;
}

std::optional<fs::path> CFolderBackups::BackupOf(const fs::path& path) const {
  std::error_code ec;
  // Entries hold resolved paths, so the argument is resolved as well before it is compared.
  const fs::path p = fs::weakly_canonical(path, ec);
  for (const auto& e : m_entries)
    if (e.primary && e.path == p) return e.backup;
  return std::nullopt;
}

// Picks a random name in the same parent folder, four groups of four hex digits such as
// "3f0a-91bc-07de-e245", so the later rename does not have to leave that folder.
fs::path CFolderBackups::UniqueSibling(const fs::path& path) const {
  std::random_device random;
  static const char hex[] = "0123456789abcdef";
  // Bounded, so that a folder answering "exists" to every name cannot hold the caller for ever;
  // the last candidate is then taken and its rename fails in the open.
  fs::path candidate;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name;
    for (int group = 0; group < 4; ++group) {
      if (group) name += '-';
      for (int i = 0; i < 4; ++i) name += hex[random() & 15];
    }
    candidate = path.parent_path() / name;
    if (!Exists(candidate)) return candidate;
  }
  return candidate;
}

// Writes one line per entry: B for the first backup of a place, X for later content of the same
// place, then path, backup and aside. With no entries left the journal is removed, and one that is
// already absent counts as success.
bool CFolderBackups::WriteJournal() const {
  std::ostringstream out;
  out << "tarnwell-backups 1\n";
  for (const auto& e : m_entries)
    out << (e.primary ? 'B' : 'X') << '\t' << Escape(e.path.string()) << '\t' << Escape(e.backup.string())
        << '\t' << Escape(e.aside.string()) << '\n';
  std::error_code ec;
  if (m_entries.empty()) {
    fs::remove(m_journal, ec);
    return !ec;
  }
  platform::files::ReplaceOptions options;
  options.mode = 0644;
  return platform::files::ReplaceFileAtomically(m_journal, out.str(), options);
}

bool CFolderBackups::ReadJournal() {
  // The list in memory is replaced by what the journal holds. A missing journal or a different
  // first line leaves it empty and returns false.
  m_entries.clear();
  std::ifstream in(m_journal);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != "tarnwell-backups 1") return false;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      parts.push_back(
          Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // An entry that was never being restored ends in a tab, which still yields a fourth, empty
    // part. Escape has turned tabs inside names into two characters, so splitting at tabs is
    // exact.
    if (parts.size() != 4 || (parts[0] != "B" && parts[0] != "X")) continue;
    // A name holding a NUL is no name the system can give: the file call would see only its
    // front part, another file. Such a line is damaged and skipped.
    if (std::any_of(parts.begin() + 1, parts.end(), [](const std::string& t) { return t.find('\0') != std::string::npos; }))
      continue;
    Entry e{parts[1], parts[2], parts[0] == "B", parts[3]};
    // Only what lies below this study folder is ever touched, whatever the journal says.
    if (!ConfineBelow(m_root, e.path) || !ConfineBelow(m_root, e.backup)) continue;
    // Only the aside name is forgotten here; the entry stays and is treated as one whose restore
    // has not begun.
    if (!e.aside.empty() && !ConfineBelow(m_root, e.aside)) e.aside.clear();
    m_entries.push_back(std::move(e));
  }
  return true;
}

// Moves the folder to a sibling and returns true only when the move is both recorded and made. The
// journal itself, a missing folder and paths outside the study folder are refused.
bool CFolderBackups::BackUpScenarioFolder(const std::wstring& path) {
  const auto confined = ConfineBelow(m_root, platform::PathFromWide(path));
  if (!confined) return false;
  const fs::path p = *confined;
  if (p.filename() == kJournalName || !Exists(p)) return false;
  bool seen = false;
  for (const auto& e : m_entries) seen = seen || (e.primary && e.path == p);
  // Only the first backup of a place is primary, since it holds the original content. If the
  // folder is written anew and backed up again, that second entry is not primary, and a restore
  // deletes its backup.
  Entry entry{p, UniqueSibling(p), !seen, {}};
  m_entries.push_back(entry);
  // The journal comes before the rename. A run cut short in between leaves an entry without a
  // backup, which Recover drops; the other order could leave a moved folder that nothing records.
  if (!WriteJournal()) {
    m_entries.pop_back();
    return false;
  }
  platform::files::CrashPoint("backup_after_journal");
  std::error_code ec;
  fs::rename(p, entry.backup, ec);
  if (ec) {
    m_entries.pop_back();
    WriteJournal();
    return false;
  }
  platform::files::CrashPoint("backup_after_move");
  return true;
}

// Deletes the backups and keeps the current content of each place. Entries that fail stay in the
// list and in the journal, so a later call can try them again.
bool CFolderBackups::DiscardBackups() {
  bool ok = true;
  std::vector<Entry> kept;
  for (auto& e : m_entries) {
    std::error_code ec;
    if (!e.aside.empty()) {
      // A restore was cut short: finish it first, so that nothing at the place is lost.
      if (!RestoreEntry(e)) {
        kept.push_back(e);
        ok = false;
        continue;
      }
      continue;
    }
    if (Exists(e.backup)) fs::remove_all(e.backup, ec);
    if (ec) {
      kept.push_back(e);
      ok = false;
    }
    platform::files::CrashPoint("discard_after_delete");
  }
  m_entries = std::move(kept);
  return WriteJournal() && ok;
}

// Puts one backup back in steps that can be resumed: record an aside name, move the present
// content there, move the backup in, delete the aside. The argument must be an element of
// m_entries, because WriteJournal writes that list and would otherwise miss the new aside name.
bool CFolderBackups::RestoreEntry(Entry& e) {
  std::error_code ec;
  if (!Exists(e.backup)) {
    // The backup is gone (or already back): leave the place as it is, drop what was aside
    // only when the place holds the backup's content again.
    if (!e.aside.empty() && Exists(e.aside)) {
      if (Exists(e.path))
        fs::remove_all(e.aside, ec);
      else
        fs::rename(e.aside, e.path, ec);
    }
    return !ec;
  }
  if (Exists(e.path)) {
    if (e.aside.empty()) {
      e.aside = UniqueSibling(e.path);
      if (!WriteJournal()) return false;
    }
    // If the aside is already there, an earlier attempt made this move, and it is not made again.
    if (!Exists(e.aside)) {
      fs::rename(e.path, e.aside, ec);
      if (ec) return false;
    }
    platform::files::CrashPoint("restore_after_aside");
  }
  fs::rename(e.backup, e.path, ec);
  if (ec) return false;
  platform::files::CrashPoint("restore_after_move_back");
  if (!e.aside.empty() && Exists(e.aside)) fs::remove_all(e.aside, ec);
  // A failed deletion of the aside returns false and keeps the entry. The next attempt then finds
  // no backup but a filled place, and only deletes the aside.
  return !ec;
}

// Brings each place back to its first backup. Later backups are deleted, not restored; entries
// that fail are kept for another attempt.
bool CFolderBackups::RestoreBackedUpFiles() {
  bool ok = true;
  std::vector<Entry> kept;
  // Later content of a place first, so that the place is free for its first backup.
  for (auto& e : m_entries) {
    if (e.primary) continue;
    std::error_code ec;
    if (Exists(e.backup)) fs::remove_all(e.backup, ec);
    if (ec) {
      kept.push_back(e);
      ok = false;
    }
  }
  for (auto& e : m_entries) {
    if (!e.primary) continue;
    if (!RestoreEntry(e)) {
      kept.push_back(e);
      ok = false;
    }
  }
  // The list is replaced only at the end, so a journal written midway by RestoreEntry still names
  // backups deleted above. Recover sorts those out by looking at the disk.
  m_entries = std::move(kept);
  return WriteJournal() && ok;
}

// Continues from the journal after a run that was cut short, either restoring or discarding. A run
// that ended right after the journal was written has neither backup nor aside, so its entry is
// dropped; one that ended after the move has its backup and is handled.
bool CFolderBackups::Recover(bool restore) {
  ReadJournal();
  // Entries whose move never happened have no backup on disk: nothing to do for them.
  std::vector<Entry> live;
  for (auto& e : m_entries)
    if (Exists(e.backup) || (!e.aside.empty() && Exists(e.aside))) live.push_back(e);
  m_entries = std::move(live);
  return restore ? RestoreBackedUpFiles() : DiscardBackups();
}
