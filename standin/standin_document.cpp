/*
 * Builds a document's host project from its authored or stored values, makes further projects by
 * copy or by name, and lets parameter files, scratch copies and reloads change a project's values.
 * Prepare has to succeed before projects are asked for or made, because it sets the stem and the
 * host project the other calls rely on. Made projects write a change to their files at once, while
 * the host keeps it in memory until the set-up object prepares a run. Document and project each
 * guard their changing state with their own non-recursive mutex, so methods that lock it are
 * called outside a held lock.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <vector>

#include "fileio/project_settings.h"
#include "platform/base/guid.h"
#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/apply_parameters.h"
#include "standin/calculation.h"
#include "standin/comparer.h"
#include "standin/core_shared.h"
#include "standin/host_data_files.h"
#include "standin/solver/finishing.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_core.h"

namespace fs = std::filesystem;

namespace standin {

namespace {

// Scripted failures sit in the project's values under this key. Without the key the result is an
// empty object, so a lookup such as "copyFails" falls back to its default and the normal path
// runs.
Json CoreFaults(const Json& doc) { return doc.value("coreFaults", Json::object()); }

// Makes a new folder; false when it exists already or cannot be made.
bool MakeNewFolder(const fs::path& dir) { return ::mkdir(dir.c_str(), 0755) == 0; }

// The lowest number n from 1 on for which `base` holds no entry named stem + "_" + n, read from
// one listing of the folder instead of a try of each taken name; 1 when it cannot be listed.
int LowestFreeNumber(const fs::path& base, const std::string& stem) {
  // Only a starting point: a folder that cannot be listed gives 1, and the caller still has to
  // claim the name with mkdir, which settles whether it is really free.
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return 1;
  std::vector<int> taken;
  const std::string prefix = stem + "_";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    // At most nine digits may follow the prefix, so the largest number read is 999999999 and `n`
    // cannot overflow an int. A name equal to the bare prefix has no digits and is passed over as
    // well.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    int n = 0;
    bool digits = true;
    for (const char c : name.substr(prefix.size())) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    // "x_01" names another folder than "x_1": only the plain spelling counts.
    if (digits && name[prefix.size()] != '0') taken.push_back(n);
  }
  ::closedir(dir);
  // Sorting lets one pass find the first gap. With 1, 2 and 4 taken, k goes from 1 to 2 to 3, then
  // 4 is greater than 3 and the loop stops with 3. With nothing taken the answer stays 1.
  std::sort(taken.begin(), taken.end());
  int k = 1;
  for (const int n : taken) {
    if (n > k) break;
    if (n == k) ++k;
  }
  return k;
}

// Gives a project's folder and, per file kind, a name that begins with a slash. The two are meant
// to be joined as text: joining them with the path operator would drop the folder, because the
// right side counts as absolute.
class StandinPathObject : public platform::core::IZNQPathObject {
 public:
  StandinPathObject(fs::path folder, std::string stem) : folder_(std::move(folder)), stem_(std::move(stem)) {}
  std::wstring GetFolder() const override { return platform::WidePath(folder_); }
  std::wstring GetFile(int kind) const override {
    const std::wstring s = platform::FromUtf8(stem_);
    switch (kind) {
      case 9:
        return L"/" + s + L".sproj";
      case 24:
        return L"/" + s + L".geom";
      case 19:
        return L"/" + s + L".msh";
      case 14:
        // Unlike the other kinds, this name does not contain the stem, so it is the same in every
        // project folder.
        return L"/r_00000.cpt";
      case 12:
        return L"/" + s + L".fld";
      case 25:
        return L"/" + s + L".cfld";
      // An unlisted kind gives an empty text rather than an error, so a caller has to test for it
      // before appending it to the folder.
      default:
        return {};
    }
  }

 private:
  fs::path folder_;
  std::string stem_;
};

// Prepares a run of one project and looks after its result folders. It shares ownership of the
// project, which therefore outlives any set-up object still in use; the project does not store the
// set-up, so no ownership cycle arises.
class StandinSetup : public platform::core::IZNQCalculationSetup {
 public:
  explicit StandinSetup(std::shared_ptr<StandinProject> project) : project_(std::move(project)) {}

  // Leaves `path` unset unless everything was written: a scripted refusal returns its own status,
  // a failed write returns 2, and both put a text in the project's last error. The order matters,
  // because the run configuration names the `.sproj` file, which has to hold the current values
  // first.
  platform::core::RunConfiguration PrepareRunConfiguration(const std::wstring& computer, int port, int cores,
                                                           bool close_monitor, const std::wstring& reuse_base,
                                                           bool take_previous) override {
    platform::core::RunConfiguration rc;
    rc.cores = cores;
    // A status other than 0 ends the set-up before any file is touched or an identity is made.
    const int status = platform::JsonInteger<int>(CoreFaults(project_->values()), "setupStatus", 0).value_or(0);
    if (status != 0) {
      rc.status = status;
      project_->SetLastError("the run set-up was refused");
      return rc;
    }
    // For the host project this is where values held in memory reach the disk. Without it the run
    // would read the values from before the last applied parameters.
    if (!project_->WriteChangesForRun()) {
      rc.status = 2;
      project_->SetLastError("the project files cannot be written");
      return rc;
    }
    // Each preparation gets a new identity. The same text goes into the result, the
    // configuration's "guid" attribute and the key of the run folder map, so the three can be
    // matched later.
    const GUID id = platform::NewGuid();
    rc.identity = platform::GuidToString(id);
    pugi::xml_document doc;
    auto root = doc.append_child("standin-run");
    root.append_attribute("version") = "1";
    root.append_child("project").append_attribute("file") = (project_->stem() + ".sproj").c_str();
    auto calc = root.append_child("calculation");
    calc.append_attribute("guid") = platform::ToUtf8(rc.identity).c_str();
    calc.append_attribute("computer") = platform::ToUtf8(computer).c_str();
    calc.append_attribute("port") = port;
    calc.append_attribute("cores") = cores;
    calc.append_attribute("closeMonitor") = close_monitor ? 1 : 0;
    calc.append_attribute("reuseBase") = platform::ToUtf8(reuse_base).c_str();
    calc.append_attribute("takePrevious") = take_previous ? 1 : 0;
    auto paths = root.append_child("paths");
    paths.append_attribute("brp") = "brp_files";
    paths.append_attribute("events") = "events.ndjson";
    std::ostringstream text;
    doc.save(text, "  ");
    // The name depends only on the stem, so preparing the project again replaces its earlier run
    // configuration.
    const fs::path path = project_->folder() / (project_->stem() + ".xmlconfig");
    if (!WriteFileAtomic(path, text.str())) {
      rc.status = 2;
      project_->SetLastError("the run configuration cannot be written");
      return rc;
    }
    rc.path = platform::WidePath(path);
    if (auto core = project_->core().lock()) {
      // The project's mutex is taken inside the core's here, through ScenarioIdentity. Code that
      // holds a project's mutex must therefore not go on to take the core's, or two threads could
      // wait for each other.
      std::lock_guard lock(core->mutex);
      core->run_folders[rc.identity] = project_->folder();
      // The study lists the project under the scenario's identity until it learns the run's.
      const std::wstring scenario = project_->ScenarioIdentity();
      if (!scenario.empty()) core->run_folders[scenario] = project_->folder();
    }
    return rc;
  }

  // A relative folder is taken from the project's folder, so "results/1" becomes
  // "<project>/results/1". The check on the joined path comes before anything is made, so a
  // refused path leaves no folders behind.
  bool CreateResultFolder(const std::wstring& folder) override {
    fs::path p = platform::PathFromWide(folder);
    if (p.is_relative()) p = project_->folder() / p;
    if (!IsBelow(p, project_->folder())) {
      project_->SetLastError("the result folder lies outside the project");
      return false;
    }
    std::error_code ec;
    // Missing parents are made too, and a folder that exists already is no error, so calling this
    // twice for one folder succeeds both times.
    fs::create_directories(p, ec);
    return !ec;
  }

  // Takes up results by checking that the result file is there and counting the call; the file is
  // not read here.
  bool TakeUpResults() override {
    std::error_code ec;
    if (!fs::is_regular_file(project_->folder() / "project_results.xml", ec)) {
      project_->SetLastError("the project holds no results to take up");
      return false;
    }
    project_->CountResultsTaken();
    return true;
  }

 private:
  std::shared_ptr<StandinProject> project_;
};

}  // namespace

// ---- document ----

StandinDocument::StandinDocument(std::weak_ptr<CoreShared> core, fs::path folder, Json doc)
    : core_(std::move(core)), folder_(std::move(folder)), doc_(std::move(doc)) {}

// Sets the stem, the configuration names and the host project, in that order. For a hostProject
// "valve" the files are valve/valve.sproj and valve/valve.geom below the document folder. Without
// a "hostProject" entry the stem is "project", and without an active configuration the name is
// "Default".
bool StandinDocument::Prepare(std::string& error) {
  const Json d = doc_.value("document", Json::object());
  stem_ = d.value("hostProject", std::string("project"));
  // The stem becomes both a folder name and the start of file names, so it is checked before the
  // first path is built from it.
  if (!IsSafeName(stem_)) {
    error = "the host project name '" + stem_ + "' is not a plain folder name";
    return false;
  }
  const fs::path dir = folder_ / stem_;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The authored document supplies the values unless a `.sproj` from an earlier session parses and
  // is accepted by the model. A stored file that fails either test is passed over without an error
  // and then written anew from the authored values.
  Json values = doc_;
  std::string text;
  if (ReadWholeFile(dir / (stem_ + ".sproj"), text)) {
    Json stored = platform::ParseJson<Json>(text, false);
    std::string ignored;
    if (!stored.is_discarded() && StandinModel::FromJson(stored, ignored)) values = std::move(stored);
  }
  const std::wstring config = platform::FromUtf8(d.value("activeConfiguration", std::string("Default")));
  {
    // The list is cleared first, so preparing again does not double the names. Entries that are
    // not strings are left out.
    std::lock_guard lock(mutex_);
    configurations_.clear();
    for (const auto& c : d.value("configurations", Json::array()))
      if (c.is_string()) configurations_.push_back(platform::FromUtf8(c.get<std::string>()));
  }
  host_ = std::make_shared<StandinProject>(core_, dir, stem_, std::move(values), config);
  // The mark affects later changes only: WriteDefinition does not look at it, so the files are
  // still written when the document opens.
  host_->KeepFilesAsTheUsersOwn();
  if (!host_->WriteDefinition()) {
    error = "the host project's files cannot be written";
    return false;
  }
  return true;
}

std::wstring StandinDocument::GetPath() const { return platform::WidePath(folder_); }
std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::Project() { return host_; }

std::vector<std::wstring> StandinDocument::ConfigurationNames() const {
  std::lock_guard lock(mutex_);
  return configurations_;
}

std::vector<std::pair<std::wstring, std::shared_ptr<StandinProject>>> StandinDocument::Projects() const {
  std::lock_guard lock(mutex_);
  return projects_;
}

// Makes the project object and writes its files into a folder the caller has just created. That
// precondition matters because a failed write removes the whole folder, which must not hold
// anything older.
std::shared_ptr<StandinProject> StandinDocument::MakeProject(const fs::path& folder, const Json& values,
                                                             const std::wstring& configuration,
                                                             std::string& error) {
  auto p = std::make_shared<StandinProject>(core_, folder, stem_, values, configuration);
  if (!p->WriteDefinition()) {
    error = "the project files cannot be written";
    std::error_code ec;
    fs::remove_all(folder, ec);
    return nullptr;
  }
  return p;
}

// Copies the host's current values, including those held only in memory, into a new numbered
// folder and registers the copy. An empty `folder` means the core's private folder. Failures give
// null and put the reason in the host project's last error, since no new project exists to carry
// it.
std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::CopyProject(const std::wstring& folder) {
  auto core = core_.lock();
  if (!core) return nullptr;
  if (CoreFaults(host_->values()).value("copyFails", false)) {
    host_->SetLastError("copying the project failed");
    return nullptr;
  }
  const fs::path base = folder.empty() ? core->private_folder : platform::PathFromWide(folder);
  // The base folder is checked before create_directories, so a refused folder is not created as a
  // side effect.
  if (base.empty() || !base.is_absolute() || !core->IsAllowed(base)) {
    host_->SetLastError("the folder '" + platform::ToUtf8(folder) +
                        "' lies outside the document and study folders");
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(base, ec);
  // From the lowest free number the listing shows; a name taken since is passed over.
  for (int k = LowestFreeNumber(base, stem_); k < 100000; ++k) {
    const fs::path dir = base / (stem_ + "_" + std::to_string(k));
    // mkdir both tests and claims the name in one step, so two callers cannot get the same folder.
    // If the listing gave 3 and someone took it meanwhile, EEXIST moves on to 4; another error,
    // such as a missing permission, would repeat for each number and ends the search. errno is
    // read before any other call can change it.
    if (!MakeNewFolder(dir)) {
      if (errno == EEXIST) continue;
      host_->SetLastError("the project folder cannot be made");
      return nullptr;
    }
    std::string error;
    auto p = MakeProject(dir, host_->values(),
                         platform::FromUtf8(doc_["document"].value("activeConfiguration", "Default")), error);
    if (!p) {
      host_->SetLastError(error);
      return nullptr;
    }
    // The mesh is optional: a missing one, or a failed copy of it, does not fail the new project.
    const fs::path mesh = host_->folder() / (stem_ + ".msh");
    if (fs::exists(mesh, ec))
      fs::copy_file(mesh, dir / (stem_ + ".msh"), fs::copy_options::overwrite_existing, ec);
    // The copy calculates under the same calculation-control options.
    const fs::path options = OptionsRecordFile(host_->folder(), stem_);
    if (fs::exists(options, ec))
      fs::copy_file(options, OptionsRecordFile(dir, stem_), fs::copy_options::overwrite_existing, ec);
    // The lock is taken only now, so file work does not hold up readers of the project list.
    // Folder "valve_3" is registered as "valve (3)".
    std::lock_guard lock(mutex_);
    projects_.emplace_back(platform::FromUtf8(stem_) + L" (" + std::to_wstring(k) + L")", p);
    return p;
  }
  host_->SetLastError("no free project folder name");
  return nullptr;
}

// Accepts only a configuration the document already lists, and places the project directly in the
// document folder, beside the host's. The longer overload below adds an unknown configuration
// instead.
std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::NewProject(
    const std::wstring& name, const std::wstring& configuration) {
  const auto configs = ConfigurationNames();
  if (std::find(configs.begin(), configs.end(), configuration) == configs.end()) {
    host_->SetLastError("no configuration '" + platform::ToUtf8(configuration) + "'");
    return nullptr;
  }
  return MakeNamedProject(host_, name, configuration, folder_);
}

std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::NewProject(
    const std::shared_ptr<platform::core::IZNQGUIProject>& base, const std::wstring& name,
    const std::wstring& configuration, const std::wstring& folder, bool /*flag1*/, bool /*flag2*/) {
  // Null stands for the host project, while an object of a foreign class fails the cast and is
  // refused. The two cases must stay apart, or a foreign base would silently become a copy of the
  // host.
  auto from = base ? std::dynamic_pointer_cast<StandinProject>(base) : host_;
  if (!from) {
    host_->SetLastError("the base project is not a project of this document");
    return nullptr;
  }
  const std::string config = platform::ToUtf8(configuration);
  // The cast to unsigned keeps names outside ASCII usable: the UTF-8 bytes of "é" are 0xC3 and
  // 0xA9, which are negative where char is signed and would otherwise count as control characters.
  if (config.empty() || std::any_of(config.begin(), config.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    host_->SetLastError("the configuration name '" + config + "' is not usable");
    return nullptr;
  }
  // The new project goes beside the base project's folder.
  fs::path anchor = folder.empty() ? from->folder() : platform::PathFromWide(folder);
  while (!anchor.empty() && !anchor.has_filename()) anchor = anchor.parent_path();
  // `folder` names a neighbour of the new project, not its parent: with "/studies/a" and the name
  // "b" the project is made in "/studies/b".
  auto made = MakeNamedProject(from, name, configuration, anchor.parent_path());
  // The configuration is added only once the project exists, so a failure leaves the list as it
  // was. Search and insertion share one lock, so a name is not added twice.
  if (made) {
    std::lock_guard lock(mutex_);
    if (std::find(configurations_.begin(), configurations_.end(), configuration) == configurations_.end())
      configurations_.push_back(configuration);
  }
  return made;
}

// Shared last step of both NewProject overloads. Unlike CopyProject it uses exactly the name
// given, so an existing folder is an error and no number is tried. The parent folder must exist,
// because mkdir makes one level only.
std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::MakeNamedProject(
    const std::shared_ptr<StandinProject>& base, const std::wstring& name, const std::wstring& configuration,
    const fs::path& parent) {
  const std::string n = platform::ToUtf8(name);
  // The name is checked before it is joined to the parent, so that it stays a single path
  // component in the allowed-folder test that follows.
  if (!IsSafeName(n)) {
    host_->SetLastError("the project name '" + n + "' is not a plain folder name");
    return nullptr;
  }
  auto core = core_.lock();
  if (!core || parent.empty() || !parent.is_absolute() || !core->IsAllowed(parent / n)) {
    host_->SetLastError("the folder '" + parent.string() + "' lies outside the document and study folders");
    return nullptr;
  }
  const fs::path dir = parent / n;
  if (!MakeNewFolder(dir)) {
    host_->SetLastError("the project folder '" + n + "' exists already or cannot be made");
    return nullptr;
  }
  std::string error;
  auto p = MakeProject(dir, base->values(), configuration, error);
  if (!p) {
    host_->SetLastError(error);
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  projects_.emplace_back(name, p);
  return p;
}

namespace {

// A plain name and kind, used for projects (kind -1) and for a project's arms. It keeps no link to
// what it describes, so later changes do not show in it.
class StandinItem : public platform::core::IZNQItem {
 public:
  StandinItem(std::wstring name, int kind) : name_(std::move(name)), kind_(kind) {}
  std::wstring GetName() const override { return name_; }
  int GetKind() const override { return kind_; }

 private:
  std::wstring name_;
  int kind_;
};

// A view of the document that shares its ownership. Refreshing only counts the call in the
// document's record and returns 0; names are asked from the document each time, so added
// configurations appear at once.
class StandinConfigurationManager : public platform::core::IZNQConfigurationManager {
 public:
  explicit StandinConfigurationManager(std::shared_ptr<StandinDocument> doc) : doc_(std::move(doc)) {}
  std::wstring FullPath() const override { return platform::WidePath(doc_->folder() / "standin.json"); }
  long Refresh() override {
    doc_->CountRefresh(false);
    return 0;
  }
  long RefreshAll() override {
    doc_->CountRefresh(true);
    return 0;
  }
  std::vector<std::wstring> ConfigurationNames() const override { return doc_->ConfigurationNames(); }
  // Each call makes a new object, so two results for one configuration are to be compared by name,
  // not by pointer.
  std::shared_ptr<platform::core::IZNQConfiguration> ConfigurationByName(const std::wstring& name) override {
    const auto names = doc_->ConfigurationNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    return std::make_shared<StandinConfiguration>(name);
  }

 private:
  std::shared_ptr<StandinDocument> doc_;
};

}  // namespace

// Lists the host first, then the made projects in the order they were registered. Projects() hands
// over a copy of the list, so the predicate runs without the document's lock and may call the
// document itself.
std::vector<std::shared_ptr<platform::core::IZNQItem>> StandinDocument::ItemsWhere(
    const std::function<bool(const StandinProject&)>& pred) const {
  std::vector<std::shared_ptr<platform::core::IZNQItem>> items;
  if (host_ && pred(*host_)) items.push_back(std::make_shared<StandinItem>(platform::FromUtf8(stem_), -1));
  for (const auto& [name, p] : Projects())
    if (pred(*p)) items.push_back(std::make_shared<StandinItem>(name, -1));
  return items;
}

std::vector<std::shared_ptr<platform::core::IZNQItem>> StandinDocument::ConfigurationItems(
    const platform::core::IZNQConfiguration& configuration) {
  const std::wstring name = configuration.GetName();
  return ItemsWhere([&](const StandinProject& p) { return p.configuration() == name; });
}

std::vector<std::shared_ptr<platform::core::IZNQItem>> StandinDocument::AllItems() {
  return ItemsWhere([](const StandinProject&) { return true; });
}

// Only the host or a project registered here can become active; null or a foreign project returns
// false and changes neither the active project nor the count.
bool StandinDocument::ActivateProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                      int /*mode*/) {
  if (!project) return false;
  std::lock_guard lock(mutex_);
  const bool known = project == std::static_pointer_cast<platform::core::IZNQGUIProject>(host_) ||
                     std::any_of(projects_.begin(), projects_.end(), [&](const auto& e) {
                       // Both sides are brought to the interface type, so the comparison is one of
                       // object identity.
                       return std::static_pointer_cast<platform::core::IZNQGUIProject>(e.second) == project;
                     });
  if (!known) return false;
  active_ = project;
  ++record_.activations;
  return true;
}

std::shared_ptr<platform::core::IZNQGUIProject> StandinDocument::ActiveProject() const {
  std::lock_guard lock(mutex_);
  // Only a weak reference is kept, so being active does not keep a project alive; when it is gone,
  // or none was activated, the host takes its place.
  if (auto p = active_.lock()) return p;
  return host_;
}

std::shared_ptr<platform::core::IZNQConfigurationManager> StandinDocument::Manager() {
  // shared_from_this requires that a shared_ptr already owns the document; one made on the stack
  // would throw here.
  return std::make_shared<StandinConfigurationManager>(shared_from_this());
}

void StandinDocument::FlyoutOpened() {
  std::lock_guard lock(mutex_);
  ++record_.flyouts_opened;
}

void StandinDocument::FlyoutClosed() {
  std::lock_guard lock(mutex_);
  ++record_.flyouts_closed;
}

void StandinDocument::NoteDimension(const std::wstring& name) {
  std::lock_guard lock(mutex_);
  record_.noted_dimensions.push_back(name);
}

std::optional<std::vector<std::wstring>> StandinDocument::FeatureUuids(const std::wstring& name) {
  // The document is read once when it is opened; its features never change afterwards.
  const std::string wanted = platform::ToUtf8(name);
  const auto features = doc_.find("features");
  if (features == doc_.end() || !features->is_array()) return std::nullopt;
  for (const auto& group : *features) {
    // Groups and items of an unexpected shape are skipped, so one malformed entry does not hide
    // the features after it.
    if (!group.is_object() || !group.contains("items") || !group["items"].is_array()) continue;
    for (const auto& item : group["items"]) {
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) continue;
      if (item["name"].get<std::string>() != wanted) continue;
      // The first item with the name decides. If it has no text "uuid" the search ends without a
      // result, even when a later item of the same name has one.
      if (!item.contains("uuid") || !item["uuid"].is_string()) return std::nullopt;
      return std::vector<std::wstring>{platform::FromUtf8(item["uuid"].get<std::string>())};
    }
  }
  return std::nullopt;
}

void StandinDocument::CountRefresh(bool all) {
  std::lock_guard lock(mutex_);
  // The conditional yields the counter itself, not a copy, so the increment lands in the record.
  ++(all ? record_.full_refreshes : record_.refreshes);
}

StandinDocument::Record StandinDocument::record() const {
  std::lock_guard lock(mutex_);
  return record_;
}

// ---- project ----

StandinProject::StandinProject(std::weak_ptr<CoreShared> core, fs::path folder, std::string stem, Json values,
                               std::wstring configuration)
    : core_(std::move(core)),
      folder_(std::move(folder)),
      stem_(std::move(stem)),
      configuration_(std::move(configuration)),
      values_(std::move(values)) {}

std::shared_ptr<platform::core::IZNQConfiguration> StandinProject::GetConfiguration() {
  return std::make_shared<StandinConfiguration>(configuration_);
}

std::shared_ptr<platform::core::IZNQCalculationSetup> StandinProject::GetSetup() {
  return std::make_shared<StandinSetup>(shared_from_this());
}

std::wstring StandinProject::GetLastError() const {
  std::lock_guard lock(mutex_);
  return platform::FromUtf8(last_error_);
}

void StandinProject::SetLastError(std::string text) {
  std::lock_guard lock(mutex_);
  last_error_ = std::move(text);
}

std::shared_ptr<platform::core::IZNQPathObject> StandinProject::GetPathObject() {
  return std::make_shared<StandinPathObject>(folder_, stem_);
}

// Returns a copy, so callers can work on the values without holding the lock. Because it locks,
// calling it with this project's mutex held would deadlock.
Json StandinProject::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void StandinProject::SetScenarioIdentity(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  scenario_ = id;
}

std::wstring StandinProject::ScenarioIdentity() const {
  std::lock_guard lock(mutex_);
  return scenario_;
}

bool StandinProject::WriteDefinition() { return WriteDefinitionOf(values()); }

// Writes the full values to `.sproj`, and to `.geom` only the geometry part with a hash of its
// text. The second write is tried only if the first succeeded, so after a failure `.sproj` may
// already hold the new values; callers that roll back therefore write the old definition again.
bool StandinProject::WriteDefinitionOf(const Json& v) {
  Json geometry = GeometryJson(v);
  // The hash has to be taken before the next line moves the geometry away.
  const std::string hash = HashText(platform::DumpJson(geometry));
  const Json geom = {{"hash", hash}, {"geometry", std::move(geometry)}};
  return WriteFileAtomic(folder_ / (stem_ + ".sproj"), platform::DumpJson(v, 2) + "\n") &&
         WriteFileAtomic(folder_ / (stem_ + ".geom"), platform::DumpJson(geom, 2) + "\n");
}

bool StandinProject::WriteChangesForRun() {
  {
    // The lock ends with this block because WriteDefinition takes it again through values(). A
    // made project returns here at once, as its changes are written when they happen and never set
    // the flag.
    std::lock_guard lock(mutex_);
    if (!changed_in_memory_) return true;
  }
  // After a failed write the flag stays set, so the next run preparation tries again.
  if (!WriteDefinition()) return false;
  std::lock_guard lock(mutex_);
  changed_in_memory_ = false;
  return true;
}

// Changes a copy of the values first, so a file that cannot be read or a tree that is refused
// leaves the project as it was. Only a fully applied copy replaces the values.
bool StandinProject::ApplyParameterFile(const std::wstring& path, const std::wstring& /*reference*/,
                                        int /*mode*/) {
  Json v = values();
  if (CoreFaults(v).value("applyFails", false)) {
    SetLastError("applying the parameters failed");
    return false;
  }
  CZNQProjectSettings tree;
  if (!tree.LoadFromFile(path)) {
    SetLastError("the parameter file cannot be read");
    return false;
  }
  std::string error;
  if (!ApplyParameterTree(tree, v, error)) {
    SetLastError(error);
    return false;
  }
  Json old;
  {
    std::lock_guard lock(mutex_);
    // The earlier values are kept for the way back, and `v` is copied in rather than moved, since
    // the write below needs it outside the lock.
    old = std::exchange(values_, v);
    // For the host project the change ends in memory; WriteChangesForRun brings it to the files
    // before a run.
    if (users_files_) {
      changed_in_memory_ = true;
      return true;
    }
  }
  if (!WriteDefinitionOf(v)) {
    {
      std::lock_guard lock(mutex_);
      values_ = std::move(old);
    }
    // The failed attempt may have replaced one of the two files, so the definition is written
    // again from the restored values. Its result is not needed: the call reports failure either
    // way.
    WriteDefinition();
    SetLastError("the project files cannot be written");
    return false;
  }
  return true;
}

// The target is checked against the core's allowed folders first, so nothing is written when it
// lies elsewhere or when the core's shared state is gone.
bool StandinProject::WriteDataFile(int request_code, const std::wstring& path) {
  auto core = core_.lock();
  if (!core || !core->IsAllowed(platform::PathFromWide(path))) {
    SetLastError("the data file lies outside the allowed folders");
    return false;
  }
  if (!WriteHostDataFile(values(), platform::ToUtf8(configuration_), request_code, platform::PathFromWide(path))) {
    SetLastError("the data file cannot be written");
    return false;
  }
  return true;
}

// Looks through the dimensions, then the variables, so a dimension wins over a variable of the
// same name. An empty `document` matches entries of any document. An entry whose value is not a
// number is passed over, and `value` is left unchanged when nothing fits.
bool StandinProject::GetModelValue(const std::wstring& document, const std::wstring& name, double& value) {
  const Json v = values();
  const std::string d = platform::ToUtf8(document), n = platform::ToUtf8(name);
  for (const char* section : {"dimensions", "variables"})
    for (const auto& e : v.value(section, Json::array()))
      if (e.value("name", std::string()) == n && (d.empty() || e.value("document", std::string()) == d) &&
          e["value"].is_number()) {
        value = e["value"].get<double>();
        return true;
      }
  return false;
}

bool StandinProject::GetDesignTableValue(const std::wstring& name, double& value) {
  const Json v = values();
  for (const auto& e : v.value("designTable", Json::array()))
    if (e.value("name", std::string()) == platform::ToUtf8(name)) {
      // A table cell may hold a number or its text, so 2.5 and "2.5" give the same result. A text
      // that does not begin with a number makes std::stod throw, which becomes false; the first
      // row with the name decides, and no later row is tried.
      try {
        value = e["value"].is_number() ? e["value"].get<double>() : std::stod(e["value"].get<std::string>());
        return true;
      } catch (...) {
        return false;
      }
    }
  return false;
}

bool StandinProject::NewConfigurationFlag() {
  return values().value("document", Json::object()).value("newConfigurationFlag", false);
}

namespace {

// The time settings read when they are asked, so that they follow the project's values.
class StandinTimeSettings : public platform::core::IZNQTimeSettings {
 public:
  // The weak reference lets a caller keep the settings without keeping the project alive.
  explicit StandinTimeSettings(std::weak_ptr<StandinProject> project) : project_(std::move(project)) {}
  bool IsTimeDependent() override { return Time().has_value(); }
  // Gives 0.0 both for a time of zero and for a project without a measurement time, so
  // IsTimeDependent is needed to tell them apart.
  double GetPhysicalTime() override { return Time().value_or(0.0); }

 private:
  std::optional<double> Time() const {
    const auto project = project_.lock();
    if (!project) return std::nullopt;
    const Json d = project->values().value("document", Json::object());
    if (auto it = d.find("measurementTime"); it != d.end() && it->is_number()) return it->get<double>();
    return std::nullopt;
  }
  std::weak_ptr<StandinProject> project_;
};

// Hands the weak project reference on to new time settings at each request; once the project is
// gone they simply report no time dependence.
class StandinInput : public platform::core::IZNQProjectInput {
 public:
  explicit StandinInput(std::weak_ptr<StandinProject> project) : project_(std::move(project)) {}
  std::shared_ptr<platform::core::IZNQTimeSettings> GetTimeSettings() override {
    return std::make_shared<StandinTimeSettings>(project_);
  }

 private:
  std::weak_ptr<StandinProject> project_;
};

}  // namespace

std::shared_ptr<platform::core::IZNQProjectInput> StandinProject::GetInput() {
  return std::make_shared<StandinInput>(weak_from_this());
}

std::vector<std::shared_ptr<platform::core::IZNQItem>> StandinProject::Items(int /*a*/, int /*b*/) {
  std::vector<std::shared_ptr<platform::core::IZNQItem>> items;
  for (const auto& arm : values().value("arms", Json::array())) {
    // An arm's kind 200 to 202 is the item kind 0 to 2 of a flow opening; "boundaryType" gives
    // the item kind itself, for boundary conditions of other types (a component's reference).
    // Far below 200 an arm's kind names no item; it is held at the lowest kind rather than wrapped.
    const std::int64_t arm_kind = platform::JsonInteger<int>(arm, "kind", 0).value_or(0);
    // The subtraction is done in 64 bits because an int near its lower limit would overflow. Kind
    // 201 gives 1 and a missing kind gives -200, while -2147483648 would give -2147483848 and is
    // held at -2147483648.
    int kind = static_cast<int>(std::max<std::int64_t>(arm_kind - 200, std::numeric_limits<int>::min()));
    // When JsonInteger yields nothing, the kind worked out above stays.
    if (auto type = platform::JsonInteger<int>(arm, "boundaryType", kind)) kind = *type;
    items.push_back(
        std::make_shared<StandinItem>(platform::FromUtf8(arm.value("name", std::string())), kind));
  }
  return items;
}

bool StandinProject::PrepareRun(int, int, int, bool, bool, bool) {
  // Read before the lock is taken, because values() locks the same mutex.
  const bool refuses = CoreFaults(values()).value("prepareRefuses", false);
  std::lock_guard lock(mutex_);
  ++record_.prepares;
  // Set directly rather than through SetLastError, which would lock the held mutex again. The call
  // is counted whether or not it is refused.
  if (refuses) last_error_ = "the project cannot be prepared for a run";
  return !refuses;
}

bool StandinProject::RestoreFromScratchCopy(const std::shared_ptr<platform::core::IZNQGUIProject>& scratch) {
  auto copy = std::dynamic_pointer_cast<StandinProject>(scratch);
  // Besides null and foreign objects, the project itself is refused: the exchange below calls
  // copy->values() under this project's lock, which would deadlock if both were the same object.
  if (!copy || copy.get() == this) {
    SetLastError("the scratch copy is not a project of this core");
    return false;
  }
  Json old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(values_, copy->values());
    ++record_.restores;
    // A restored host project stays in memory like one with applied parameters, so its files are
    // not touched here.
    if (users_files_) {
      changed_in_memory_ = true;
      return true;
    }
  }
  // A failed write puts the earlier values back in memory and tries to bring the files back to
  // them. The restore stays counted all the same.
  if (!WriteDefinition()) {
    {
      std::lock_guard lock(mutex_);
      values_ = std::move(old);
    }
    WriteDefinition();
    SetLastError("the project files cannot be written");
    return false;
  }
  return true;
}

// Counts the attempt even when it fails. The file is read, parsed and accepted by the model before
// the values are replaced, so a refused file leaves the current ones in use.
bool StandinProject::Reload() {
  {
    std::lock_guard lock(mutex_);
    ++record_.reloads;
  }
  std::string text, error;
  if (!ReadWholeFile(folder_ / (stem_ + ".sproj"), text)) {
    SetLastError("the project definition cannot be read");
    return false;
  }
  Json stored = platform::ParseJson<Json>(text, false);
  if (stored.is_discarded() || !StandinModel::FromJson(stored, error)) {
    SetLastError("the project definition is refused: " + (error.empty() ? "not JSON" : error));
    return false;
  }
  std::lock_guard lock(mutex_);
  // Changes held only in memory are dropped here. Values and file now agree, so the flag is
  // cleared and the next run preparation writes nothing.
  values_ = std::move(stored);
  changed_in_memory_ = false;
  return true;
}

std::shared_ptr<platform::core::IZNQCalculationAgent> StandinProject::CurrentCalculation() {
  auto core = core_.lock();
  if (!core) return nullptr;
  std::lock_guard lock(core->mutex);
  auto it = core->current.find(folder_);
  // The map does not own the calculation: an entry whose object has already gone gives null, just
  // as a missing entry does.
  return it == core->current.end() ? nullptr : it->second.lock();
}

// Made on first use and then shared by later callers. The lock is released while the converter is
// made, so two threads may both get that far; the second test under the lock lets only one
// comparer be kept.
std::shared_ptr<znq_compare::IZNQPanelData> StandinProject::GetPanelData() {
  {
    std::lock_guard lock(mutex_);
    if (panel_) return panel_;
  }
  // The comparison shows its values in the document's units, as the options and the monitor
  // do (made outside the lock, which the document's values take too).
  const auto units = GetOptionsUnitsConverter();
  std::lock_guard lock(mutex_);
  if (!panel_) {
    // The callbacks hold the core weakly, so a panel does not keep the core's shared state alive.
    // Once that is gone, no path is allowed for writing and each run folder comes back empty.
    std::weak_ptr<CoreShared> core = core_;
    auto comparer = std::make_shared<StandinComparer>(
        [core](const fs::path& p) {
          auto c = core.lock();
          return c && c->IsAllowed(p);
        },
        [core](const std::wstring& identity) {
          auto c = core.lock();
          return c ? c->RunFolder(identity) : fs::path();
        });
    comparer->SetUnitsConverter(units);
    panel_ = comparer;
  }
  return panel_;
}

void StandinProject::PrepareDesignTableTargets() {
  std::lock_guard lock(mutex_);
  ++record_.design_table_preparations;
}

StandinProject::Record StandinProject::record() const {
  std::lock_guard lock(mutex_);
  return record_;
}

void StandinProject::CountResultsTaken() {
  std::lock_guard lock(mutex_);
  ++record_.results_taken;
}

}  // namespace standin
