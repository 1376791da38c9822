// The model description of the project's FMU and the package that carries it.
#include "panels/fmu/export/fmu_export.h"

#include "platform/base/text.h"

#include <pugixml.hpp>

#include <cmath>
#include <exception>

#include "common/fmu_package/fmu_archive.h"
#include "panels/fmu/fmi_xml/fmi_io.h"
#include "platform/host/fmu_services.h"

namespace fmu_export {
namespace {

// Builds an FMI co-simulation model description in memory and packs it, with the slave libraries
// and the project's files, into an FMU archive. A caller creates the description, adds inputs,
// outputs and units to it, then hands it to write_fmu, which refuses one without variables. The
// model identifier made from the description text is shared state: it goes into the description
// and also names the library entries in the archive. Output indexes depend on the order in which
// variables were added, so that list must only grow at its end.
bool AsciiIdentifierChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Fills what inputs and outputs have in common; the callers add start values or structure entries.
// The project entry's own name becomes the description, while the name argument becomes the
// variable's name. Limits and nominal value are set independently, so an entry without a range can
// still have a nominal value: -250 gives 250.
fmi_xml::ScalarVariable_t MakeVariable(const std::wstring& name, const ProjectEntry& entry, std::uint32_t valueReference,
                                       const std::wstring& unit, fmi_xml::Causality_t causality) {
  fmi_xml::ScalarVariable_t v;
  v.name = platform::ToUtf8(name);
  v.description = platform::ToUtf8(entry.name.str());
  v.valueReference = valueReference;
  v.variability = fmi_xml::continuous;
  v.causality = causality;
  v.kind = fmi_xml::TypeKind_t::Real;
  v.Real.emplace();
  auto& r = *v.Real;
  r.unit = platform::ToUtf8(unit);
  // Limits only when the entry has a range: 0 and 0 (or a reversed pair) means none.
  if (std::isfinite(entry.minimum) && std::isfinite(entry.maximum) && entry.minimum < entry.maximum) {
    r.min = entry.minimum;
    r.max = entry.maximum;
  }
  // A nominal value must be positive: the magnitude of the value, none for 0.
  if (std::isfinite(entry.value) && entry.value != 0) r.nominal = std::fabs(entry.value);
  return v;
}

}  // namespace

// The reference's range picks the prefix and its offset gives the number: 1001 becomes
// from_veltra_1 and 2001 becomes to_veltra_1. 2000 lies in neither range and becomes
// internal_2000.
std::wstring variable_name(std::int32_t valueReference) {
  if (valueReference >= 1001 && valueReference <= 1999) return L"from_veltra_" + std::to_wstring(valueReference - 1000);
  if (valueReference >= 2001) return L"to_veltra_" + std::to_wstring(valueReference - 2000);
  return L"internal_" + std::to_wstring(valueReference);
}

// Each run of characters outside the ASCII set collapses to one underscore: "Pump (2)" gives
// veltra_Pump_2_. The prefix makes the result start with a letter and keeps out.back() valid on
// the first pass; as it ends in an underscore, a leading space adds nothing. Underscores already
// in the text are all kept. Different texts can yield the same identifier.
std::wstring make_model_identifier(const std::wstring& text) {
  std::wstring out = L"veltra_";
  for (wchar_t c : text) {
    if (out.size() >= kMaxModelIdentifier) break;
    if (AsciiIdentifierChar(c))
      out.push_back(c);
    else if (out.back() != L'_')
      out.push_back(L'_');
  }
  return out;
}

std::shared_ptr<fmi_xml::fmiModelDescription_t> create_model_description(const std::wstring& description,
                                                                         const std::wstring& guid,
                                                                         const std::wstring& generationTool) {
  auto m = std::make_shared<fmi_xml::fmiModelDescription_t>();
  m->guid = platform::ToUtf8(guid);
  m->description = platform::ToUtf8(description);
  m->generationTool = platform::ToUtf8(generationTool);
  m->CoSimulation.emplace();
  m->CoSimulation->modelIdentifier = platform::ToUtf8(make_model_identifier(description));
  m->CoSimulation->needsExecutionTool = true;
  m->CoSimulation->canHandleVariableCommunicationStepSize = true;
  m->CoSimulation->canBeInstantiatedOnlyOncePerProcess = true;
  m->CoSimulation->canNotUseMemoryManagementFunctions = true;
  // The lists start out present but empty, so has_variables stays false until a variable is added.
  m->ModelVariables.emplace();
  m->ModelStructure.emplace();
  m->ModelStructure->Outputs.emplace();
  m->ModelStructure->InitialUnknowns.emplace();
  return m;
}

void add_input_variable(fmi_xml::fmiModelDescription_t& model, const std::wstring& name, const ProjectEntry& entry,
                        std::uint32_t valueReference, const std::wstring& unit) {
  auto v = MakeVariable(name, entry, valueReference, unit, fmi_xml::input);
  // An input carries its start value, exactly.
  v.initial = fmi_xml::exact;
  double start = std::isfinite(entry.value) ? entry.value : 0.0;
  // With limits 0 to 10, a value of 12 starts at 10; the nominal value set earlier stays 12.
  if (v.Real->min < v.Real->max) start = std::clamp(start, v.Real->min, v.Real->max);
  v.Real->start = start;
  if (!model.ModelVariables) model.ModelVariables.emplace();
  model.ModelVariables->ScalarVariable.push_back(std::move(v));
}

void add_output_variable(fmi_xml::fmiModelDescription_t& model, const std::wstring& name, const ProjectEntry& entry,
                         std::uint32_t valueReference, const std::wstring& unit) {
  // A calculated output carries no start value.
  auto v = MakeVariable(name, entry, valueReference, unit, fmi_xml::output);
  if (!model.ModelVariables) model.ModelVariables.emplace();
  model.ModelVariables->ScalarVariable.push_back(std::move(v));
  // FMI counts variables from 1, so the size just after the push is this variable's index: the
  // third one added gets 3. Taken before the push it would point at the previous variable, and
  // inserting or reordering variables later would leave the stored indexes wrong.
  const auto index = static_cast<std::uint32_t>(model.ModelVariables->ScalarVariable.size());
  if (!model.ModelStructure) model.ModelStructure.emplace();
  auto& s = *model.ModelStructure;
  if (!s.Outputs) s.Outputs.emplace();
  if (!s.InitialUnknowns) s.InitialUnknowns.emplace();
  s.Outputs->Unknown.emplace_back().index = index;
  // The output is listed here as well because its initial value is calculated, not given as a
  // start value.
  s.InitialUnknowns->Unknown.emplace_back().index = index;
}

void add_unit_definitions(fmi_xml::fmiModelDescription_t& model, const unit_table& units) {
  for (const auto& [name, record] : units) {
    // Created inside the loop, so an empty table adds no unit section. Units are appended without
    // a check for names already present, so a second call with the same table would list them
    // twice.
    if (!model.UnitDefinitions) model.UnitDefinitions.emplace();
    auto& unit = model.UnitDefinitions->Unit.emplace_back();
    unit.name = platform::ToUtf8(name);
    unit.BaseUnit.emplace();
    auto& b = *unit.BaseUnit;
    const auto& e = record.exponents;
    // The exponent order is fixed by position: a newton, kg m/s², is 1, 1, -2 followed by zeros.
    b.kg = e[0], b.m = e[1], b.s = e[2], b.A = e[3], b.K = e[4], b.mol = e[5], b.cd = e[6], b.rad = e[7];
    b.factor = record.factor;
    b.offset = record.offset;
  }
}

// The CoSimulation check matters to write_fmu too, which reads the model identifier through it
// without testing again.
bool has_variables(const fmi_xml::fmiModelDescription_t& model) {
  return model.CoSimulation && model.ModelVariables && !model.ModelVariables->ScalarVariable.empty();
}

// An empty result means that there is no model path to record, and write_fmu then leaves the entry
// out.
std::string slave_description_text(const fmi_xml::fmiModelDescription_t& model) {
  if (model.modelPath.empty()) return {};
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("oxuFmuDescription");
  root.append_attribute("version").set_value("1.0");
  root.append_child("ModelPath").append_attribute("absolute_path").set_value(model.modelPath.c_str());
  fmi_xml::xml_string_writer out;
  doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
  return out.result;
}

// Changes the caller's model: its name and path are overwritten from the target and the file list,
// even if writing then fails. A failure returns false with the reason in error.
bool write_fmu(const std::shared_ptr<fmi_xml::fmiModelDescription_t>& model, const std::wstring& target,
               const std::wstring& projectFolder, const std::vector<project_file>& files,
               const std::wstring& commonBinDir, std::string& error) {
  if (!model || !has_variables(*model)) {
    error = "no data to save";
    return false;
  }
  const std::filesystem::path targetPath = platform::PathFromWide(target);
  std::wstring name = platform::WidePath(targetPath.filename());
  // Anything from a colon on is cut before the extension is looked for, so a dot after the colon
  // can't be taken for it.
  if (const auto colon = name.find(L':'); colon != std::wstring::npos) name.resize(colon);
  const auto dot = name.rfind(L'.');
  // Only the last extension goes: pump.v2.fmu gives pump.v2. A name whose only dot comes first,
  // such as .fmu, is kept whole.
  model->modelName = platform::ToUtf8(dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot));
  // Without packed files the model points to the project folder; with them the path is empty,
  // which also drops the slave description below.
  model->modelPath = files.empty() ? platform::ToUtf8(projectFolder) : std::string();
  const std::string identifier = model->CoSimulation->modelIdentifier;
  try {
    // libzip writes a temporary file beside the target and renames it when complete.
    fmu_package::ZipWriter zip(targetPath);
    // The slave library of this platform is required; the other platform's goes in when shipped.
    const std::filesystem::path windows = platform::PathFromWide(join_path(commonBinDir, L"fmu_slave.dll"));
    const std::filesystem::path linux = platform::PathFromWide(join_path(commonBinDir, L"libfmu_slave.so"));
    // With an error code, a failed lookup counts as no file instead of throwing its own exception.
    std::error_code ec;
    if (std::filesystem::is_regular_file(windows, ec)) zip.AddFile("binaries/win64/" + identifier + ".dll", windows, 1);
    if (!std::filesystem::is_regular_file(linux, ec)) throw std::runtime_error("the slave library is missing: " + linux.string());
    zip.AddFile("binaries/linux64/" + identifier + ".so", linux, 1);
    for (const auto& f : files) {
      const std::string entry = "resources/" + pugi::as_utf8(f.archive_name);
      try {
        // Contents held in memory win over the path, which is then not looked at.
        if (f.contents) {
          zip.AddBuffer(entry, *f.contents, 1);
        } else {
          std::error_code ec;
          const std::filesystem::path file = platform::PathFromWide(f.path);
          if (!std::filesystem::is_regular_file(file, ec))
            throw std::runtime_error("cannot open " + pugi::as_utf8(f.path));
          zip.AddFile(entry, file, 1);
        }
      } catch (const std::exception&) {
        // Only requirement 2 makes a file's failure end the export; otherwise the file is left out
        // and the loop goes on, with nothing reported to the caller.
        if (f.requirement == 2) throw;
      }
    }
    // Must follow the assignments of the model name above, or the packed description would carry
    // an old one.
    zip.AddBuffer("modelDescription.xml", fmi_xml::model_description_text(model), 1);
    const std::string slave = slave_description_text(*model);
    if (!slave.empty()) zip.AddBuffer("resources/oxuFmuDescription.xml", slave, 1);
    // Closing stays inside the try because the archive is completed here, so an error at this
    // point is reported like the others.
    zip.Close();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace fmu_export
