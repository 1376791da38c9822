// The export of the project as an FMU.
#include "panels/fmu/fmu_project_export.h"

#include <cwchar>

#include "panels/fmu/export/fmu_export.h"
#include "panels/fmu/fmu_strings.h"
#include "platform/base/guid.h"
#include "platform/base/product_log.h"
#include "platform/units/units_converter.h"

namespace fmu_panel {
namespace {

// Turns the panel's link table into an FMI model description and has the package written from it.
// BuildExportDescription walks the links, looks up the project end of each in the parameter or
// goal catalogue and adds one variable per match, while UnitName gathers the units met on the way
// into a table shared by the whole walk. ExportProjectFmu builds that description first, refuses
// it when it has no variables, and only then reads the run options and writes the package.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

// The value reference after the last "/" of a product-FMU end, as its 32-bit pattern.
std::uint32_t ReferenceOf(const std::wstring& end) {
  // With "fmu:slave/5" the text after the slash gives 5; an end without a slash gives 0.
  const auto slash = end.rfind(L'/');
  return slash == std::wstring::npos ? 0u : fmi_xml::parse_unsigned(end.substr(slash + 1));
}

// Returns the unit text for a variable and, as a side effect, records its base unit in units under
// that text. The result is empty, with nothing recorded, when there is no converter, the lookup
// fails, all exponents are zero or the unit has no text.
std::wstring UnitName(const FmuPanelModel& model, const ProjectEntry& entry, fmu_export::unit_table& units) {
  if (!model.unitsConverter) return {};
  SZNQBaseUnit base;
  if (model.unitsConverter->GetBaseUnit(base, entry.units_kind) != 0) return {};
  bool dimensioned = false;
  for (auto e : base.exponents) dimensioned |= e != 0;
  if (!dimensioned) return {};
  CZNQString text;
  model.unitsConverter->GetUnitText(entry.units_kind, text);
  if (text.str().empty()) return {};
  fmu_export::UnitRecord record;
  std::copy(std::begin(base.exponents), std::end(base.exponents), record.exponents);
  record.factor = base.factor;
  record.offset = base.offset;
  units[text.str()] = record;
  return text.str();
}

void Show(FmuPanelModel& model, int id) {
  if (model.showMessage) model.showMessage(id);
}

}  // namespace

std::shared_ptr<fmi_xml::fmiModelDescription_t> BuildExportDescription(const FmuPanelModel& model,
                                                                       const std::wstring& description,
                                                                       const std::wstring& guid) {
  auto md = fmu_export::create_model_description(description, guid, PrjNameEx());
  fmu_export::unit_table units;
  const std::wstring product = kProductLinkName;
  // The product FMU as source means a value coming in, so the link's target must be a known
  // parameter; as target it means a value going out, so the source must be a known goal. Links
  // between other ends, or whose project end is not in the catalogue, add nothing.
  for (const auto& link : model.links) {
    if (StartsWith(link.source, product)) {
      const auto found = model.projectParameters.get<by_key>().find(link.target);
      if (found == model.projectParameters.get<by_key>().end()) continue;
      const std::uint32_t ref = ReferenceOf(link.source);
      fmu_export::add_input_variable(*md, fmu_export::variable_name(static_cast<std::int32_t>(ref)), found->entry, ref,
                                     UnitName(model, found->entry, units));
    } else if (StartsWith(link.target, product)) {
      const auto found = model.projectGoals.get<by_key>().find(link.source);
      if (found == model.projectGoals.get<by_key>().end()) continue;
      const std::uint32_t ref = ReferenceOf(link.target);
      fmu_export::add_output_variable(*md, fmu_export::variable_name(static_cast<std::int32_t>(ref)), found->entry, ref,
                                      UnitName(model, found->entry, units));
    }
  }
  // Must follow the loop, since the UnitName calls there fill the table.
  fmu_export::add_unit_definitions(*md, units);
  return md;
}

bool ExportProjectFmu(FmuPanelModel& model, IZNQUIFMUExport& exporter, const boost::shared_ptr<IZNQGUIProject>& project,
                      const std::wstring& target, const std::wstring& commonBinDir, std::string* error) {
  std::wstring description;
  std::wstring mainFile;
  // Without a project or its data, the description and the main file path stay empty.
  if (const auto data = project ? project->GetProjectData() : boost::shared_ptr<IZNQProjectData>()) {
    description = data->GetPrimaryName().str() + L" " + data->GetSecondaryName().str();
    mainFile = data->GetProjectFilePath().str();
  }
  const auto md = BuildExportDescription(model, description, platform::GuidToString(platform::NewGuid()));
  // An FMU without variables offers nothing to its master: refused before anything is written.
  if (!fmu_export::has_variables(*md)) {
    Show(model, kTextNoExportVariables);
    if (error) *error = "no variables to export";
    return false;
  }
  // A failed check only shows its message; the export goes on.
  if (!exporter.CheckProject(project)) Show(model, kTextProjectCheck);
  fmu_run_settings settings;
  exporter.GetRunOptions(settings, project);
  std::vector<fmu_export::project_file> files;
  // The list stays empty, so no project files are handed over, unless the run options ask for the
  // model and the project has a file path.
  if (settings.add_model && !mainFile.empty()) files = fmu_export::project_file_set(mainFile, settings.exclude_results).entries;
  std::string why;
  if (!fmu_export::write_fmu(md, target, fmu_export::parent_folder(mainFile), files, commonBinDir, why)) {
    // The detailed reason goes to the log and the caller, while the user sees only the general
    // text.
    platform::WriteProductLog(1, "Can't save the FMU: " + why);
    Show(model, kTextExportFailed);
    if (error) *error = why;
    return false;
  }
  return true;
}

}  // namespace fmu_panel
