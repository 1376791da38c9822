// The characterisation metadata of an exported component.
#include "study/rsm/fmu_metadata.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/text_helpers.h"

namespace pt = boost::property_tree;

namespace fmu {
namespace {

// Fills the characterisation record of a component from the model, the host project and an area
// function, and writes that record as an XML document. Filling and writing meet only in the
// CharacterisationMetadata record, so the writer needs neither the host nor the model. Filling
// copies value references out of the model, so they must be assigned before it runs. UUID texts
// are held as 16-byte arrays in between and turned back into text on writing. The document is
// built completely as a property tree and serialised in one call at the end.
std::string Fixed(double v) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", v);
  return buffer;
}

std::string Scientific(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << std::scientific << v;
  return s.str();
}

// Only kind 3 depends on the direction: an input becomes "DeltaTotalEnthalpy", an output
// "DeltaTotalEnthalpyOut". A kind outside 1 to 4 still yields an element, named "Unknown", rather
// than an error.
std::string QuantityName(int kind, bool output) {
  switch (kind) {
    case 1:
      return "DimensionlessMassFlow";
    case 2:
      return "DimensionlessPressureDrop";
    case 3:
      return output ? "DeltaTotalEnthalpyOut" : "DeltaTotalEnthalpy";
    case 4:
      return "NetHeatFlow";
    default:
      return "Unknown";
  }
}

// The UUIDs of the feature of the arm's name; false when there is none.
bool FindArmGeometry(const HostProject* host, MetadataArm& arm) {
  if (!host) return false;
  const auto texts = host->FeatureUuids(arm.name);
  // An empty list of texts still counts as found; only a missing answer returns false.
  if (!texts) return false;
  ParseUuids(*texts, arm.uuids);
  return true;
}

// One kind-3 input, or one output of kind 3 or 4, is enough to make the whole component thermal; a
// model with only kinds 1 and 2 is not.
bool IsThermalCharacterisation(const ModelInfo& model) {
  bool thermal = false;
  for (const auto& i : model.inputs) thermal = thermal || i.kind == 3;
  for (const auto& o : model.outputs) thermal = thermal || o.kind == 3 || o.kind == 4;
  return thermal;
}

std::wstring FindWorkingFluid(const HostProject* host) {
  int defaults = 0;
  std::wstring fluid;
  if (host) {
    for (const auto& [first, second] : host->Fluids()) {
      if (host->IsDefaultFluid(first)) {
        ++defaults;
        fluid = second;
      }
    }
  }
  // A fluid is named only when exactly one default exists. With none, with several or with a null
  // host, the attribute carries the message instead, such as "Unsupported default fluid count: 2".
  return defaults == 1 ? fluid : L"Unsupported default fluid count: " + std::to_wstring(defaults);
}

// Variables are matched to arms by plainName, so one that belongs to no arm in otherArmNames, such
// as the reference arm's, is not listed here. The old list is dropped first, which lets the same
// record be filled again.
void CollectOtherArms(const ModelInfo& model, CharacterisationMetadata& m) {
  m.otherArms.clear();
  for (const auto& name : model.otherArmNames) {
    MetadataOtherArm arm;
    arm.arm.name = name;
    // The braces follow the member order of MetadataVariable, so firstValue becomes the minimum
    // and secondValue the maximum; reordering that struct would silently swap them.
    for (const auto& i : model.inputs)
      if (i.plainName == name) arm.inputs.push_back({i.firstValue, i.secondValue, i.kind, i.valueReference});
    for (const auto& o : model.outputs)
      if (o.plainName == name) arm.outputs.push_back({o.kind, o.valueReference});
    m.otherArms.push_back(std::move(arm));
  }
}

// Looks the pressure up by the reference arm's name, which must be set by then. Without a boundary
// condition referenceValue keeps the number it had.
void ReadReferencePressure(const HostProject& host, CharacterisationMetadata& m) {
  if (auto p = host.ReferencePressure(m.referenceArm.name)) m.referenceArm.referenceValue = *p;
}

void FillArmAreas(CharacterisationMetadata& m, const std::function<double(const std::wstring&)>& armArea) {
  // Checked before the first call, so an empty function leaves every area untouched.
  if (!armArea) throw std::invalid_argument("no arm-area function");
  m.referenceArm.area = armArea(m.referenceArm.name);
  for (auto& arm : m.otherArms) arm.arm.area = armArea(arm.arm.name);
}

void CollectNetHeatFlowOutputs(const ModelInfo& model, CharacterisationMetadata& m) {
  m.outputs.clear();
  for (const auto& o : model.outputs)
    if (o.kind == 4) m.outputs.push_back({4, o.valueReference});
}

pt::ptree VariableElement(const MetadataVariable& v) {
  pt::ptree e;
  // Boost's XML writer turns the children of the key "<xmlattr>" into attributes of the enclosing
  // element; the dot separates the steps of the path.
  e.put("<xmlattr>.valueReference", std::to_string(v.valueReference));
  e.put("<xmlattr>.min", Fixed(v.minimum));
  e.put("<xmlattr>.max", Fixed(v.maximum));
  return e;
}

pt::ptree OutputElement(const MetadataOutput& o) {
  pt::ptree e;
  e.put("<xmlattr>.valueReference", std::to_string(o.valueReference));
  return e;
}

void ArmAttributesAndGeometry(pt::ptree& e, const MetadataArm& arm) {
  e.put("<xmlattr>.name", UTF8Encode(arm.name));
  e.put("<xmlattr>.crossSectionalArea", Scientific(arm.area));
  pt::ptree uuids;
  // add appends a further "Uuid" each time, where put would overwrite the first one. An arm
  // without UUIDs still gets its Geometry element, with an empty list.
  for (const auto& u : arm.uuids) uuids.add("Uuid", c_src::GuidText(u));
  pt::ptree geometry;
  geometry.add_child("TopologicalUuids", uuids);
  e.add_child("Geometry", geometry);
}

}  // namespace

void ParseUuids(const std::vector<std::wstring>& texts, std::vector<std::array<unsigned char, 16>>& uuids) {
  for (const auto& t : texts) uuids.push_back(ParseUuid(t));
}

std::array<unsigned char, 16> ParseUuid(const std::wstring& text) {
  std::array<unsigned char, 16> out{};
  // The length is settled here, so the indexing below, text[i + 1] included, stays inside the
  // text.
  if (text.size() != 36) throw std::invalid_argument("not a UUID");
  int byte = 0;
  // The step varies: 1 over a dash, 2 over a pair of digits. The groups of 8, 4, 4, 4 and 12
  // digits all have even length, so a pair never straddles a dash, and the 32 digits fill exactly
  // 16 bytes.
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != L'-') throw std::invalid_argument("not a UUID");
      ++i;
      continue;
    }
    auto hex = [](wchar_t c) -> int {
      if (c >= L'0' && c <= L'9') return c - L'0';
      if (c >= L'a' && c <= L'f') return c - L'a' + 10;
      if (c >= L'A' && c <= L'F') return c - L'A' + 10;
      throw std::invalid_argument("not a UUID");
    };
    // The first digit is the high half: "af" gives 10 * 16 + 15 = 175.
    out[byte++] = static_cast<unsigned char>(hex(text[i]) * 16 + hex(text[i + 1]));
    i += 2;
  }
  return out;
}

void FillCharacterisationMetadata(const HostProject* host, const ModelInfo& model,
                                  CharacterisationMetadata& m,
                                  const std::function<double(const std::wstring&)>& armArea) {
  m.characterisationType = IsThermalCharacterisation(model) ? 1 : 0;
  m.workingFluid = FindWorkingFluid(host);
  // Makes the writer take the constant-pressure branch and report "Incompressible".
  m.referenceArm.pressureIsVariable = false;
  CollectOtherArms(model, m);
  m.referenceArm.name = model.referenceArmName;
  // ParseUuids appends, so UUIDs from an earlier filling would otherwise stay. The other arms need
  // no such step because CollectOtherArms has just rebuilt them.
  m.referenceArm.uuids.clear();
  const bool referenceFound = FindArmGeometry(host, m.referenceArm);
  // The answer is ignored on purpose of the format: an arm without a feature simply has no UUIDs.
  for (auto& arm : m.otherArms) FindArmGeometry(host, arm.arm);
  if (referenceFound && host) ReadReferencePressure(*host, m);
  // Needs the names of the reference arm and of all other arms, so it follows both.
  FillArmAreas(m, armArea);
  // The reference arm is not in otherArms; two other arms give 3.
  m.numberOfArms = m.otherArms.size() + 1;
  CollectNetHeatFlowOutputs(model, m);
}

void WriteCharacterisationXml(std::ostream& out, const CharacterisationMetadata& m) {
  pt::ptree root;
  root.put("<xmlattr>.name", UTF8Encode(m.modelName));
  root.put("<xmlattr>.numberOfArms", std::to_string(m.numberOfArms));
  root.put("<xmlattr>.workingFluid", UTF8Encode(m.workingFluid));
  root.put("<xmlattr>.scalable", m.scalable ? "Scalable" : "Nonscalable");
  root.put("<xmlattr>.compressible", m.referenceArm.pressureIsVariable ? "Compressible" : "Incompressible");
  root.put("<xmlattr>.characterizationType", m.characterisationType == 0   ? "Hydraulic"
                                             : m.characterisationType == 1 ? "Thermal"
                                                                           : "");
  pt::ptree generated;
  generated.put("<xmlattr>.version", UTF8Encode(m.generatorVersion));
  generated.put("<xmlattr>.name", UTF8Encode(m.generatorName));
  generated.put("<xmlattr>.project", UTF8Encode(m.generatorProject));
  root.add_child("GeneratedBy", generated);

  pt::ptree reference;
  if (m.referenceArm.pressureIsVariable) {
    reference.add_child(QuantityName(m.referenceArm.referenceVariable.kind, false),
                        VariableElement(m.referenceArm.referenceVariable));
  } else {
    pt::ptree pressure;
    pressure.put("<xmlattr>.constant", Fixed(m.referenceArm.referenceValue));
    reference.add_child("ReferencePressure", pressure);
  }
  ArmAttributesAndGeometry(reference, m.referenceArm);
  pt::ptree others;
  for (const auto& arm : m.otherArms) {
    pt::ptree e;
    // add_child keeps repeated element names, so an arm may hold several variables of one kind.
    // The flag passed to QuantityName keeps a kind-3 input apart from a kind-3 output.
    for (const auto& v : arm.inputs) e.add_child(QuantityName(v.kind, false), VariableElement(v));
    for (const auto& o : arm.outputs) e.add_child(QuantityName(o.kind, true), OutputElement(o));
    ArmAttributesAndGeometry(e, arm.arm);
    others.add_child("Arm", e);
  }
  pt::ptree arms;
  arms.add_child("ReferenceArm", reference);
  arms.add_child("OtherArms", others);
  root.add_child("Arms", arms);
  // Without a net-heat-flow output the element is left out altogether, not written empty.
  if (!m.outputs.empty()) {
    pt::ptree outputs;
    for (const auto& o : m.outputs) outputs.add_child(QuantityName(o.kind, true), OutputElement(o));
    root.add_child("Outputs", outputs);
  }
  pt::ptree doc;
  doc.add("<xmlcomment>", c_src::BannerText());
  doc.add_child("VeynarmMetadata", root);
  pt::write_xml(out, doc, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
  // A stream's failure state persists, so one test after the last write covers the whole document.
  if (!out) throw std::runtime_error("write error");
}

}  // namespace fmu
