// The FMI 1.0 model description writer.
#include "study/rsm/fmu_model_description.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/text_helpers.h"

namespace pt = boost::property_tree;

namespace fmu {
namespace {

// Six decimals in fixed notation; a value those would change (1.5e-7, 0.0123456789) is written
// with 17 significant digits instead, so the declared start reads back as the very value that
// setStartValues of the sources sets.
std::string StartText(double v) {
  // The largest double needs 309 digits before the point in this format; with sign, point, six
  // decimals and terminator that still fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", v);
  // The text is read back and compared exactly: 0.25 survives as "0.250000", while 0.0123456789
  // would come back as 0.012346 and falls through to the longer form.
  if (std::strtod(buffer, nullptr) == v) return buffer;
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

pt::ptree Variable(const std::string& name, std::uint64_t vr, const std::string& description,
                   const char* causality) {
  pt::ptree v;
  v.put("<xmlattr>.name", name);
  v.put("<xmlattr>.valueReference", std::to_string(vr));
  v.put("<xmlattr>.description", description);
  // A null causality leaves the attribute out, as the derivatives need; FMI 1.0 then takes the
  // variable as internal.
  if (causality) v.put("<xmlattr>.causality", causality);
  return v;
}

void AddOutputVariable(pt::ptree& variables, const std::string& name, const OutputVariable& o) {
  pt::ptree v = Variable(name, o.valueReference, UTF8Encode(o.displayName), "output");
  v.put("Real.<xmlattr>.start", "0");
  variables.add_child("ScalarVariable", v);
}

void AddDerivativeVariable(pt::ptree& variables, const std::string& name, const OutputVariable& o) {
  // The name refers to the state by its final unique name, so it must be the same text that
  // AddOutputVariable wrote.
  pt::ptree d = Variable("der(" + name + ")", o.derivativeValueReference,
                         "time derivative of " + UTF8Encode(o.displayName), nullptr);
  d.put("Real.<xmlattr>.start", "0");
  d.put("Real.<xmlattr>.fixed", "true");
  variables.add_child("ScalarVariable", d);
}

void AddInputVariable(pt::ptree& variables, const std::string& name, const InputVariable& i) {
  pt::ptree v = Variable(name, i.valueReference, UTF8Encode(i.displayName), "input");
  // Only the start value is declared; the input's secondValue does not appear in this document.
  v.put("Real.<xmlattr>.start", StartText(i.firstValue));
  variables.add_child("ScalarVariable", v);
}

pt::ptree BuildModelDescription(const ModelInfo& model, const pt::ptree& variables) {
  pt::ptree description;
  description.put("<xmlattr>.fmiVersion", "1.0");
  description.put("<xmlattr>.modelName", UTF8Encode(model.name));
  description.put("<xmlattr>.modelIdentifier", UTF8Encode(model.identifier));
  description.put("<xmlattr>.version", UTF8Encode(model.version));
  // The braces are part of the guid text, so anything compared with this attribute has to carry
  // them too.
  description.put("<xmlattr>.guid", "{" + c_src::GuidText(model.guid) + "}");
  // Each output is a continuous state with its own derivative, hence the output count.
  description.put("<xmlattr>.numberOfContinuousStates", std::to_string(model.outputs.size()));
  description.put("<xmlattr>.numberOfEventIndicators", "0");
  description.add_child("ModelVariables", variables);
  return description;
}

}  // namespace

std::vector<std::string> ModelVariableNames(const ModelInfo& model) {
  std::vector<std::string> names;
  std::set<std::string> used;
  // Numbers go before the suffix: two outputs displayed as "Arm" become "Arm Out" and "Arm_2 Out".
  // Counting starts at 2 and goes on until a free name turns up, so a display name that already
  // reads "Arm_2" is stepped over.
  auto unique = [&](std::string base, const std::string& suffix) {
    std::string name = base + suffix;
    for (int n = 2; used.count(name); ++n) name = base + "_" + std::to_string(n) + suffix;
    used.insert(name);
    // The derivative's name is reserved with its state.
    if (!suffix.empty()) used.insert("der(" + name + ")");
    return name;
  };
  // A name made only of characters the sanitising removes gets one by its place instead.
  auto named = [](const std::wstring& displayName, const char* kind, std::size_t place) {
    const std::string name = UTF8Encode(SanitizeName(displayName));
    // Places count from 1, so the first output without a usable name becomes "output_1". This
    // fallback still passes through unique, as it may equal another variable's name.
    return name.empty() ? kind + std::to_string(place + 1) : name;
  };
  // Outputs claim their names first, so an input that collides with one is the one to be numbered.
  // The resulting order is also what lets the writer find input j at nOut + j.
  for (std::size_t k = 0; k < model.outputs.size(); ++k)
    names.push_back(unique(named(model.outputs[k].displayName, "output_", k), " Out"));
  for (std::size_t j = 0; j < model.inputs.size(); ++j)
    names.push_back(unique(named(model.inputs[j].displayName, "input_", j), ""));
  return names;
}

void WriteModelDescription(std::ostream& out, ModelInfo& model) {
  const std::vector<std::string> names = ModelVariableNames(model);
  const std::size_t nOut = model.outputs.size();
  pt::ptree variables;
  // With 2 outputs and 3 inputs, the outputs get 0 and 2, their derivatives 1 and 3, and the
  // inputs 4, 5 and 6. The references are stored before anything is written, so they remain in the
  // model even when the stream fails.
  for (std::size_t k = 0; k < nOut; ++k) {
    auto& o = model.outputs[k];
    o.valueReference = 2 * k;
    o.derivativeValueReference = 2 * k + 1;
    AddOutputVariable(variables, names[k], o);
    AddDerivativeVariable(variables, names[k], o);
  }
  for (std::size_t j = 0; j < model.inputs.size(); ++j) {
    auto& i = model.inputs[j];
    i.valueReference = 2 * nOut + j;
    AddInputVariable(variables, names[nOut + j], i);
  }
  pt::ptree root;
  root.add("<xmlcomment>", c_src::BannerText());
  root.add_child("fmiModelDescription", BuildModelDescription(model, variables));
  pt::write_xml(out, root, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
  if (!out) throw std::runtime_error("cannot write the model description");
}

}  // namespace fmu
