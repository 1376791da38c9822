// The import of an FMU file: unpacked into a private folder, its model description read and
// checked, its variables recorded with their SI units and value types.
#include <fstream>
#include <iterator>

#include "panels/fmu/fmi_xml/fmi_io.h"
#include "panels/fmu/fmu_model.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/fmu/fmu_unpack.h"
#include "platform/base/text.h"
#include "platform/files/crash_point.h"
#include "platform/files/work_folder.h"

namespace fmu_panel {
namespace {

namespace fs = std::filesystem;

// The unit of a Real variable: its own, else that of its declared type.
std::string UnitOf(const fmi_xml::fmiModelDescription_t& model, const fmi_xml::ScalarVariable_t& v) {
  if (v.kind != fmi_xml::TypeKind_t::Real || !v.Real) return {};
  if (!v.Real->unit.empty()) return v.Real->unit;
  if (v.Real->declaredType.empty() || !model.TypeDefinitions) return {};
  for (const auto& type : model.TypeDefinitions->SimpleType)
    if (type.name == v.Real->declaredType)
      return type.kind == fmi_xml::TypeKind_t::Real && type.Real ? type.Real->unit : std::string();
  return {};
}

BaseUnit BaseUnitOf(const fmi_xml::fmiModelDescription_t& model, const std::string& unit) {
  BaseUnit out;
  if (unit.empty() || !model.UnitDefinitions) return out;
  for (const auto& u : model.UnitDefinitions->Unit) {
    if (u.name != unit || !u.BaseUnit) continue;
    const auto& b = *u.BaseUnit;
    const std::int32_t e[8] = {b.kg, b.m, b.s, b.A, b.K, b.mol, b.cd, b.rad};
    std::copy(std::begin(e), std::end(e), out.exponents);
    out.factor = b.factor;
    out.offset = b.offset;
    return out;
  }
  return out;
}

void Show(FmuPanelModel& model, int id) {
  if (model.showMessage) model.showMessage(id);
}

}  // namespace

std::wstring ImportFmu(FmuPanelModel& model, const std::wstring& path, bool addLinks,
                       const boost::shared_ptr<IZNQUIFMUImport>& hostImport) {
  const fs::path file = platform::PathFromWide(path);
  // A work folder of its own per import, gone on every way out; names such as "..fmu" never
  // reach a shared folder. What killed imports left is removed first.
  platform::files::RemoveStaleWorkFolders(kImportFolderPrefix);
  const auto work = platform::files::WorkFolder::Make(kImportFolderPrefix);
  if (!work) return {};
  // The archive goes into a folder below it, apart from the work folder's owner file.
  const fs::path folder = work->path() / "fmu";
  std::string error;
  std::error_code ec;
  if (!fs::create_directory(folder, ec) || !fs::is_regular_file(file, ec) || !UnpackFmu(file, folder, error)) {
    Show(model, kTextFmuNotUnpacked);
    return {};
  }
  platform::files::CrashPoint("fmu_import_unpacked");
  std::string bytes;
  {
    std::ifstream in(folder / "modelDescription.xml", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const fmi_xml::LoadResult loaded = fmi_xml::parse_model_description(bytes.data(), bytes.size());
  const fmi_xml::fmiModelDescription_t& md = *loaded.model;
  if (md.fmiVersion.empty() || md.fmiVersion[0] != '2') {
    Show(model, kTextNotFmi2);
    return {};
  }
  if (!md.CoSimulation) {
    Show(model, kTextNoCoSimulation);
    return {};
  }
  // A description cut short would give a partial list of variables: refused as unreadable.
  if (!loaded.complete || !md.ModelVariables || md.ModelVariables->ScalarVariable.empty()) {
    Show(model, kTextNoVariables);
    return {};
  }
  ImportedFmu record;
  record.binaryName = platform::FromUtf8(md.CoSimulation->modelIdentifier) + L".dll";
  if (hostImport) {
    record.displayName = hostImport->GetDisplayName();
    record.linkName = hostImport->GetLinkName();
  } else {
    const std::wstring modelName = platform::FromUtf8(md.modelName);
    record.displayName = model.fmuImport ? model.fmuImport->MakeUniqueName(modelName).str() : modelName;
    record.linkName = L"fmu:" + record.displayName;
  }
  record.fmuPath = path;
  record.guid = platform::FromUtf8(md.guid);
  int number = 1;
  for (const auto& sv : md.ModelVariables->ScalarVariable) {
    FmuVariable v;
    v.valueReference = sv.valueReference;
    v.name = platform::FromUtf8(sv.name);
    v.description = platform::FromUtf8(sv.description);
    v.type = static_cast<ValueType>(sv.kind);
    v.baseUnit = BaseUnitOf(md, UnitOf(md, sv));
    const std::wstring key = GetVariableKey(record.linkName, v.valueReference);
    if (sv.causality == fmi_xml::input) {
      record.targets.push_back(v);
      model.targetVariables.insert({key, GetVariableDisplayText(record, v), ++number, v.baseUnit, v.type});
      if (addLinks && !model.links.HasTarget(key)) model.links.SetLink(key, L"");
    } else if (sv.causality == fmi_xml::output) {
      record.sources.push_back(v);
      model.sourceVariables.insert({key, GetVariableDisplayText(record, v), ++number, v.baseUnit, v.type});
    } else if (sv.kind == fmi_xml::TypeKind_t::Real) {
      record.others.push_back(v);
    }
  }
  model.importedFmus.push_back(record);
  return record.linkName;
}

}  // namespace fmu_panel
