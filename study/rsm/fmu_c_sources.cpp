// Writers of the generated C sources of the response-surface FMU.
#include "study/rsm/fmu_c_sources.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "study/rsm/text_helpers.h"

namespace fmu::c_src {
namespace {

constexpr char kStars[] = "**********************************************";

void WriteBanner(std::ostream& out) { out << "/" << kStars << BannerText() << kStars << "/\n"; }
void WritePragmaOnce(std::ostream& out) { out << "#pragma once\n"; }
void Include(std::ostream& out, const std::string& name) { out << "#include \"" << name << "\"\n"; }

template <typename T>
void Join(std::ostream& out, const std::vector<T>& values, const char* separator) {
  if (values.empty()) throw std::invalid_argument("an empty list cannot be written as a C initialiser");
  out << "{ ";
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? separator : "") << values[i];
  out << " }";
}

const char kKrigingSeparator[] = ",\n\t";

void KrigingArrays(std::ostream& out, const std::string& n, const KrigingModel& m, const std::string& exp,
                   const std::string& par) {
  out << "\n#define " << n << "_C0 " << m.c0 << "\n";
  out << "\nconst fmiReal " << n << "_C[" << exp << "] = \n";
  Join(out, m.c, kKrigingSeparator);
  out << ";\n";
  out << "\nconst fmiReal " << n << "_Theta[" << par << "] = \n";
  Join(out, m.theta, kKrigingSeparator);
  out << ";\n";
  out << "\nconst fmiReal " << n << "_P[" << par << "] = \n";
  Join(out, m.p, kKrigingSeparator);
  out << ";\n";
}

void KrigingParams(std::ostream& out, const std::string& n) {
  out << "\nconst krigingParams " << n << "_kriging_coeffs =\n{\n";
  for (const char* s : {"_C0", "_C", "_Theta", "_P"}) out << "    " << n << s << ",\n";
  out << "};\n";
}

void KrigingProbe(std::ostream& out, const std::string& n, const std::string& ds) {
  out << "\nfmiReal probe_" << n << "(const fmiReal x[])\n{\n    return probeKriging(x, &" << ds << ", &" << n
      << "_kriging_coeffs);\n}\n";
}

void PolynomialTables(std::ostream& out, const std::string& n, const PolynomialModel& m,
                      const std::string& par) {
  out << "\n#define " << n << "_Constant " << m.constant << "\n";
  out << "\nconst fmiReal " << n << "_Linear[" << par << "] = ";
  Join(out, m.linear, ", ");
  out << ";\n";
  out << "\nconst fmiReal " << n << "_Quadratic[" << par << "][NUMBER_OF_PARAMETERS] = \n";
  if (m.quadratic.empty()) throw std::invalid_argument("a polynomial model without quadratic rows");
  out << "{ ";
  for (std::size_t r = 0; r < m.quadratic.size(); ++r) {
    if (r) out << ",\n";
    Join(out, m.quadratic[r], ", ");
  }
  out << " };\n";
  out << "\nconst polynomialParams " << n << "_Coeffs = \n{\n    " << n << "_Constant,\n    " << n
      << "_Linear,\n    " << n << "_Quadratic\n};\n";
}

void PolynomialProbe(std::ostream& out, const std::string& n, std::size_t terms) {
  out << "\nfmiReal probe_" << n << "(const fmiReal x[])\n{\n    return probePolynomial(x, " << terms << ", &"
      << n << "_Coeffs);\n}\n\n";
}

}  // namespace

std::ostream& SetSourceNumberFormat(std::ostream& out) {
  out.imbue(std::locale::classic());
  out.setf(std::ios::scientific, std::ios::floatfield);
  out.precision(17);
  return out;
}

std::uint64_t VariableNumber(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name) {
  auto it = map.find(name);
  if (it != map.end()) return it->second;
  const std::uint64_t n = map.size();
  map.emplace(name, n);
  return n;
}

std::wstring VariableName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name,
                          const std::wstring& prefix) {
  return prefix + std::to_wstring(VariableNumber(map, name));
}

std::wstring InputName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name) {
  return VariableName(map, name, L"input_");
}

std::wstring OutputName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name) {
  return VariableName(map, name, L"output_");
}

const std::string& BannerText() {
  static const std::string text = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream s;
    s << "\n  Copyright (c) Tarnwell " << (1900 + local.tm_year) << "\n\n"
      << "    All rights reserved.\n\n"
      << " This work contains trade secrets and proprietary information of Tarnwell\n"
      << " or its licensors. It is generated for the licensee of the product that wrote it\n"
      << " and may be used, compiled and passed on only as the licence terms of that\n"
      << " product allow. Any other use, copying or disclosure requires the prior written\n"
      << " consent of Tarnwell.\n";
    return s.str();
  }();
  return text;
}

std::ostream& WriteMatrix(std::ostream& out, const DesignSpaceMatrix& matrix) {
  out << "{ \n";
  for (std::size_t r = 0; r < matrix.size(); ++r) {
    out << "    ";
    Join(out, matrix[r], ", ");
    if (r + 1 < matrix.size()) out << ",";
    out << "\n";
  }
  return out << "}\n";
}

std::string CommentSafe(const std::wstring& text) {
  std::wstring clean;
  for (wchar_t c : text) {
    if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) continue;
    clean += c;
    if (clean.size() >= 2 && clean.compare(clean.size() - 2, 2, L"*/") == 0) clean.resize(clean.size() - 1);
  }
  // A trailing backslash would continue the line comment onto the next line.
  while (!clean.empty() && clean.back() == L'\\') clean.pop_back();
  return UTF8Encode(clean);
}

std::string GuidText(const std::array<unsigned char, 16>& guid) {
  std::ostringstream s;
  s << std::hex << std::setfill('0');
  for (int i = 0; i < 16; ++i) {
    s << std::setw(2) << static_cast<int>(guid[i]);
    if (i == 3 || i == 5 || i == 7 || i == 9) s << '-';
  }
  return s.str();
}

void WriteDesignSpace(std::ostream& out, const DesignSpaceMatrix& matrix) {
  SetSourceNumberFormat(out);
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n#include \"modelDescription.h\"\n";
  out << "\ntypedef fmiInteger(*getIndex) (fmiInteger);\n"
         "fmiInteger unchangedIndex(fmiInteger i) { return i; }\n";
  out << "\ntypedef struct\n{\n    fmiInteger number_of_experiments;\n    fmiInteger number_of_parameters;\n"
         "    getIndex get_experiment_index;\n    getIndex get_parameter_index;\n}\ndesignSpaceParams;\n";
  out << "\nconst designSpaceParams full_design_space =\n{\n    NUMBER_OF_EXPERIMENTS,\n    "
         "NUMBER_OF_PARAMETERS,\n"
         "    unchangedIndex,\n    unchangedIndex\n};\n\n";
  out << "const fmiReal design_space[NUMBER_OF_EXPERIMENTS][NUMBER_OF_PARAMETERS] = ";
  WriteMatrix(out, matrix);
  out << ";\n";
}

void WriteModelDescriptionHeader(std::ostream& out, const ModelInfo& model, std::uint64_t designParameters,
                                 std::uint64_t experiments) {
  SetSourceNumberFormat(out);
  const std::size_t nOut = model.outputs.size(), nIn = model.inputs.size();
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n// Define class name and unique id\n";
  out << "#define MODEL_IDENTIFIER " << UTF8Encode(model.identifier) << "\n";
  out << "#define MODEL_GUID \"{" << GuidText(model.guid) << "}\"\n";
  out << "\n// Define model size\n";
  out << "#define NUMBER_OF_REALS " << nIn + 2 * nOut << "\n#define NUMBER_OF_INTEGERS 0\n"
      << "#define NUMBER_OF_BOOLEANS 0\n#define NUMBER_OF_STRINGS 0\n#define NUMBER_OF_STATES " << nOut
      << "\n#define NUMBER_OF_EVENT_INDICATORS 0\n#define NUMBER_OF_PARAMETERS " << designParameters
      << "\n#define NUMBER_OF_EXPERIMENTS " << experiments << "\n";
  out << "\n// Define all model variables and their value references\n// conventions used here:\n"
         "// - if x is a variable, then macro x_ is its variable reference\n"
         "// - the vr of a variable is its index in array  r, i, b or s\n"
         "// - if k is the vr of a real state, then k+1 is the vr of its derivative\n";
  std::vector<std::string> outIds, inIds;
  for (std::size_t k = 0; k < nOut; ++k) {
    const std::string id = "output_" + std::to_string(k);
    outIds.push_back(id);
    out << "\n// " << CommentSafe(model.outputs[k].displayName) << "\n#define " << id << "_ " << 2 * k
        << "\n#define der_" << id << "_ " << 2 * k + 1 << "\n";
  }
  for (std::size_t j = 0; j < nIn; ++j) {
    const std::string id = "input_" + std::to_string(j);
    inIds.push_back(id);
    out << "\n// " << CommentSafe(model.inputs[j].displayName) << "\n#define " << id << "_ " << 2 * nOut + j
        << "\n";
  }
  auto list = [&](const std::vector<std::string>& ids) {
    std::string s = " { ";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + ids[i] + "_";
    return s + " }";
  };
  out << "\n// Define state vector as vector of value references\n#define STATES" << list(outIds) << "\n";
  out << "\n// Define parameters vector as vector of parameters references\n#define PARAMS" << list(inIds)
      << "\n";
}

void WriteModelSource(std::ostream& out, const ModelInfo& model, const std::vector<bool>& served) {
  SetSourceNumberFormat(out);
  WriteBanner(out);
  out << "\n// disable warnings from FMU SDK\n#pragma warning (disable:4018)\n"
         "#pragma warning (disable:4090)\n#pragma warning (disable:4101)\n";
  out << "\n#include <math.h>\n\n";
  Include(out, "modelDescription.h");
  Include(out, "fmuTemplate.h");
  Include(out, UTF8Encode(model.identifier) + ".h");
  out << "\n// include code that implements the FMI based on the above definitions\n";
  for (const char* f :
       {"fmuTemplate.c", "designSpace.h", "parameters.h", "probe.h", "polynomial.h", "kriging.h"})
    Include(out, f);
  out << "\n// include goals data\n";
  std::vector<std::string> outIds, inIds;
  for (std::size_t k = 0; k < model.outputs.size(); ++k) outIds.push_back("output_" + std::to_string(k));
  for (std::size_t j = 0; j < model.inputs.size(); ++j) inIds.push_back("input_" + std::to_string(j));
  for (std::size_t k = 0; k < outIds.size(); ++k)
    if (served[k]) Include(out, outIds[k] + ".h");
  out << "\n// called by fmiInstantiateModel\n// Set values for all variables that define a start value\n"
         "// Settings used unless changed by fmiSetX before fmiInitialize\nvoid setStartValues(ModelInstance "
         "*comp)\n{\n";
  for (const auto& id : outIds)
    out << "    comp->r[" << id << "_] = 0;\n    comp->r[der_" << id << "_] = 0;\n";
  // The start value of an input is its first value, as modelDescription.xml declares it.
  for (std::size_t j = 0; j < inIds.size(); ++j)
    out << "    comp->r[" << inIds[j] << "_] = " << model.inputs[j].firstValue << ";\n";
  out << "}\n";
  out << "\n// called by fmiInitialize() after setting eventInfo to defaults\n// Used to set the first time "
         "event, if any.\n"
         "void initialize(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
         "    //eventInfo->upcomingTimeEvent   = fmiTrue;\n    //eventInfo->nextEventTime       = 1 + "
         "comp->time;\n}\n";
  out << "\n// called by fmiGetReal, fmiGetContinuousStates and fmiGetDerivatives\n"
         "fmiReal getReal(ModelInstance* comp, fmiValueReference vr)\n{\n    switch (vr)\n    {\n";
  for (std::size_t k = 0; k < outIds.size(); ++k) {
    if (!served[k]) continue;
    const std::string& id = outIds[k];
    if (model.outputs[k].kind == 3)
      out << "        case " << id << "_ : return setSubParametersAndProbe(comp, &" << id
          << "_design_space_params, probe_" << id << ");\n";
    else
      out << "        case " << id << "_ : return setParametersAndProbe(comp, probe_" << id << ");\n";
  }
  out << "\n";
  for (const auto& id : inIds) out << "        case " << id << "_ : return comp->r[" << id << "_];\n";
  out << "\n        default: return 0.0;\n    }\n}\n";
  out << "\n// called by fmiEventUpdate() after setting eventInfo to defaults\n"
         "void eventUpdate(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
         "    // eventInfo->upcomingTimeEvent   = fmiTrue;\n    // eventInfo->nextEventTime       = 1 + "
         "comp->time;\n"
         "    // i(int_out_) += 1;\n    // b(bool_out_) = !b(bool_out_);\n"
         "    // if (i(int_out_)<12) copy(string_out_, month[i(int_out_)]);\n"
         "    // else eventInfo->terminateSimulation = fmiTrue;\n}\n";
}

void WriteParameters(std::ostream& out, std::uint64_t inputs) {
  SetSourceNumberFormat(out);
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\nvoid setParameters(ModelInstance* comp, fmiReal* x)\n{\n";
  for (std::uint64_t i = 0; i < inputs; ++i) out << "    x[" << i << "] = comp->r[input_" << i << "_];\n";
  out << "}\n";
}

void WriteKrigingResponse(std::ostream& out, const std::string& n, const KrigingModel& m) {
  SetSourceNumberFormat(out);
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  Include(out, "kriging.h");
  KrigingArrays(out, n, m, "NUMBER_OF_EXPERIMENTS", "NUMBER_OF_PARAMETERS");
  KrigingParams(out, n);
  KrigingProbe(out, n, "full_design_space");
}

void WriteFilteredKrigingResponse(std::ostream& out, const std::string& n, const KrigingModel& m,
                                  const std::vector<std::uint64_t>& experiments,
                                  const std::vector<std::uint64_t>& parameters) {
  SetSourceNumberFormat(out);
  const std::string exp = n + "_NUMBER_OF_EXPERIMENTS", par = n + "_NUMBER_OF_PARAMETERS";
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  Include(out, "kriging.h");
  out << "\n#define " << exp << " " << m.c.size() << "\n#define " << par << " " << m.p.size() << "\n";
  KrigingArrays(out, n, m, exp, par);
  out << "\nconst fmiInteger " << n << "_exp_indexes[" << exp << "] = ";
  Join(out, experiments, ", ");
  out << ";\n\nfmiInteger getExperimentIndex_" << n << "(fmiInteger i) { return " << n
      << "_exp_indexes[i]; }\n";
  out << "\nconst fmiInteger " << n << "_par_indexes[" << par << "] = ";
  Join(out, parameters, ", ");
  out << ";\n\nfmiInteger getParameterIndex_" << n << "(fmiInteger i) { return " << n
      << "_par_indexes[i]; }\n";
  KrigingParams(out, n);
  out << "\nconst designSpaceParams " << n << "_design_space_params =\n{\n    " << exp << ",\n    " << par
      << ",\n    getExperimentIndex_" << n << ",\n    getParameterIndex_" << n << ",\n};\n";
  KrigingProbe(out, n, n + "_design_space_params");
  out << "\n#undef " << exp << "\n#undef " << par << "\n";
}

void WritePolynomialResponse(std::ostream& out, const std::string& n, const PolynomialModel& m) {
  SetSourceNumberFormat(out);
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  Include(out, "polynomial.h");
  PolynomialTables(out, n, m, "NUMBER_OF_PARAMETERS");
  PolynomialProbe(out, n, m.linear.size());
}

void WriteFilteredPolynomialResponse(std::ostream& out, const std::string& n, const PolynomialModel& m,
                                     const std::vector<std::uint64_t>& parameters) {
  SetSourceNumberFormat(out);
  const std::string par = n + "_NUMBER_OF_PARAMETERS";
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  Include(out, "polynomial.h");
  out << "\n#define " << par << " " << parameters.size() << "\n";
  PolynomialTables(out, n, m, par);
  out << "\nconst fmiInteger " << n << "_par_indexes[" << par << "] = ";
  Join(out, parameters, ", ");
  out << ";\n\nfmiInteger getParameterIndex_" << n << "(fmiInteger i) { return " << n
      << "_par_indexes[i]; }\n";
  out << "\nconst designSpaceParams " << n << "_design_space_params =\n{\n    NUMBER_OF_EXPERIMENTS,\n    "
      << par << ",\n    unchangedIndex,\n    getParameterIndex_" << n << ",\n};\n";
  PolynomialProbe(out, n, m.linear.size());
  out << "\n#undef " << par << "\n";
}

}  // namespace fmu::c_src
