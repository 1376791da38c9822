// The stand-in project's calculation-control side.
#include "standin/project_options.h"

#include <fstream>
#include <iterator>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/registry.h"
#include "standin/parameter_service.h"
#include "platform/units/units_converter.h"
#include "standin/solver/finishing.h"
#include "standin/solver/goal_progress.h"
#include "standin/standin_core.h"

namespace standin {
namespace fs = std::filesystem;

namespace {

bool ReadBytes(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

class FileNotification : public platform::core::IZNQNotificationSettings {
 public:
  explicit FileNotification(fs::path path) : path_(std::move(path)) {}
  void SetMailAddress(const wchar_t* address) override {
    platform::files::ReplaceFileAtomically(path_, platform::ToUtf8(address ? address : L""));
  }
  void GetMailAddress(std::wstring& address) override {
    std::string text;
    address = ReadBytes(path_, text) ? platform::FromUtf8(text) : std::wstring();
  }

 private:
  fs::path path_;
};

std::wstring SettingsKey(const std::wstring& key) {
  std::wstring k = L"Software\\Tarnwell";
  if (key.empty() || key.front() != L'\\') k += L'\\';
  return k + key;
}

}  // namespace

StandinCalculationControl::StandinCalculationControl(fs::path folder, std::string stem)
    : folder_(std::move(folder)),
      stem_(std::move(stem)),
      notification_(std::make_shared<FileNotification>(folder_ / (stem_ + ".mail"))) {}

bool StandinCalculationControl::LoadOptions(std::vector<char>& bytes) {
  std::string text;
  if (!ReadBytes(OptionsRecordFile(folder_, stem_), text)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

bool StandinCalculationControl::SaveOptions(const std::vector<char>& bytes) {
  return platform::files::ReplaceFileAtomically(OptionsRecordFile(folder_, stem_),
                                         std::string_view(bytes.data(), bytes.size()));
}

std::shared_ptr<platform::core::IZNQNotificationSettings> StandinCalculationControl::GetNotification() {
  return notification_;
}

std::shared_ptr<platform::core::IZNQProductConfiguration> StandinSettingsService::GetProductConfiguration() {
  return std::make_shared<platform::core::IZNQProductConfiguration>();
}

bool StandinSettingsService::ReadBool(const std::wstring& name, const std::wstring& key, bool& value) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  DWORD type = 0, data = 0, size = sizeof data;
  const LSTATUS r = RegQueryValueExW(h, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || type != REG_DWORD) return false;
  value = data != 0;
  return true;
}

bool StandinSettingsService::ReadString(const std::wstring& name, const std::wstring& key, std::wstring& value) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  LSTATUS r = RegQueryValueExW(h, name.c_str(), nullptr, &type, nullptr, &size);
  std::wstring buffer(size / 2 + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
  if (r == ERROR_SUCCESS && type == REG_SZ)
    r = RegQueryValueExW(h, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  buffer.resize(std::wcslen(buffer.c_str()));
  value = buffer;
  return true;
}

bool StandinSettingsService::WriteBool(const std::wstring& name, const std::wstring& key, bool value) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD data = value ? 1 : 0;
  const LSTATUS r = RegSetValueExW(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

StandinAnalysis::StandinAnalysis(bool time_dependent, bool radiation, int radiation_model, bool compressible,
                                 std::shared_ptr<StandinAnalysisState> state)
    : time_dependent_(time_dependent),
      radiation_(radiation),
      radiation_model_(radiation_model),
      compressible_(compressible),
      state_(state ? std::move(state) : std::make_shared<StandinAnalysisState>()) {}

bool StandinDependency::UsesDependency() {
  std::lock_guard lock(mutex_);
  return !expression_.empty();
}
double StandinDependency::GetConstant() {
  std::lock_guard lock(mutex_);
  return constant_;
}
void StandinDependency::SetConstant(double value) {
  std::lock_guard lock(mutex_);
  constant_ = value;
}
std::wstring StandinDependency::GetExpression() {
  std::lock_guard lock(mutex_);
  return expression_;
}
void StandinDependency::SetExpression(const std::wstring& text) {
  std::lock_guard lock(mutex_);
  expression_ = text;
}

std::shared_ptr<platform::core::IZNQDependency> StandinAnalysis::GetDependency(int id) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->dependencies.find(id);
  if (it != state_->dependencies.end()) return it->second;
  // The time step and the freezing period exist from the start, as constants.
  if (id != 1077 && id != 1138) return nullptr;
  auto made = std::make_shared<StandinDependency>(id == 1077 ? 1.0 : 10.0);
  state_->dependencies[id] = made;
  return made;
}

void StandinAnalysis::SetDependency(int id, const std::shared_ptr<platform::core::IZNQDependency>& dependency) {
  std::lock_guard lock(state_->mutex);
  state_->dependencies[id] = dependency;
}

bool StandinAnalysis::GetFirstDependencyFlag() {
  std::lock_guard lock(state_->mutex);
  return state_->first;
}
void StandinAnalysis::SetFirstDependencyFlag(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->first = on;
}
bool StandinAnalysis::GetSecondDependencyFlag() {
  std::lock_guard lock(state_->mutex);
  return state_->second;
}
void StandinAnalysis::SetSecondDependencyFlag(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->second = on;
}

bool StandinCalculationObject::IsNewCalculation() {
  std::error_code ec;
  return !fs::exists(folder_ / "brp_files", ec);
}

void StandinCalculationObject::Update(bool, int) {
  std::lock_guard lock(mutex_);
  ++updates_;
}

int StandinCalculationObject::updates() const {
  std::lock_guard lock(mutex_);
  return updates_;
}

// The project hands these out; the store and the calculation object are kept so that what the
// dialog sets persists while the project lives.
std::shared_ptr<platform::core::IZNQSettingsService> StandinProject::GetSettingsService() {
  return std::make_shared<StandinSettingsService>();
}

std::shared_ptr<platform::core::IZNQAnalysis> StandinProject::GetAnalysis() {
  const Json v = values();
  const Json a = v.contains("analysis") && v["analysis"].is_object() ? v["analysis"] : Json::object();
  std::shared_ptr<StandinAnalysisState> state;
  {
    std::lock_guard lock(mutex_);
    if (!analysis_state_) analysis_state_ = std::make_shared<StandinAnalysisState>();
    state = analysis_state_;
  }
  return std::make_shared<StandinAnalysis>(a.value("timeDependent", false), a.value("radiation", false),
                                           a.value("radiationModel", 0), a.value("compressible", false), state);
}

std::shared_ptr<platform::core::IZNQCalculationControlStore> StandinProject::GetCalculationControl() {
  std::lock_guard lock(mutex_);
  if (!control_) control_ = std::make_shared<StandinCalculationControl>(folder_, stem_);
  return control_;
}

void StandinProject::SetCalculationControl(const std::shared_ptr<platform::core::IZNQCalculationControlStore>& store,
                                           bool) {
  std::lock_guard lock(mutex_);
  if (store) control_ = store;
}

std::shared_ptr<IZNQUIUnitsConverter> StandinProject::GetOptionsUnitsConverter() {
  const Json v = values();
  boost::shared_ptr<IZNQUIUnitsConverterExt> units =
      MakeDocumentUnits(v.is_object() ? v.value("units", Json::object()) : Json::object());
  // The converter's own reference goes with the shared pointer the caller holds.
  return std::shared_ptr<IZNQUIUnitsConverter>(units.get(), [units](IZNQUIUnitsConverter*) mutable { units.reset(); });
}

std::shared_ptr<platform::core::IZNQCalculationObject> StandinProject::GetCalculation() {
  std::lock_guard lock(mutex_);
  if (!calculation_object_) calculation_object_ = std::make_shared<StandinCalculationObject>(folder_);
  return calculation_object_;
}

std::shared_ptr<platform::core::IZNQParameterService> StandinProject::GetParameterService() {
  const Json v = values();
  std::vector<std::wstring> substances;
  if (v.contains("analysis") && v["analysis"].is_object() && v["analysis"].contains("fluids") &&
      v["analysis"]["fluids"].is_array())
    for (const auto& f : v["analysis"]["fluids"])
      if (f.is_string()) substances.push_back(platform::FromUtf8(f.get<std::string>()));
  std::lock_guard lock(mutex_);
  if (!parameter_service_) parameter_service_ = std::make_shared<StandinParameterService>(ParameterCatalogue(substances));
  return parameter_service_;
}

}  // namespace standin
