// A characterization study's own steps: the response-surface parameters made from the study's
// arms, the check for empty ranges, the fit of the component's surfaces and the export of the
// characterized component as an FMU package, with the generator texts it carries.
#include <boost/make_shared.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/model/characterisation.h"
#include "study/model/variation.h"
#include "study/rsm/adapters/core_host_project.h"
#include "study/rsm/adapters/design_surfaces.h"
#include "study/rsm/characterisation.h"
#include "study/rsm/fmu_export.h"

using namespace controller_strings;

namespace {

/// The controller lent to the surface builder for the length of one build.
class CreateResponseSurfaceCallbacks : public fmu::ICreateResponseSurfaceCallbacks {
 public:
  explicit CreateResponseSurfaceCallbacks(CParametricStudyDlg& study) : m_study(study) {}
  // On failure the folder argument stays as the caller passed it, and the reason the runner gives
  // is dropped here.
  bool GetStudyFolder(std::wstring& folder) override {
    std::wstring why;
    const auto path = m_study.Runner().StudyFolder(why);
    if (!path) return false;
    folder = platform::WidePath(*path);
    return true;
  }
  void ShowMessage(const std::wstring& text, int flags) override {
    m_study.ShowMessage(text.c_str(), static_cast<ZNQMessageBoxOptions_e>(flags));
  }
  void OnResponseSurfaceUpdated() override { m_study.OnCharacterizationSurfaceUpdated(); }
  // Runs the task through the panel when there is one and returns the panel's code, otherwise
  // directly with 0. Both paths hand the task a null progress pointer, so a task must cope with
  // having none.
  int RunTask(const std::function<void(fmu::Progress*)>& task) override {
    IZNQParametricStudyUI* view = m_study.GetUI();
    // Without a panel the fit runs here, without a progress display.
    if (!view) {
      task(nullptr);
      return 0;
    }
    return static_cast<int>(view->RunWithHostObject([&](void*) { task(nullptr); }));
  }

 private:
  // Held by reference, not owned: the object must not outlive the study.
  // BuildCharacterizationSurfaces keeps it on its own stack for a single call.
  CParametricStudyDlg& m_study;
};

}  // namespace

// The adapter is made over m_table at the first call and kept, so the fit, the viewer button and
// the export all work on the same one.
rsm::adapters::ScenarioTableAdapter& CParametricStudyDlg::CharacterizationTable() {
  if (!m_rsmTable) m_rsmTable = std::make_unique<rsm::adapters::ScenarioTableAdapter>(m_table);
  return *m_rsmTable;
}

// Picks one text for a set of error bits. The tests run in order, so the first group that matches
// wins: 0x0A carries 0x08 and 0x02 and becomes kind 2. Bit 0x100 chooses the second column: 0x108
// gives kind 2 with a component, hence id 6485. Without a low bit set the text is empty, even when
// 0x100 is set.
CZNQString CParametricStudyDlg::GetCharacterizationErrorText(unsigned code) {
  const unsigned low = code & 0xFF;
  int kind = 0;
  if (low & (0x01 | 0x04 | 0x20 | 0x40))
    kind = 1;
  else if (low & 0x08)
    kind = 2;
  else if (low & (0x02 | 0x80))
    kind = 3;
  if (kind == 0) return {};
  const bool component = (code & 0x100) != 0;
  static const int ids[3][2] = {{6478, 6486}, {6477, 6485}, {6463, 6487}};
  return ControllerText(ids[kind - 1][component ? 1 : 0]);
}

// Returns true when something is wrong, that is when at least one min-max parameter has an empty
// range; the user has then been shown the names in one message.
bool CParametricStudyDlg::CheckEmptyRanges() {
  std::wstring list;
  for (const auto& parameter : m_definition.Parameters()) {
    if (!parameter || parameter->GetVariationKind() != vtMinMax) continue;
    const auto variation = parameter->CloneVariation();
    if (!variation) continue;
    const auto& values = variation->GetValues();
    // The difference is signed, so a reversed range counts as empty too: 5 to 3 gives -2, 4 to 4
    // gives 0, and both are below the threshold.
    if (values.size() >= 2 && values[1] - values[0] < 2.220446049250313e-16)
      list += L"\n " + parameter->GetDisplayName().str();
  }
  if (list.empty()) return false;
  std::wstring text = ControllerText(kEmptyRanges).str();
  const std::size_t at = text.find(L"%s");
  if (at != std::wstring::npos)
    text.replace(at, 2, list);
  else
    text += list;
  ShowMessageBox(text.c_str(), mboOk);
  return true;
}

// Response-surface parameters already in the table are kept and reported as code 0. Otherwise they
// are built from the study's arms and stored only at the very end, so a failure leaves the table
// without any.
void CParametricStudyDlg::PrepareCharacterization(int& code) {
  code = 0;
  if (!m_table.GetRsmParameters().parameters.empty()) return;
  AttachHostProject();
  if (!m_hostProject) {
    // The same bit as 0x04 in GetCharacterizationErrorText, but no message is shown on this path;
    // the caller has just the code to go by.
    code = 4;
    return;
  }
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> built;
  const unsigned lookup =
      CParameterTargetLookup(m_runner->CharacterizationFeatures(), m_units, m_definition.Parameters())
          .BuildRsmParameters(built);
  // The text decides, not the number: a lookup code that maps to no text lets the build go on and
  // code stays 0.
  const CZNQString text = GetCharacterizationErrorText(lookup);
  if (!text.IsEmpty()) {
    ShowMessage(text.c_str(), mboOk);
    code = static_cast<int>(lookup);
    return;
  }
  auto list = boost::make_shared<rsm::CRsmParameterList>();
  for (const auto& p : built) list->Add(p);
  m_table.SetRsmParameters(list);
}

// A filled errors list marks a fitted surface here, not a failed one; UpdateScenarioTabButtons
// reads it the same way.
void CParametricStudyDlg::OnCharacterizationSurfaceUpdated() {
  NotifySurfaceUpdated();
  if (m_view)
    m_view->SetButtonState(btnResponseSurfaceViewer, !CharacterizationTable().Surface().errors.empty());
}

void CParametricStudyDlg::BuildCharacterizationSurfaces() {
  CreateResponseSurfaceCallbacks callbacks(*this);
  fmu::CreateResponseSurface(callbacks, CharacterizationTable());
}

// Each output keeps what the caller passed when its source is absent, and the version text is
// appended to the version passed in, so callers start with empty strings.
void CParametricStudyDlg::GetGeneratorInfo(CZNQString& name, CZNQString& version, CZNQString& project) {
  if (m_hostDocument) project = CZNQString(m_hostDocument->GetPath());
  if (auto* product = platform::core::GetProductDependentFunctionsInterface()) {
    name = CZNQString(product->ProductName());
    version = CZNQString(version.str() + product->VersionText());
  }
}

bool CParametricStudyDlg::ExportCharacterizedComponent(const std::wstring& path, std::wstring* failure) {
  std::wstring why;
  // The path itself is not used below; a study without a folder is turned away before any work,
  // with the reason in failure and no message box.
  const auto folder = m_runner->StudyFolder(why);
  if (!folder) {
    if (failure) *failure = why;
    return false;
  }
  CZNQString name;
  bool differs = false;
  CallMainToolbar(name, differs);
  CZNQString reference;
  std::vector<CZNQString> armNames;
  m_runner->GetCharacterizationArms(reference, armNames);
  // Done before the records are made, since those are read from the same table.
  m_table.UpdateRsmRanges();

  bool exported = false;
  std::string error;
  rsm::adapters::FmuRecords records;
  std::vector<fmu::proj::Arm> arms(m_runner->TableArms().begin(), m_runner->TableArms().end());
  try {
    rsm::adapters::MakeCharacterisationFmu(CharacterizationTable(), name.str(), reference.str(), arms, records);
    // The list is rebuilt from the runner's names, leaving out the reference arm, which
    // MakeCharacterisationFmu received separately.
    records.model.otherArmNames.clear();
    for (const auto& arm : armNames)
      if (arm != reference) records.model.otherArmNames.push_back(arm.str());
    fmu::CharacterisationMetadata metadata;
    metadata.modelName = name.str();
    CZNQString generator, version, project;
    GetGeneratorInfo(generator, version, project);
    metadata.generatorName = generator.str();
    metadata.generatorVersion = version.str();
    metadata.generatorProject = project.str();
    AttachHostProject();
    if (m_hostProject) {
      // The host's features, fluids and geometry go into the package as the core tells them.
      const rsm::adapters::CoreHostProject host(m_hostDocument, m_hostProject);
      exported = fmu::ExportRsmFmu(path, records.model, metadata, records.rows, &host, &error);
    } else {
      error = "the study has no host project";
    }
  } catch (const std::exception& e) {
    // An exception ends like a refused export: exported is still false, so the text goes to the
    // log, to failure and to the error message below.
    error = e.what();
  }
  if (!exported) {
    platform::WriteProductLog(1, L"The characterized component was not exported: " + platform::FromUtf8(error));
    if (failure) *failure = platform::FromUtf8(error);
  }
  ShowMessage(ControllerText(exported ? kComponentExported : kComponentNotExported).c_str(),
              exported ? mboOk : mboErrorIcon);
  return exported;
}
