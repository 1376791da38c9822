// Writers of the generated C sources of the response-surface FMU: the shared pieces (number format,
// banner, include lines, joiners, matrix initialiser, variable identifiers) and one entry operation
// per generated file. Every entry operation sets the stream's number format and writes one file.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "study/rsm/fmu_model_reader.h"
#include "study/rsm/fmu_records.h"

namespace fmu::c_src {

/// The two identifier maps of one export (outputs, inputs): a display name keeps its number.
struct IdentifierMaps {
  std::map<std::wstring, std::uint64_t> outputs;
  std::map<std::wstring, std::uint64_t> inputs;
};

/// Scientific notation, 17 digits after the point.
std::ostream& SetSourceNumberFormat(std::ostream& out);
/// The number of name in map, given the next free number on first use.
std::uint64_t VariableNumber(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name);
/// prefix + VariableNumber.
std::wstring VariableName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name,
                          const std::wstring& prefix);
std::wstring InputName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name);
std::wstring OutputName(std::map<std::wstring, std::uint64_t>& map, const std::wstring& name);
/// The legal-notice banner, built once per process (its year is that of the first use).
const std::string& BannerText();
/// "{ " line, one "    { a, b }" line per row ("," after all but the last), "}" line.
std::ostream& WriteMatrix(std::ostream& out, const DesignSpaceMatrix& matrix);
/// Text that is safe inside a C line comment or a C string: line breaks and "*/" removed,
/// control characters dropped.
std::string CommentSafe(const std::wstring& text);
/// The GUID as 36 lower-case characters (8-4-4-4-12).
std::string GuidText(const std::array<unsigned char, 16>& guid);

/// "designSpace.h".
void WriteDesignSpace(std::ostream& out, const DesignSpaceMatrix& matrix);
/// "modelDescription.h". Output k is "output_k", input j "input_j" in every generated file, so
/// two variables never share an identifier, whatever their names.
void WriteModelDescriptionHeader(std::ostream& out, const ModelInfo& model, std::uint64_t designParameters,
                                 std::uint64_t experiments);
/// identifier + ".c"; served tells, per output, whether a response header serves it.
void WriteModelSource(std::ostream& out, const ModelInfo& model, const std::vector<bool>& served);
/// "parameters.h".
void WriteParameters(std::ostream& out, std::uint64_t inputs);
/// "output_n.h" of a kriging model over the whole design space.
void WriteKrigingResponse(std::ostream& out, const std::string& name, const KrigingModel& model);
/// "output_n.h" of a kriging model over some experiments and some inputs.
void WriteFilteredKrigingResponse(std::ostream& out, const std::string& name, const KrigingModel& model,
                                  const std::vector<std::uint64_t>& experiments,
                                  const std::vector<std::uint64_t>& parameters);
/// "output_n.h" of a polynomial model over all inputs.
void WritePolynomialResponse(std::ostream& out, const std::string& name, const PolynomialModel& model);
/// "output_n.h" of a polynomial model over some inputs.
void WriteFilteredPolynomialResponse(std::ostream& out, const std::string& name, const PolynomialModel& model,
                                     const std::vector<std::uint64_t>& parameters);

}  // namespace fmu::c_src
