// The controller's link to the product core.
#include "study/controller/host_core.h"
#include "platform/base/text.h"

#include "study/controller/host_data_files.h"

namespace core = platform::core;
namespace fs = std::filesystem;

namespace {

// The project files the study reads, in the order it asks for them.
constexpr int kProjectFileKinds[] = {24, 19, 14, 12, 25, 9};

}  // namespace

// Works on locals and moves them into the members after the last check, so a failed attempt
// changes nothing. As the three members are set together, a true result lets the callers below use
// m_document and m_project without testing them again.
bool CStudyHostCore::Attach() {
  // Once attached, the host stays with that document even if another becomes active; Detach() is
  // needed before a different one can be picked up.
  if (m_project) return true;
  if (!m_activeDocument) return false;
  auto document = m_activeDocument();
  if (!document) return false;
  auto project = document->Project();
  if (!project) return false;
  auto configuration = project->GetConfiguration();
  if (!configuration) return false;
  m_document = std::move(document);
  m_project = std::move(project);
  m_configuration = std::move(configuration);
  return true;
}

void CStudyHostCore::Detach() {
  // m_project is what Attach() tests, so clearing it makes the next call ask for the active
  // document again. Pointers already handed out by the getters keep their objects alive.
  m_project.reset();
  m_configuration.reset();
  m_document.reset();
}

std::wstring CStudyHostCore::ConfigurationName() const {
  return m_configuration ? m_configuration->GetName() : std::wstring();
}

bool CStudyHostCore::RequestHostDataFile(const fs::path& file, int code) {
  if (!Attach()) return false;
  return m_project->WriteDataFile(code, platform::WidePath(file));
}

std::optional<double> CStudyHostCore::ModelValue(const std::wstring& document, const std::wstring& name) {
  double value = 0;
  // The order of the two tests matters: m_project may be used only after Attach() has succeeded.
  // The starting 0 is never returned as if it were a found value.
  if (!Attach() || !m_project->GetModelValue(document, name, value)) return std::nullopt;
  return value;
}

std::optional<double> CStudyHostCore::DesignTableValue(const std::wstring& name) {
  double value = 0;
  if (!Attach() || !m_project->GetDesignTableValue(name, value)) return std::nullopt;
  return value;
}

bool CStudyHostCore::ApplyParameterFile(core::IZNQGUIProject& project, const fs::path& file,
                                        const std::wstring& reference, int mode, std::wstring& error) {
  if (project.ApplyParameterFile(platform::WidePath(file), reference, mode)) return true;
  error = project.GetLastError();
  // Guarantees that a false result comes with a non-empty reason. On success error is left as the
  // caller passed it.
  if (error.empty()) error = L"the product core did not apply the parameter file";
  return false;
}

std::optional<HostProjectPaths> CStudyHostCore::Paths(core::IZNQGUIProject& project) {
  const auto paths = project.GetPathObject();
  if (!paths) return std::nullopt;
  HostProjectPaths out;
  out.folder = paths->GetFolder();
  // Yields six entries in the order of kProjectFileKinds, kind 24 first and kind 9 last, whatever
  // name the path object answers.
  for (const int kind : kProjectFileKinds) out.files.emplace_back(kind, paths->GetFile(kind));
  return out;
}

std::wstring CStudyHostCore::ScenarioIdentity(const core::IZNQGUIProject& project) {
  return project.ScenarioIdentity();
}

// Does not attach by itself, so it answers empty until some other call has attached the host.
std::wstring CStudyHostCore::DocumentPath() const {
  return m_document ? m_document->GetPath() : std::wstring();
}

std::vector<std::wstring> CStudyHostCore::ConfigurationNames() const {
  return m_document ? m_document->ConfigurationNames() : std::vector<std::wstring>();
}

std::shared_ptr<core::IZNQGUIProject> CStudyHostCore::CopyProject(const fs::path& folder,
                                                                  std::wstring& error) {
  if (!Attach()) {
    error = L"no host project is attached";
    return nullptr;
  }
  auto copy = m_document->CopyProject(platform::WidePath(folder));
  // The reason comes from the attached host project, because there is no copy to ask.
  if (!copy) error = m_project->GetLastError();
  return copy;
}

std::shared_ptr<core::IZNQGUIProject> CStudyHostCore::NewProject(const std::wstring& name,
                                                                 const std::wstring& configuration,
                                                                 std::wstring& error) {
  if (!Attach()) {
    error = L"no host project is attached";
    return nullptr;
  }
  auto made = m_document->NewProject(name, configuration);
  if (!made) error = m_project->GetLastError();
  return made;
}

void CStudyHostCore::OnFlyoutOpened() {
  if (m_document && m_flyoutNotice) m_flyoutNotice(true);
}

void CStudyHostCore::OnFlyoutClosed() {
  if (m_document && m_flyoutNotice) m_flyoutNotice(false);
}

std::optional<CalculationIdentity> CStudyHostCore::IdentityOf(
    const core::IZNQCalculationControl& calculation) {
  CalculationIdentity identity{};
  // Here 0 means success, the reverse of the project calls that answer true; Stop() reads its
  // result the same way.
  if (calculation.WriteIdentity(identity.data()) != 0) return std::nullopt;
  return identity;
}

bool CStudyHostCore::Stop(core::IZNQCalculationControl& calculation) { return calculation.Stop(0) == 0; }

void CStudyHostCore::BindRequests(HostDataContext& context) {
  // The lambda captures this, so the context must not call it after this host is gone. It also
  // swaps the arguments: the context passes the code first, RequestHostDataFile takes the file
  // first.
  context.requestHostDataFile = [this](int code, const fs::path& file) {
    return RequestHostDataFile(file, code);
  };
}

std::optional<double> CStudyHostCore::MeasurementTime() const {
  if (!m_project) return std::nullopt;
  // A const method cannot attach, so the host must have been attached before. Each link of the
  // chain is tested before the next one is asked.
  const auto input = m_project->GetInput();
  const auto time = input ? input->GetTimeSettings() : nullptr;
  if (!time || !time->IsTimeDependent()) return std::nullopt;
  return time->GetPhysicalTime();
}
