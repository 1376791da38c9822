// Writers of the generated C sources of the response-surface FMU.
#include "study/rsm/fmu_c_sources.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "study/rsm/text_helpers.h"

namespace fmu::c_src {
namespace {

// Writes the C text of the FMU's sources to a stream. Each entry function at the end sets the
// number format, gets a writer from a Create function and calls its Write, which starts with the
// banner. The pieces fit together by name: the model description defines counts and value
// references, the design space holds the shared matrix, a response header defines a probe such as
// probe_output_0, and the model source includes the headers and calls the probes. Filtered writers
// prefix their macros and tables with the response name, so several can be included in one
// translation unit.
constexpr char kStars[] = "**********************************************";
// Puts each value on its own line, which keeps the long Kriging arrays from becoming one huge
// line.
const char kKrigingSeparator[] = ",\n\t";

// Refuses an empty list because empty braces are not an initialiser that every C compiler takes.
// Callers have usually written the declaration by then, so after the throw the stream holds an
// unfinished source. The values 1 and 2 with a comma separator give { 1, 2 }.
template <typename T>
std::ostream& Join(std::ostream& out, const std::vector<T>& values, const char* separator) {
  if (values.empty()) throw std::invalid_argument("an empty list cannot be written as a C initialiser");
  out << "{ ";
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? separator : "") << values[i];
  return out << " }";
}

}  // namespace

// The slash and the stars together open and close a C comment. WriteBannerText is passed without a
// call: the stream runs it as a manipulator.
std::ostream& WriteBanner(std::ostream& out) {
  return out << "/" << kStars << WriteBannerText << kStars << "/\n";
}

std::ostream& WritePragmaOnce(std::ostream& out) { return out << "#pragma once\n"; }

std::ostream& IncludeLine(std::ostream& out, const std::wstring& file, IncludeForm form) {
  const bool angle = form == IncludeForm::Angle;
  return out << "#include " << (angle ? '<' : '"') << UTF8Encode(file) << (angle ? '>' : '"') << "\n";
}

std::ostream& JoinValues(std::ostream& out, const std::vector<double>& values, const char* separator) {
  return Join(out, values, separator);
}

std::ostream& JoinIndexes(std::ostream& out, const std::vector<std::uint64_t>& indexes) {
  return Join(out, indexes, ", ");
}

// Writes a nested initialiser, one inner pair of braces per row. No rows at all, or a row without
// values, throws.
std::ostream& JoinRows(std::ostream& out, const std::vector<std::vector<double>>& rows) {
  if (rows.empty()) throw std::invalid_argument("a polynomial model without quadratic rows");
  out << "{ ";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r) out << ",\n";
    JoinValues(out, rows[r], ", ");
  }
  return out << " }";
}

// Must be applied before a writer runs, since the writers send doubles straight to the stream. The
// classic locale keeps a decimal comma or digit grouping out of the C text, where a comma would
// split one number into two.
std::ostream& SetSourceNumberFormat(std::ostream& out) {
  out.imbue(std::locale::classic());
  // Scientific form always has a point and an exponent, so even a whole number such as 2 becomes a
  // floating constant in C. Integers such as counts and indexes are not affected.
  out.setf(std::ios::scientific, std::ios::floatfield);
  // Seventeen digits after the point make 18 significant ones, enough for a double to be read back
  // unchanged.
  out.precision(17);
  return out;
}

// Numbers names in the order they are first asked for and changes the map on a new name. From an
// empty map, "a" gives 0, "b" gives 1 and "a" again gives 0. The numbers stay dense only if no
// entry is removed or added elsewhere.
std::uint64_t VariableNumber(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name) {
  auto it = map.find(name);
  if (it != map.end()) return it->second;
  // The size is taken before the insertion, so the first name gets 0.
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

// Built on the first call and then kept, so all sources written by one process carry the same
// year.
const std::string& BannerText() {
  static const std::string text = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream s;
    // tm_year counts from 1900, hence the addition.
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

std::ostream& WriteBannerText(std::ostream& out) { return out << BannerText(); }

// Each row is a braced list on its own line with a comma after all but the last. An empty matrix
// gives bare braces, whereas an empty row throws in JoinValues.
std::ostream& WriteMatrix(std::ostream& out, const DesignSpaceMatrix& matrix) {
  out << "{ \n";
  const std::size_t rows = MatrixRows(matrix);
  for (std::size_t r = 0; r < rows; ++r) {
    out << "    ";
    JoinValues(out, matrix[r], ", ");
    if (r + 1 < rows) out << ",";
    out << "\n";
  }
  return out << "}\n";
}

std::size_t MatrixRows(const DesignSpaceMatrix& matrix) { return matrix.size(); }

// Takes the width from the first row, so it describes the matrix only if all rows are equally
// long.
std::size_t MatrixColumns(const DesignSpaceMatrix& matrix) {
  return matrix.empty() ? 0 : matrix.front().size();
}

// Checks both indexes and throws std::out_of_range when one is outside.
double MatrixElement(const DesignSpaceMatrix& matrix, std::size_t row, std::size_t column) {
  return matrix.at(row).at(column);
}

// Makes a display name fit for a comment in the generated C. Control characters and the Unicode
// line and paragraph separators are dropped, so the name cannot break onto a new line.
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

// Hyphens after bytes 3, 5, 7 and 9 give the usual 8-4-4-4-12 grouping. The bytes are written in
// array order, without swapping.
std::string GuidText(const std::array<unsigned char, 16>& guid) {
  std::ostringstream s;
  s << std::hex << std::setfill('0');
  for (int i = 0; i < 16; ++i) {
    // The width holds for one output only and is set again for each byte; it pads 0x0a to 0a.
    // Without the cast the byte would be written as a character.
    s << std::setw(2) << static_cast<int>(guid[i]);
    if (i == 3 || i == 5 || i == 7 || i == 9) s << '-';
  }
  return s.str();
}

// Generates a function that copies the inputs from the model instance into a plain array, in input
// order. The macros input_0_ and so on come from the model description header.
std::ostream& ParameterWriter::Write(std::ostream& out) {
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\nvoid setParameters(ModelInstance* comp, fmiReal* x)\n{\n";
  for (std::uint64_t i = 0; i < inputs_; ++i) out << "    x[" << i << "] = comp->r[input_" << i << "_];\n";
  return out << "}\n";
}

// Fixes the layout of the real variables that the other sources rely on. With two outputs and
// three inputs, the outputs get references 0 and 2, their derivatives 1 and 3, and the inputs 4, 5
// and 6, which makes 7 reals.
std::ostream& ModelDescriptionWriter::Write(std::ostream& out) {
  const std::size_t nOut = model_.outputs.size(), nIn = model_.inputs.size();
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n// Define class name and unique id\n";
  out << "#define MODEL_IDENTIFIER " << UTF8Encode(model_.identifier) << "\n";
  out << "#define MODEL_GUID \"{" << GuidText(model_.guid) << "}\"\n";
  out << "\n// Define model size\n";
  out << "#define NUMBER_OF_REALS " << nIn + 2 * nOut << "\n#define NUMBER_OF_INTEGERS 0\n"
      << "#define NUMBER_OF_BOOLEANS 0\n#define NUMBER_OF_STRINGS 0\n#define NUMBER_OF_STATES " << nOut
      << "\n#define NUMBER_OF_EVENT_INDICATORS 0\n#define NUMBER_OF_PARAMETERS " << designParameters_
      << "\n#define NUMBER_OF_EXPERIMENTS " << experiments_ << "\n";
  out << "\n// Define all model variables and their value references\n// conventions used here:\n"
         "// - if x is a variable, then macro x_ is its variable reference\n"
         "// - the vr of a variable is its index in array  r, i, b or s\n"
         "// - if k is the vr of a real state, then k+1 is the vr of its derivative\n";
  std::vector<std::string> outIds, inIds;
  // An output and its derivative must be neighbours, because the generated code treats each output
  // as a state whose derivative has the next reference.
  for (std::size_t k = 0; k < nOut; ++k) {
    const std::string id = "output_" + std::to_string(k);
    outIds.push_back(id);
    out << "\n// " << CommentSafe(model_.outputs[k].displayName) << "\n#define " << id << "_ " << 2 * k
        << "\n#define der_" << id << "_ " << 2 * k + 1 << "\n";
  }
  // Inputs start after all output pairs, at twice the number of outputs.
  for (std::size_t j = 0; j < nIn; ++j) {
    const std::string id = "input_" + std::to_string(j);
    inIds.push_back(id);
    out << "\n// " << CommentSafe(model_.inputs[j].displayName) << "\n#define " << id << "_ " << 2 * nOut + j
        << "\n";
  }
  // Adds the trailing underscore that turns an identifier into its value reference macro, giving
  // for instance { output_0_, output_1_ }.
  auto list = [&](const std::vector<std::string>& ids) {
    std::string s = " { ";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + ids[i] + "_";
    return s + " }";
  };
  out << "\n// Define state vector as vector of value references\n#define STATES" << list(outIds) << "\n";
  return out << "\n// Define parameters vector as vector of parameters references\n#define PARAMS"
             << list(inIds) << "\n";
}

// Generates the main source, which includes the template code and all headers and so compiles as a
// single unit. The served list is indexed by output and needs an entry for every one of them.
std::ostream& ModelSourceWriter::Write(std::ostream& out) {
  WriteBanner(out);
  out << "\n// disable warnings from FMU SDK\n#pragma warning (disable:4018)\n"
         "#pragma warning (disable:4090)\n#pragma warning (disable:4101)\n";
  out << "\n";
  IncludeLine(out, L"math.h", IncludeForm::Angle);
  out << "\n";
  // The description must come before the template, whose code is built on the macros defined
  // there.
  IncludeLine(out, L"modelDescription.h");
  IncludeLine(out, L"fmuTemplate.h");
  IncludeLine(out, model_.identifier + L".h");
  out << "\n// include code that implements the FMI based on the above definitions\n";
  for (const wchar_t* f :
       {L"fmuTemplate.c", L"designSpace.h", L"parameters.h", L"probe.h", L"polynomial.h", L"kriging.h"})
    IncludeLine(out, f);
  out << "\n// include goals data\n";
  std::vector<std::string> outIds, inIds;
  for (std::size_t k = 0; k < model_.outputs.size(); ++k) outIds.push_back("output_" + std::to_string(k));
  for (std::size_t j = 0; j < model_.inputs.size(); ++j) inIds.push_back("input_" + std::to_string(j));
  // An output that is not served has no header to include; getReal below leaves out its case as
  // well, so the two tests must agree.
  for (std::size_t k = 0; k < outIds.size(); ++k)
    if (served_[k]) IncludeLine(out, L"output_" + std::to_wstring(k) + L".h");
  out << "\n// called by fmiInstantiateModel\n// Set values for all variables that define a start value\n"
         "// Settings used unless changed by fmiSetX before fmiInitialize\nvoid setStartValues(ModelInstance "
         "*comp)\n{\n";
  // Outputs and derivatives start at 0. An output's real value is computed when getReal is asked
  // for it.
  for (const auto& id : outIds)
    out << "    comp->r[" << id << "_] = 0;\n    comp->r[der_" << id << "_] = 0;\n";
  // The start value of an input is its first value, as modelDescription.xml declares it.
  for (std::size_t j = 0; j < inIds.size(); ++j)
    out << "    comp->r[" << inIds[j] << "_] = " << model_.inputs[j].firstValue << ";\n";
  out << "}\n";
  out << "\n// called by fmiInitialize() after setting eventInfo to defaults\n// Used to set the first time "
         "event, if any.\n"
         "void initialize(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
         "    //eventInfo->upcomingTimeEvent   = fmiTrue;\n    //eventInfo->nextEventTime       = 1 + "
         "comp->time;\n}\n";
  out << "\n// called by fmiGetReal, fmiGetContinuousStates and fmiGetDerivatives\n"
         "fmiReal getReal(ModelInstance* comp, fmiValueReference vr)\n{\n    switch (vr)\n    {\n";
  // Each served output becomes a case that calls its probe, and each input returns its stored
  // value. Anything else, including the derivatives and the outputs not served, reaches the
  // default and reads as 0.0.
  for (std::size_t k = 0; k < outIds.size(); ++k) {
    if (!served_[k]) continue;
    const std::string& id = outIds[k];
    // Kind 3 outputs pass their own design space to the probe call, so their header must come from
    // one of the filtered writers, which define output_0_design_space_params and the like. A
    // header from a plain writer would leave that name undefined.
    if (model_.outputs[k].kind == 3)
      out << "        case " << id << "_ : return setSubParametersAndProbe(comp, &" << id
          << "_design_space_params, probe_" << id << ");\n";
    else
      out << "        case " << id << "_ : return setParametersAndProbe(comp, probe_" << id << ");\n";
  }
  out << "\n";
  for (const auto& id : inIds) out << "        case " << id << "_ : return comp->r[" << id << "_];\n";
  out << "\n        default: return 0.0;\n    }\n}\n";
  return out
         << "\n// called by fmiEventUpdate() after setting eventInfo to defaults\n"
            "void eventUpdate(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
            "    // eventInfo->upcomingTimeEvent   = fmiTrue;\n    // eventInfo->nextEventTime       = 1 + "
            "comp->time;\n"
            "    // i(int_out_) += 1;\n    // b(bool_out_) = !b(bool_out_);\n"
            "    // if (i(int_out_)<12) copy(string_out_, month[i(int_out_)]);\n"
            "    // else eventInfo->terminateSimulation = fmiTrue;\n}\n";
}

// Rows are experiments and columns are parameters. The array's dimensions are macros from the
// model description, so the counts given to that writer must match this matrix: C rejects extra
// values and fills missing ones with zeros.
std::ostream& DesignSpaceWriter::Write(std::ostream& out) {
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n#include \"modelDescription.h\"\n";
  // The index functions let one probing routine serve both full and filtered surfaces;
  // unchangedIndex is the mapping for a full one.
  out << "\ntypedef fmiInteger(*getIndex) (fmiInteger);\n"
         "fmiInteger unchangedIndex(fmiInteger i) { return i; }\n";
  out << "\ntypedef struct\n{\n    fmiInteger number_of_experiments;\n    fmiInteger number_of_parameters;\n"
         "    getIndex get_experiment_index;\n    getIndex get_parameter_index;\n}\ndesignSpaceParams;\n";
  out << "\nconst designSpaceParams full_design_space =\n{\n    NUMBER_OF_EXPERIMENTS,\n    "
         "NUMBER_OF_PARAMETERS,\n"
         "    unchangedIndex,\n    unchangedIndex\n};\n\n";
  out << "const fmiReal design_space[NUMBER_OF_EXPERIMENTS][NUMBER_OF_PARAMETERS] = ";
  WriteMatrix(out, matrix_);
  return out << ";\n";
}

// The order matters to the C compiler: constant, arrays, the structure naming them, then the probe
// that takes the structure's address.
std::ostream& KrigingResponseSourceWriter::Write(std::ostream& out) {
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  IncludeLine(out, L"kriging.h");
  WriteConstantDefine(out);
  WriteCoefficientArray(out);
  WriteThetaArray(out);
  WritePowerArray(out);
  WriteParams(out);
  return WriteProbe(out);
}

// Written as a macro because C does not accept a const variable in the initialiser of a file-scope
// object, and WriteParams uses it in one.
std::ostream& KrigingResponseSourceWriter::WriteConstantDefine(std::ostream& out) {
  return out << "\n#define " << name_ << "_C0 " << model_.c0 << "\n";
}

// The array's length is a macro name, not the list's own size, so the list must have one value per
// experiment counted by that macro.
std::ostream& KrigingResponseSourceWriter::WriteCoefficientArray(std::ostream& out) {
  out << "\nconst fmiReal " << name_ << "_C[";
  ExperimentCountName(out) << "] = \n";
  return JoinValues(out, model_.c, kKrigingSeparator) << ";\n";
}

// One value per design parameter; the power array has the same dimension, so both lists must be
// equally long.
std::ostream& KrigingResponseSourceWriter::WriteThetaArray(std::ostream& out) {
  out << "\nconst fmiReal " << name_ << "_Theta[";
  ParameterCountName(out) << "] = \n";
  return JoinValues(out, model_.theta, kKrigingSeparator) << ";\n";
}

std::ostream& KrigingResponseSourceWriter::WritePowerArray(std::ostream& out) {
  out << "\nconst fmiReal " << name_ << "_P[";
  ParameterCountName(out) << "] = \n";
  return JoinValues(out, model_.p, kKrigingSeparator) << ";\n";
}

// Lists the members by position, so this order has to match the krigingParams structure. The comma
// after the last one is allowed in C.
std::ostream& KrigingResponseSourceWriter::WriteParams(std::ostream& out) {
  out << "\nconst krigingParams " << name_ << "_kriging_coeffs =\n{\n";
  for (const char* s : {"_C0", "_C", "_Theta", "_P"}) out << "    " << name_ << s << ",\n";
  return out << "};\n";
}

// The function name is the one that the model source puts into getReal, so the response name must
// be spelled as there, for example output_0.
std::ostream& KrigingResponseSourceWriter::WriteProbe(std::ostream& out) {
  out << "\nfmiReal probe_" << name_ << "(const fmiReal x[])\n{\n    return probeKriging(x, &";
  DesignSpaceName(out) << ", &" << name_ << "_kriging_coeffs);\n}\n";
  return out;
}

// This and the two count names below are the points where plain and filtered sources differ; the
// methods that write the arrays and the probe ask for them instead of fixing a name.
std::ostream& KrigingResponseSourceWriter::DesignSpaceName(std::ostream& out) {
  return out << "full_design_space";
}

std::ostream& KrigingResponseSourceWriter::ExperimentCountName(std::ostream& out) {
  return out << "NUMBER_OF_EXPERIMENTS";
}

std::ostream& KrigingResponseSourceWriter::ParameterCountName(std::ostream& out) {
  return out << "NUMBER_OF_PARAMETERS";
}

// Writes a surface fitted on a part of the experiments and parameters. The matrix is not copied:
// two index tables lead from the surface's own numbering to the shared design space.
std::ostream& FilteredKrigingResponseSourceWriter::Write(std::ostream& out) {
  const std::string& n = name_;
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  IncludeLine(out, L"kriging.h");
  // The counts are defined first, since every array below uses them as its dimension. They come
  // from the model's lists, so experiments_ and parameters_ must have matching lengths; a shorter
  // index list would be filled with zeros and point at row or column 0.
  out << "\n#define ";
  ExperimentCountName(out) << " " << model_.c.size() << "\n#define ";
  ParameterCountName(out) << " " << model_.p.size() << "\n";
  WriteConstantDefine(out);
  WriteCoefficientArray(out);
  WriteThetaArray(out);
  WritePowerArray(out);
  // Maps a local experiment number to a row of the full matrix. With experiments {1, 4}, local
  // number 1 gives row 4.
  out << "\nconst fmiInteger " << n << "_exp_indexes[";
  ExperimentCountName(out) << "] = ";
  JoinIndexes(out, experiments_);
  out << ";\n\nfmiInteger getExperimentIndex_" << n << "(fmiInteger i) { return " << n
      << "_exp_indexes[i]; }\n";
  out << "\nconst fmiInteger " << n << "_par_indexes[";
  ParameterCountName(out) << "] = ";
  JoinIndexes(out, parameters_);
  out << ";\n\nfmiInteger getParameterIndex_" << n << "(fmiInteger i) { return " << n
      << "_par_indexes[i]; }\n";
  WriteParams(out);
  // Comes after the two index functions and before the probe, as it names the former and the
  // latter takes its address.
  out << "\nconst designSpaceParams ";
  DesignSpaceName(out) << " =\n{\n    ";
  ExperimentCountName(out) << ",\n    ";
  ParameterCountName(out) << ",\n    getExperimentIndex_" << n << ",\n    getParameterIndex_" << n
                          << ",\n};\n";
  WriteProbe(out);
  // The macros can go now because the preprocessor has already replaced their uses above. The
  // tables and functions keep their prefixed names for the model source.
  out << "\n#undef ";
  ExperimentCountName(out) << "\n#undef ";
  return ParameterCountName(out) << "\n";
}

std::ostream& FilteredKrigingResponseSourceWriter::DesignSpaceName(std::ostream& out) {
  return out << name_ << "_design_space_params";
}

// The response name in front, as in output_0_NUMBER_OF_EXPERIMENTS, keeps this count apart from
// the global one.
std::ostream& FilteredKrigingResponseSourceWriter::ExperimentCountName(std::ostream& out) {
  return out << name_ << "_"
             << "NUMBER_OF_EXPERIMENTS";
}

std::ostream& FilteredKrigingResponseSourceWriter::ParameterCountName(std::ostream& out) {
  return out << name_ << "_"
             << "NUMBER_OF_PARAMETERS";
}

// Writes the part common to plain and filtered polynomials. The constant is a macro so that it can
// stand in the structure's initialiser.
std::ostream& PolynomialResponseSurfaceWriter::WriteTables(std::ostream& out) {
  const std::string& n = name_;
  out << "\n#define " << n << "_Constant " << model_.constant << "\n";
  out << "\nconst fmiReal " << n << "_Linear[";
  ParameterCountName(out) << "] = ";
  JoinValues(out, model_.linear, ", ") << ";\n";
  out << "\nconst fmiReal " << n << "_Quadratic[";
  // Only the first dimension follows the filtered count; the second is always the full one. In a
  // filtered surface with 2 of 5 parameters, each row lists its 2 values and C sets the other 3 to
  // zero.
  ParameterCountName(out) << "][NUMBER_OF_PARAMETERS] = \n";
  JoinRows(out, model_.quadratic) << ";\n";
  return out << "\nconst polynomialParams " << n << "_Coeffs = \n{\n    " << n << "_Constant,\n    " << n
             << "_Linear,\n    " << n << "_Quadratic\n};\n";
}

// The size is written as a number taken from the linear terms, so these must be as many as the
// parameters of the surface.
std::ostream& PolynomialResponseSurfaceWriter::WriteProbe(std::ostream& out) {
  return out << "\nfmiReal probe_" << name_ << "(const fmiReal x[])\n{\n    return probePolynomial(x, "
             << model_.linear.size() << ", &" << name_ << "_Coeffs);\n}\n\n";
}

std::ostream& PolynomialResponseSurfaceWriter::Write(std::ostream& out) {
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  IncludeLine(out, L"polynomial.h");
  WriteTables(out);
  return WriteProbe(out);
}

std::ostream& PolynomialResponseSurfaceWriter::ParameterCountName(std::ostream& out) {
  return out << "NUMBER_OF_PARAMETERS";
}

// Filters parameters only, unlike the Kriging counterpart, so there is one index table and one
// macro of its own.
std::ostream& FilteredPolynomialResponseSurfaceWriter::Write(std::ostream& out) {
  const std::string& n = name_;
  WriteBanner(out);
  WritePragmaOnce(out);
  out << "\n";
  IncludeLine(out, L"polynomial.h");
  out << "\n#define ";
  // Taken from the parameter list, so the linear terms and the quadratic rows must be equally
  // many.
  ParameterCountName(out) << " " << parameters_.size() << "\n";
  WriteTables(out);
  out << "\nconst fmiInteger " << n << "_par_indexes[";
  ParameterCountName(out) << "] = ";
  JoinIndexes(out, parameters_);
  out << ";\n\nfmiInteger getParameterIndex_" << n << "(fmiInteger i) { return " << n
      << "_par_indexes[i]; }\n";
  // Keeps all experiments with unchangedIndex, which the design space header defines; that header
  // therefore has to be included earlier, as the model source does. Only the parameter index goes
  // through the table.
  out << "\nconst designSpaceParams " << n << "_design_space_params =\n{\n    NUMBER_OF_EXPERIMENTS,\n    ";
  ParameterCountName(out) << ",\n    unchangedIndex,\n    getParameterIndex_" << n << ",\n};\n";
  WriteProbe(out);
  // Done last, after the tables and the structure that use the macro.
  out << "\n#undef ";
  return ParameterCountName(out) << "\n";
}

std::ostream& FilteredPolynomialResponseSurfaceWriter::ParameterCountName(std::ostream& out) {
  return out << name_ << "_"
             << "NUMBER_OF_PARAMETERS";
}

// The Create functions only build a writer. Whoever calls Write on one directly has to call
// SetSourceNumberFormat on the stream first.
std::unique_ptr<SourceWriter> CreateParameterWriter(std::uint64_t inputs) {
  return std::make_unique<ParameterWriter>(inputs);
}

std::unique_ptr<SourceWriter> CreateModelDescriptionWriter(const ModelInfo& model,
                                                           std::uint64_t designParameters,
                                                           std::uint64_t experiments) {
  return std::make_unique<ModelDescriptionWriter>(model, designParameters, experiments);
}

std::unique_ptr<SourceWriter> CreateModelSourceWriter(const ModelInfo& model,
                                                      const std::vector<bool>& served) {
  return std::make_unique<ModelSourceWriter>(model, served);
}

std::unique_ptr<SourceWriter> CreateDesignSpaceWriter(const DesignSpaceMatrix& matrix) {
  return std::make_unique<DesignSpaceWriter>(matrix);
}

std::unique_ptr<SourceWriter> CreateKrigingResponseSourceWriter(const std::string& name,
                                                                const KrigingModel& model) {
  return std::make_unique<KrigingResponseSourceWriter>(name, model);
}

std::unique_ptr<SourceWriter> CreateFilteredKrigingResponseSourceWriter(
    const std::string& name, const KrigingModel& model, const std::vector<std::uint64_t>& experiments,
    const std::vector<std::uint64_t>& parameters) {
  return std::make_unique<FilteredKrigingResponseSourceWriter>(name, model, experiments, parameters);
}

std::unique_ptr<SourceWriter> CreatePolynomialResponseSurfaceWriter(const std::string& name,
                                                                    const PolynomialModel& model) {
  return std::make_unique<PolynomialResponseSurfaceWriter>(name, model);
}

std::unique_ptr<SourceWriter> CreateFilteredPolynomialResponseSurfaceWriter(
    const std::string& name, const PolynomialModel& model, const std::vector<std::uint64_t>& parameters) {
  return std::make_unique<FilteredPolynomialResponseSurfaceWriter>(name, model, parameters);
}

// The entry operations: each sets the stream's number format, makes its writer, writes and
// deletes it.

void WriteDesignSpace(std::ostream& out, const DesignSpaceMatrix& matrix) {
  // The locale, format and precision stay set on the caller's stream after the call; the other
  // entry functions behave alike.
  SetSourceNumberFormat(out);
  CreateDesignSpaceWriter(matrix)->Write(out);
}

void WriteModelDescriptionHeader(std::ostream& out, const ModelInfo& model, std::uint64_t designParameters,
                                 std::uint64_t experiments) {
  SetSourceNumberFormat(out);
  // These counts become the dimensions of the design space array and of the unfiltered tables, so
  // they must agree with the matrix given to WriteDesignSpace.
  CreateModelDescriptionWriter(model, designParameters, experiments)->Write(out);
}

void WriteModelSource(std::ostream& out, const ModelInfo& model, const std::vector<bool>& served) {
  SetSourceNumberFormat(out);
  CreateModelSourceWriter(model, served)->Write(out);
}

void WriteParameters(std::ostream& out, std::uint64_t inputs) {
  SetSourceNumberFormat(out);
  CreateParameterWriter(inputs)->Write(out);
}

void WriteKrigingResponse(std::ostream& out, const std::string& name, const KrigingModel& model) {
  SetSourceNumberFormat(out);
  CreateKrigingResponseSourceWriter(name, model)->Write(out);
}

// Indexes in both lists count from 0 within the full design space, and their order must be that of
// the model's values.
void WriteFilteredKrigingResponse(std::ostream& out, const std::string& name, const KrigingModel& model,
                                  const std::vector<std::uint64_t>& experiments,
                                  const std::vector<std::uint64_t>& parameters) {
  SetSourceNumberFormat(out);
  CreateFilteredKrigingResponseSourceWriter(name, model, experiments, parameters)->Write(out);
}

void WritePolynomialResponse(std::ostream& out, const std::string& name, const PolynomialModel& model) {
  SetSourceNumberFormat(out);
  CreatePolynomialResponseSurfaceWriter(name, model)->Write(out);
}

void WriteFilteredPolynomialResponse(std::ostream& out, const std::string& name, const PolynomialModel& model,
                                     const std::vector<std::uint64_t>& parameters) {
  SetSourceNumberFormat(out);
  // The writer lives for this one statement, so the name, model and list need to last no longer
  // than the call.
  CreateFilteredPolynomialResponseSurfaceWriter(name, model, parameters)->Write(out);
}

}  // namespace fmu::c_src
