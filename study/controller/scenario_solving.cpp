// Solving one scenario: its values go to the host as a parameter file, files an earlier
// scenario of the same geometry computed are reused, the disk is checked, the core makes the
// scenario's own project in the study folder and starts the solver on the chosen computer.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/base/guid.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "study/controller/controller_strings.h"
#include "study/controller/host_data_files.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_folder.h"
#include "study/controller/study_runner.h"
#include "study/controller/study_settings_file.h"
#include "study/controller/validation_checks.h"
#include "fileio/results_file_info.h"
#include "study/model/feature.h"
#include "study/model/module_strings.h"
#include "study/run/computer_pool.h"

namespace core = platform::core;
namespace fs = std::filesystem;

namespace {

// Asked for when nothing reusable was listed.
constexpr std::uint64_t kDefaultEstimate = 104857600;  // 100 MiB
// The platform's "not enough space" error.
constexpr int kErrorDiskFull = 36;
// The text is used as a format and has to accept the machine name, the folder and a floating-point
// number of MiB, in this order.
constexpr int kDiskFullText = 224;
// The name the disk-full message gives the product.
constexpr int kProductNameText = 14002;
// This text is a format as well, with one string place that receives the text of kDiskErrorDetail.
constexpr int kDiskErrorText = 296;
constexpr int kDiskErrorDetail = 297;
constexpr int kNoCalculationText = 6533;

// The overload with an error code makes an unreachable path a plain false instead of an exception.
bool IsRegularFile(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(platform::PathFromWide(path), ec);
}

// A project's file of a kind as a full path; empty when the project does not name it.
std::wstring KindFile(const std::shared_ptr<core::IZNQPathObject>& paths, int kind) {
  // Folder and name are joined as they stand; no separator is put between them.
  if (!paths) return {};
  const std::wstring name = paths->GetFile(kind);
  return name.empty() ? std::wstring() : paths->GetFolder() + name;
}

// The same kind numbers as in KindFile, answered from the names recorded for a scenario and not
// from a live project. A kind outside this list gives an empty text.
std::wstring FilesKind(const CProjectFiles& files, int kind) {
  const std::wstring* name = nullptr;
  switch (kind) {
    case 24:
      name = &files.file1;
      break;
    case 19:
      name = &files.file2;
      break;
    case 14:
      name = &files.file3;
      break;
    case 12:
      name = &files.file4;
      break;
    case 25:
      name = &files.file5;
      break;
    case 9:
      name = &files.file6;
      break;
    default:
      return {};
  }
  return name->empty() ? std::wstring() : files.folder + *name;
}

// The first usable result file of a folder, else the kind-14 file.
std::wstring FirstResultOr(const std::wstring& folder, const std::wstring& kind14) {
  try {
    const ResultFileInfo info = ReadFirstResultInfo(folder);
    // Types -1 and 7 are passed over like an empty path, and the caller's kind-14 file is used in
    // their place.
    if (info.type != -1 && info.type != 7 && !info.path.empty()) return info.path.str();
  } catch (const std::exception&) {
    // A damaged result file is no usable one.
  }
  return kind14;
}

// FirstResultOr answered from a listing of the folder.
std::wstring FirstResultOr(const ResultFolderListing& listing, const std::wstring& kind14) {
  // Nothing is caught in this variant; ListBaseProjectFiles calls it inside its own try block and
  // falls back to the kind-14 file there.
  const ResultFileInfo info = FirstResultInfo(listing);
  if (info.type != -1 && info.type != 7 && !info.path.empty()) return info.path.str();
  return kind14;
}

// The ".cpt" and ".cfld" a ".fld" names; empty texts when it names none. A listing of the
// ".fld" file's own folder, when given, is used instead of listing the folder again.
std::pair<std::wstring, std::wstring> ResultsOfField(const std::wstring& fld,
                                                     const ResultFolderListing* listing = nullptr) {
  // A missing file, a failed read and an exception all end in two empty texts, so callers need not
  // tell a damaged file from one that names nothing.
  if (!IsRegularFile(fld)) return {};
  try {
    ResultFileInfo out[2];
    const bool read = listing ? ResultInfoOfField(fld, *listing, out) : ReadResultFileInfo(fld, out);
    if (read) return {out[0].path.str(), out[1].path.str()};
  } catch (const std::exception&) {
  }
  return {};
}

// Whether a file lies directly in a folder (either may end in a separator).
bool LiesIn(const std::wstring& file, const std::wstring& folder) {
  if (file.empty() || folder.empty()) return false;
  // Appending an empty part gives both sides a closing separator, so "/a/b" and "/a/b/" compare
  // equal for the file "/a/b/x.fld". The comparison works on the text of the paths: links are not
  // resolved, and a file in "/a/b/c" does not count.
  const fs::path parent = platform::PathFromWide(file).parent_path() / "";
  return parent.lexically_normal() == (platform::PathFromWide(folder) / "").lexically_normal();
}

// Size of a regular file; nothing for anything else (one status call).
std::optional<std::uint64_t> RegularFileSize(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(platform::PathFromWide(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::wstring WithExtension(const std::wstring& path, const wchar_t* extension) {
  if (path.empty()) return {};
  // The last four characters are cut, which fits a dot and three letters: "a/b.fld" with ".gdb"
  // becomes "a/b.gdb". A path shorter than four characters leaves the extension alone.
  return (path.size() >= 4 ? path.substr(0, path.size() - 4) : std::wstring()) + extension;
}

std::wstring Upper(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

}  // namespace

// The cast is not checked at run time. It relies on runJob holding a ScenarioCalculation, which is
// what RunSolver stores there.
std::shared_ptr<ScenarioCalculation> CStudyRunner::CalculationOf(const CScenario& scenario) {
  return std::static_pointer_cast<ScenarioCalculation>(scenario.runJob);
}

std::shared_ptr<core::IZNQGUIProject> CStudyRunner::ProjectOf(const CScenario& scenario) {
  // Only this runner gives a scenario its project, always as the interface.
  return std::static_pointer_cast<core::IZNQGUIProject>(scenario.hostProject);
}

std::shared_ptr<core::IZNQGUIProject> CStudyRunner::HostProject() {
  m_study.AttachHostProject();
  return m_study.GetHostProject();
}

// Gives the folder or an empty result with the reason in why. The first success also fixes the
// study's folder name, so later calls no longer fall back to the host's object or the title.
std::optional<fs::path> CStudyRunner::StudyFolder(std::wstring& why) {
  // Found once per host folder and name; asked again only when it is gone.
  std::error_code ec;
  const std::wstring host = m_study.HostFolder();
  // The key joins host folder and study name, so a change of either makes the remembered folder
  // invalid; the directory test catches one that was deleted meanwhile.
  if (m_studyFolder && m_studyFolderKey == host + L"|" + m_study.studyFolderName.str() &&
      fs::is_directory(*m_studyFolder, ec))
    return m_studyFolder;
  if (host.empty()) {
    why = L"the study has no host project";
    return std::nullopt;
  }
  // A loaded study keeps its folder; a new one takes the name the host's external object
  // gives, and without that object the study's title.
  CZNQString name = m_study.studyFolderName;
  if (name.IsEmpty()) name = m_study.GetStudySubFolder(host);
  if (name.IsEmpty()) name = m_study.GetTitle();
  CStudyFolder folder([host] { return std::optional<std::wstring>(host); },
                      [name](const std::wstring&) { return std::optional<std::wstring>(name.str()); });
  CZNQString out;
  if (!folder.GetStudyFolder(out)) {
    why = folder.LastError();
    return std::nullopt;
  }
  // The name is stored after the folder was obtained, so a failed attempt does not commit the
  // study to it. The key two lines below must be built after this, because the next call compares
  // it with the stored name.
  if (m_study.studyFolderName.IsEmpty()) m_study.studyFolderName = name;
  m_studyFolder = platform::PathFromWide(out.str());
  m_studyFolderKey = host + L"|" + m_study.studyFolderName.str();
  return m_studyFolder;
}

bool CStudyRunner::IsGeometryParameter(int column) const {
  const auto parameter = m_study.GetScenarioTable().GetParameter(column);
  if (!parameter) return false;
  const int kind = TargetKindOf(*parameter);
  // Kinds 1 and 2 are the ones WriteScenarioParameterFile puts under Dimensions and DesignTable; a
  // change in one of them makes another geometry. A column without a parameter is not geometry.
  return kind == 1 || kind == 2;
}

bool CStudyRunner::SameGeometry(const ScenarioPtr& a, const ScenarioPtr& b) const {
  CScenarioTable& table = m_study.GetScenarioTable();
  // The predicate limits the comparison to geometry parameters, so two rows that differ in other
  // values still count as the same geometry. A parameter is traced to its column by pointer, and
  // one that is no column of the table gives false.
  return a->CompareValues(b, [&](const boost::shared_ptr<CParameter>& p) {
    for (int c = 0; c < table.GetParameterCount(); ++c)
      if (table.GetParameter(c) == p) return IsGeometryParameter(c);
    return false;
  });
}

// With sent given, values equal to the ones sent before are left out; with a null sent, every
// value the scenario has is written. A missing parameter object fails the whole file, while a
// missing value merely skips its column.
bool CStudyRunner::WriteScenarioParameterFile(const fs::path& path, const ScenarioPtr& scenario,
                                              const ScenarioPtr& sent, bool withDomain) {
  if (!scenario) return false;
  CZNQProjectSettings tree;
  // The host's computational domain, read with its data, goes along when asked for.
  const auto& domain = m_study.GetHostDataContext().computationDomain;
  if (withDomain && !domain.empty())
    tree.SetDoubleVector(L"ComputationDomain", std::vector<double>(domain.begin(), domain.end()));
  tree.SetStringValue(L"ParametricStudy", platform::WidePath(path).c_str());
  tree.SetStringValue(L"OriginalConfig", m_study.originalConfigurationName.c_str());
  std::vector<CZNQProjectSettings> features, dimensions, designTable;
  CScenarioTable& table = m_study.GetScenarioTable();
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    const auto parameter = table.GetParameter(c);
    if (!parameter) return false;
    const auto value = scenario->GetParameterValue(c);
    if (!value) continue;
    if (sent) {
      // If 5 and 10 were sent last and the scenario now has 5 and 12, the file names the second
      // parameter alone. A column without an earlier value is written.
      const auto before = sent->GetParameterValue(c);
      if (before && before->IsEqual(*value)) continue;
    }
    CZNQProjectSettings child;
    const int kind = TargetKindOf(*parameter);
    // Numbers go with every digit: a value rounded to six digits is another design point.
    CZNQString text = value->GetRawText();
    // Seventeen significant digits are enough to read back exactly the same double; 0.1 is written
    // as 0.10000000000000001. Values that are not numeric keep their raw text.
    if (const auto numeric = boost::dynamic_pointer_cast<CNumericParamValue>(value))
      text.Format(L"%.17g", numeric->GetDouble());
    // The kind decides both the list and the field names: 1 goes to the dimensions, 2 to the
    // design table, everything else to the features with the identifier of its feature, or an
    // empty one when it has none.
    if (kind == 1) {
      child.SetStringValue(L"DocumentName", FeatureTextOf(*parameter).c_str());
      child.SetStringValue(L"Name", parameter->Name.c_str());
      child.SetStringValue(L"Units", std::to_wstring(parameter->GetUnitsType()).c_str());
      child.SetStringValue(L"Value", text.c_str());
      dimensions.push_back(child);
    } else if (kind == 2) {
      child.SetStringValue(L"Name", parameter->Name.c_str());
      child.SetStringValue(L"ParameterNewValue", text.c_str());
      designTable.push_back(child);
    } else {
      child.SetStringValue(L"FeatureUUID", parameter->Feature ? parameter->Feature->UUID.c_str() : L"");
      child.SetStringValue(L"Name", parameter->Name.c_str());
      child.SetStringValue(L"Type", std::to_wstring(parameter->Type).c_str());
      if (!parameter->ID.IsEmpty()) child.SetStringValue(L"ParameterID", parameter->ID.c_str());
      child.SetStringValue(L"ParameterNewValue", text.c_str());
      features.push_back(child);
    }
  }
  // An empty list leaves no entry in the file.
  if (!features.empty()) tree.SetChildList(L"PS_Parameters", features);
  if (!dimensions.empty()) tree.SetChildList(L"Dimensions", dimensions);
  if (!designTable.empty()) tree.SetChildList(L"DesignTable", designTable);
  // A private file that lives for one operation: written plainly, not made durable.
  const std::wstring text = tree.ToText();
  if (text.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << platform::ToUtf8(text);
  // Data may still sit in the stream's buffer until it is closed, so the state is tested after
  // close; a failed last write then gives false.
  out.close();
  return static_cast<bool>(out);
}

// Applies the scenario's values to the host project and remembers them in m_lastApplied, against
// which the next file is reduced to differences. That record changes only after the host accepted
// the file, since it has to match what the host holds.
bool CStudyRunner::SendScenarioParameters(const ScenarioPtr& scenario, const ScenarioPtr& base,
                                          bool withDomain, int flag) {
  auto host = HostProject();
  if (!host || !scenario) return false;
  std::wstring why;
  const auto path = m_temp->MakeFile(L"PSOUT", why);
  if (!path) return false;
  // The parameter file never outlives this operation.
  const CTempFileRemover cleanup(*path);
  if (!WriteScenarioParameterFile(*path, scenario, m_lastApplied, withDomain)) return false;
  bool applied = false;
  {
    // The scope object ends with this block, before the result is looked at, and encloses both the
    // copying and the application of the file.
    const CModelChangeScope change(m_study.GetApp().get());
    // The scratch copy is made before parameters are applied and kept in m_scratch; while one is
    // held, later calls make no other.
    if (!m_scratch && m_study.GetHostDocument()) m_scratch = m_study.GetHostDocument()->CopyProject(L"");
    auto target = base ? ProjectOf(*base) : nullptr;
    if (!target) target = host;
    // The host project is the receiver; the base project is the reference it is compared with.
    const auto reference = target == host ? nullptr : target->GetPathObject();
    applied =
        host->ApplyParameterFile(platform::WidePath(*path), reference ? reference->GetFolder() : L"", flag);
  }
  if (!applied) return false;
  CScenario::ParameterValues copies;
  // Cloned values keep the record independent of later edits to the scenario. Empty entries are
  // copied too, so that positions still match the columns.
  for (const auto& value : scenario->parameterValues) copies.push_back(value ? value->Clone() : value);
  m_lastApplied = m_study.GetScenarioTable().CreateScenario(copies);
  return true;
}

bool CStudyRunner::SendScenarioParametersToProject(const ScenarioPtr& scenario,
                                                   const std::shared_ptr<core::IZNQGUIProject>& project) {
  if (!project || !scenario) return false;
  std::wstring why;
  const auto path = m_temp->MakeFile(L"PSOUT", why);
  if (!path) return false;
  const CTempFileRemover cleanup(*path);
  // The null argument asks for all values: m_lastApplied describes the host project, and
  // differences against it would be wrong for another project. For the same reason m_lastApplied
  // is not changed here.
  if (!WriteScenarioParameterFile(*path, scenario, nullptr, false)) return false;
  return project->ApplyParameterFile(platform::WidePath(*path), L"", 2);
}

// Searches upwards from the row for a scenario of the same geometry that has a project. The
// nearest with recorded files wins; failing that, the nearest with a project alone. If row 4 has
// just a project and row 2 has files too, row 5 gets row 2.
ScenarioPtr CStudyRunner::FindBaseScenario(int row) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto scenario = table.GetScenario(row);
  if (!scenario) return nullptr;
  ScenarioPtr nearest;
  for (int r = row - 1; r >= 0; --r) {
    const auto candidate = table.GetScenario(r);
    if (!candidate || !candidate->HasHostProject() || !SameGeometry(scenario, candidate)) continue;
    if (candidate->projectFiles) return candidate;
    if (!nearest) nearest = candidate;
  }
  return nearest;
}

// Fills list by slot and returns the total size of the files that exist. Slots 0, 2, 3 and 5 take
// kinds 19, 12, 25 and 24, slot 1 a result file, slot 4 the support file. CopyBaseProjectFiles
// chooses targets by the same slots, so the two must change together.
std::uint64_t CStudyRunner::ListBaseProjectFiles(int row, const ScenarioPtr& base,
                                                 std::vector<std::wstring>& list) {
  // Ten fixed slots are created first, so files appended later start at index 10 and cannot be
  // mistaken for one with a meaning of its own.
  list.assign(10, std::wstring());
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto scenario = table.GetScenario(row);
  if (!scenario) return 0;
  const bool reuse = scenario->runOptions.TakePreviousResults;
  // The base folder's result files, listed once for the first result and the ".fld" file's
  // matches (each used to list and read the folder again).
  std::optional<ResultFolderListing> baseListing;
  // The entries are slot numbers, not file kinds: entry 3, for example, asks for kind 25.
  auto fromPaths = [&](const std::shared_ptr<core::IZNQPathObject>& paths,
                       std::initializer_list<int> entries) {
    for (const int e : entries) {
      switch (e) {
        case 0:
          list[0] = KindFile(paths, 19);
          break;
        case 1:
          try {
            baseListing = ListResultFolder(paths->GetFolder());
            list[1] = FirstResultOr(*baseListing, KindFile(paths, 14));
          } catch (const std::exception&) {
            // A damaged result file is no usable one.
            baseListing.reset();
            list[1] = KindFile(paths, 14);
          }
          break;
        case 2:
          list[2] = KindFile(paths, 12);
          break;
        case 3:
          list[3] = KindFile(paths, 25);
          break;
        case 5:
          list[5] = KindFile(paths, 24);
          break;
        default:
          break;
      }
    }
  };
  auto host = HostProject();
  const std::wstring hostSupport = host && host->GetPathObject()
                                       ? host->GetPathObject()->GetFolder() + L"/support_config.txt"
                                       : std::wstring();
  // The map is searched by the scenario's address. Its earlier files are used when reuse is asked
  // for and their kind-12 file is still on disk; otherwise the choice goes on to the base.
  const auto earlier = m_continueFrom.find(scenario.get());
  if (reuse && earlier != m_continueFrom.end() && earlier->second &&
      IsRegularFile(FilesKind(*earlier->second, 12))) {
    // A stopped scenario continues from the last state of its own earlier folder.
    const CProjectFiles& own = *earlier->second;
    list[0] = FilesKind(own, 19);
    list[1] = FirstResultOr(own.folder, FilesKind(own, 14));
    // The ".cpt" that the scenario's own ".fld" names takes precedence over the first result found
    // in the folder.
    const auto last = ResultsOfField(FilesKind(own, 12)).first;
    if (!last.empty()) list[1] = last;
    list[5] = FilesKind(own, 24);
  } else if (base) {
    const auto project = ProjectOf(*base);
    const auto paths = project ? project->GetPathObject() : nullptr;
    if (!paths) return 0;
    // With the same geometry the kind-19 file can be taken even from a base without recorded
    // files. The result slots need projectFiles as well.
    if (SameGeometry(scenario, base)) {
      fromPaths(paths, {0});
      if (base->projectFiles) fromPaths(paths, {1, 5, 2, 3});
    } else if (reuse && base->projectFiles) {
      fromPaths(paths, {2, 3});
    }
    const std::wstring support = paths->GetFolder() + L"/support_config.txt";
    if (IsRegularFile(support)) list[4] = support;
  } else if (m_study.GetRunController().GetStartedCount() == 1) {
    if (host && host->GetPathObject()) {
      fromPaths(host->GetPathObject(), {0, 1, 2, 3, 5});
      list[4] = hostSupport;
    }
  } else if (reuse) {
    // Looks for the nearest earlier row whose kind-12 file is on disk, whatever its geometry. Slot
    // 0 stays empty for that reason: the kind-19 file is taken over along with equal geometry
    // elsewhere in this method.
    bool found = false;
    for (int r = row - 1; r >= 0 && !found; --r) {
      const auto earlier = table.GetScenario(r);
      if (!earlier || !earlier->projectFiles || !IsRegularFile(FilesKind(*earlier->projectFiles, 12))) continue;
      const CProjectFiles& f = *earlier->projectFiles;
      list[2] = FilesKind(f, 12);
      list[3] = FilesKind(f, 25);
      list[5] = FilesKind(f, 24);
      list[1] = FilesKind(f, 14);
      found = true;
    }
    if (!found && host && host->GetPathObject()) fromPaths(host->GetPathObject(), {2, 1, 3, 5});
    list[4] = hostSupport;
  }
  // Companion files are named after the main file, so "a.fld" brings "a.smd", "a.sms" and "a.x_t".
  // They are listed without a check; the size sum and the copying both pass over the ones that do
  // not exist.
  if (!list[0].empty()) list.push_back(WithExtension(list[0], L".gdb"));
  if (!list[2].empty()) {
    list.resize(std::max<std::size_t>(list.size(), 7));
    for (const wchar_t* extension : {L".smd", L".sms", L".x_t"})
      list.push_back(WithExtension(list[2], extension));
    // The earlier listing can answer for the ".fld" file only if that file lies in the listed
    // folder; otherwise its own folder is read.
    const bool shared = baseListing && LiesIn(list[2], baseListing->folder);
    const auto named = ResultsOfField(list[2], shared ? &*baseListing : nullptr);
    {
      for (const std::wstring& more : {named.first, named.second}) {
        if (!IsRegularFile(more)) continue;
        // The named result may already be in slot 1. Comparing without regard to case keeps it
        // from being counted and copied twice.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const std::wstring& e) {
          return CZNQString(e).CompareNoCase(CZNQString(more)) == 0;
        });
        if (!listed) list.push_back(more);
      }
    }
  }
  // Files that cannot be found add nothing, so the sum may be 0; RunSolver then asks for
  // kDefaultEstimate.
  std::uint64_t bytes = 0;
  for (const auto& entry : list)
    if (const auto size = RegularFileSize(entry)) bytes += *size;
  return bytes;
}

// The index in list decides the target, and the target name comes from the scenario's own project,
// so that project must exist before this call. A list without the ten slots is ignored.
void CStudyRunner::CopyBaseProjectFiles(int row, const std::vector<std::wstring>& list) {
  const auto scenario = m_study.GetScenarioTable().GetScenario(row);
  const auto project = scenario ? ProjectOf(*scenario) : nullptr;
  const auto paths = project ? project->GetPathObject() : nullptr;
  if (!paths || list.size() <= 9) return;
  const std::wstring folder = paths->GetFolder();
  std::error_code ec;
  fs::create_directory(platform::PathFromWide(folder), ec);
  // "…/r_<digits>.cpt": the state file keeps its name in the scenario's folder.
  const auto state_file_name = [](const std::wstring& path) -> std::wstring {
    const auto slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos) return {};
    const std::wstring_view name = std::wstring_view(path).substr(slash + 1);
    // Seven characters are the shortest match, "r_", one digit and ".cpt". "r_12.cpt" is accepted;
    // "r_.cpt" is too short and "r_1a.cpt" fails the digit test. Checking the length first keeps
    // the iterator range for the digits valid.
    if (name.size() < 7 || !name.starts_with(L"r_") || !name.ends_with(L".cpt") ||
        !std::all_of(name.begin() + 2, name.end() - 4, [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      return {};
    return std::wstring(name);
  };
  auto copy = [](const std::wstring& from, const std::wstring& to) {
    // The copy itself refuses a source that is missing or no regular file.
    if (from.empty() || to.empty()) return;
    // The error is dropped on purpose of the signature: a failed copy neither throws nor stops the
    // remaining ones. An existing target is overwritten.
    std::error_code e;
    fs::copy_file(platform::PathFromWide(from), platform::PathFromWide(to),
                  fs::copy_options::overwrite_existing, e);
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::wstring& entry = list[i];
    if (entry.empty()) continue;
    switch (i) {
      case 0:
        copy(entry, KindFile(paths, 19));
        break;
      case 1: {
        // A numbered state file keeps its number in the new folder, and any other result takes the
        // name the project has for kind 14.
        if (const std::wstring name = state_file_name(entry); !name.empty())
          copy(entry, folder + L"/" + name);
        else
          copy(entry, KindFile(paths, 14));
        break;
      }
      case 2:
        copy(entry, KindFile(paths, 12));
        break;
      case 3:
        copy(entry, KindFile(paths, 25));
        break;
      case 5:
        copy(entry, KindFile(paths, 24));
        break;
      case 4:
        copy(entry, folder + L"/support_config.txt");
        break;
      default: {
        // Appended files take the stem of the project's kind-12 file and keep their own extension:
        // "/old/a.x_t" with the target "/new/b.fld" is copied to "/new/b.x_t". Unused slots do not
        // get here, as empty entries were skipped.
        const std::wstring target = KindFile(paths, 12);
        const auto a = entry.rfind(L'.'), b = target.rfind(L'.');
        if (a != std::wstring::npos && b != std::wstring::npos)
          copy(entry, target.substr(0, b) + entry.substr(a));
        break;
      }
    }
  }
}

// True means that the space should be measured again, which happens when the user confirms the
// disk-full message. Any other error code shows a message, writes a log entry and gives false.
bool CStudyRunner::OnDiskSpaceShort(const std::wstring& path, std::uint64_t bytes, int errorCode) {
  if (errorCode == kErrorDiskFull) {
    CZNQString format = LoadModuleString(kDiskFullText);
    if (format.IsEmpty())
      format =
          L"There is not enough free space for __PRODUCT_NAME_SHORT__ on %s in %s: %.1f MiB are needed. "
          L"Free some space and press OK, or Cancel.";
    format.Replace(L"__PRODUCT_NAME_SHORT__", ControllerText(kProductNameText).c_str());
    CZNQString text;
    // Bytes are divided down to MiB, so the default estimate of 104857600 appears as 100.0.
    text.Format(format.c_str(), GetLocalMachineName().c_str(), path.c_str(),
                static_cast<double>(bytes) / 1024.0 / 1024.0);
    return m_study.ShowMessageBox(text.c_str(), 1) == mbrOk;
  }
  CZNQString text = LoadModuleString(kDiskErrorText);
  if (text.IsEmpty()) text = L"The free disk space cannot be checked: %s";
  CZNQString detail = LoadModuleString(kDiskErrorDetail);
  if (detail.IsEmpty()) detail = L"the scenario is not copied.";
  CZNQString message;
  message.Format(text.c_str(), detail.c_str());
  m_study.ShowMessageBox(message.c_str(), 0);
  platform::WriteProductLog(2,
                            L"CParametricStudyDlg::RunSolver: unable to copy scenario: not enough space "
                            L"left on device");
  return false;
}

// Repeats until the space suffices or OnDiskSpaceShort gives up. Nothing is reserved by this; it
// compares the free space at the moment with the estimate.
bool CStudyRunner::CheckDiskSpaceUntilEnough(const fs::path& folder, std::uint64_t bytes) {
  for (;;) {
    std::optional<std::uint64_t> free;
    // When m_freeSpace is set, it answers instead of the file system.
    if (m_freeSpace) {
      free = m_freeSpace(folder);
    } else {
      struct statvfs st {};
      // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
      // to 64 bits before multiplying so that large disks do not overflow.
      if (::statvfs(folder.c_str(), &st) == 0)
        free = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    }
    if (free && *free >= bytes) return true;
    // An unknown free space is reported with 5, not with the disk-full code. OnDiskSpaceShort then
    // returns false, which ends the loop instead of asking again about a disk that cannot be read.
    if (!OnDiskSpaceShort(platform::WidePath(folder), bytes, free ? kErrorDiskFull : 5)) return false;
  }
}

// Later steps build on earlier ones: the host receives the values before its document is copied,
// the space is checked before the copy, and files are copied once the project can name their
// targets. Each failure returns its own code, with error filled where a text is at hand.
int CStudyRunner::RunSolver(int row, CZNQString& error) {
  CScenarioTable& table = m_study.GetScenarioTable();
  const auto scenario = table.GetScenario(row);
  if (!scenario || !scenario->computer) return kFailed;
  const auto base = FindBaseScenario(row);
  if (!SendScenarioParameters(scenario, base, false, 1)) {
    if (auto host = m_study.GetHostProject()) error = host->GetLastError();
    return kFailed;
  }
  std::vector<std::wstring> files;
  std::uint64_t estimate = ListBaseProjectFiles(row, base, files);
  std::wstring why;
  const auto studyFolder = StudyFolder(why);
  if (!studyFolder) {
    error = why;
    return kFailed;
  }
  // Lack of space has its own result, kFailedStart, so a caller can tell it from the other
  // failures.
  if (!CheckDiskSpaceUntilEnough(*studyFolder, estimate == 0 ? kDefaultEstimate : estimate))
    return kFailedStart;

  // A scenario that already has a project keeps it; a new copy is made in the study folder only
  // for one without.
  auto project = ProjectOf(*scenario);
  if (!project) {
    const auto document = m_study.GetHostDocument();
    if (document && m_study.GetHostProject())
      project = document->CopyProject(platform::WidePath(*studyFolder));
    if (!project) {
      platform::WriteProductLog(2, L"CParametricStudyDlg::RunSolver: unable to create PS project \"" +
                                       platform::WidePath(*studyFolder) + L"\"");
      if (auto host = m_study.GetHostProject()) error = host->GetLastError();
      return kFailed;
    }
    scenario->SetHostProject(std::static_pointer_cast<void>(project));
  }
  // The project knows which scenario it calculates: the end of its calculation is matched to
  // the row by this identity.
  project->SetScenarioIdentity(scenario->GetId().str());
  // The files have to be in place before the run configuration is prepared below, which is told
  // whether to take previous results.
  CopyBaseProjectFiles(row, files);

  const auto& computer = *scenario->computer;
  std::wstring computerName = Upper(computer.GetName().str());
  // The computer name is upper-cased except for this machine, which gets exactly the text
  // GetLocalMachineName returns, however the pool spells it.
  if (ToMachineComputerName(computer.GetName()).CompareNoCase(GetLocalMachineName()) == 0)
    computerName = GetLocalMachineName().str();
  // A scenario without a lease is run on one core.
  const int cores = scenario->lease ? scenario->lease->GetCores() : 1;
  const auto setup = project->GetSetup();
  if (!setup) return kFailed;
  const core::RunConfiguration config = setup->PrepareRunConfiguration(
      computerName, computer.GetRecord().port, cores, scenario->runOptions.CloseMonitor, L"",
      scenario->runOptions.TakePreviousResults);
  // Status 1 is a refusal with its own result code, 0 means that the run is prepared, and any
  // other value is a general failure.
  if (config.status == 1) {
    error = project->GetLastError();
    return kFailedRefused;
  }
  if (config.status != 0) {
    error = project->GetLastError();
    return kFailed;
  }
  // From here on the row has recorded files, which is what FindBaseScenario prefers when it looks
  // for a base for later rows.
  scenario->projectFiles = CProjectFiles::Create(m_study.GetHostProject(), project);
  if (scenario->projectFiles) setup->CreateResultFolder(scenario->projectFiles->folder + L"/brp_files");
  // The row takes the identity of the prepared run. The same text is turned into the GUID the
  // calculation is started with, so row and calculation can be matched.
  scenario->SetId(config.identity);

  const auto guid = platform::GuidFromString(config.identity);
  std::shared_ptr<core::IZNQCalculation> calculation;
  int pid = 0;
  // An identity that is no valid GUID skips the start, leaves calculation null and ends in the
  // failure branch below.
  if (m_system && guid)
    m_system->StartPreparedCalculation(config.path, config.cores, *guid, pid, calculation);
  // The object must also offer the control interface, because Follow is called through it. A null
  // calculation gives a null control.
  auto control = std::dynamic_pointer_cast<core::IZNQCalculationControl>(calculation);
  if (!calculation || !control) {
    // Nothing would ever report this row's end: it failed, on whichever computer it was to run.
    CZNQString format = LoadModuleString(kNoCalculationText);
    if (format.IsEmpty()) format = L"The calculation could not be started on %s.";
    if (!computerName.empty()) error.Format(format.c_str(), computerName.c_str());
    return kFailed;
  }
  auto held = std::make_shared<ScenarioCalculation>();
  held->calculation = calculation;
  held->control = control;
  // The job is attached to the row before Follow is called, so CalculationOf can already find it
  // when following begins.
  scenario->runJob = held;
  control->Follow();
  // m_live is raised only for a calculation that was really started, since all failures have
  // returned by now; m_peak keeps the highest number reached.
  ++m_live;
  m_peak = std::max(m_peak, m_live);
  return kRunning;
}

// More than a query: finding the row may also send its values to the host project. False means
// that no row matches or that the sending failed.
bool CStudyRunner::IsScenarioProject(const CalculationIdentity& identity) {
  int row = -1;
  if (!FindScenarioOfProject(identity, row)) return false;
  const ScenarioPtr found = m_study.GetScenarioTable().GetScenario(row);
  if (!found) return false;
  // The host project carries the found scenario's values, sent unless they were the last sent.
  if (m_lastApplied && m_lastApplied->HasSameValues(found)) return true;
  return SendScenarioParameters(found, nullptr, false, 1);
}
