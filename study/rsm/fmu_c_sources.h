// Writers of the generated C sources of the response-surface FMU: the shared pieces (number format,
// banner, include lines, joiners, matrix initialiser, variable identifiers) and one writer per
// generated file, started through one entry operation per file that sets the stream's number
// format and writes the file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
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
/// Writes BannerText.
std::ostream& WriteBannerText(std::ostream& out);
/// "{ " line, one "    { a, b }" line per row ("," after all but the last), "}" line.
std::ostream& WriteMatrix(std::ostream& out, const DesignSpaceMatrix& matrix);
/// The matrix's row count, column count (that of its first row) and element.
std::size_t MatrixRows(const DesignSpaceMatrix& matrix);
std::size_t MatrixColumns(const DesignSpaceMatrix& matrix);
double MatrixElement(const DesignSpaceMatrix& matrix, std::size_t row, std::size_t column);
/// Text that is safe inside a C line comment or a C string: line breaks and "*/" removed,
/// control characters dropped.
std::string CommentSafe(const std::wstring& text);
/// The GUID as 36 lower-case characters (8-4-4-4-12).
std::string GuidText(const std::array<unsigned char, 16>& guid);

/// Which characters enclose the file name of an include line.
enum class IncludeForm { Quoted, Angle };

/// Steps shared by every writer: each takes the stream, writes and returns it.
std::ostream& WriteBanner(std::ostream& out);
std::ostream& WritePragmaOnce(std::ostream& out);
std::ostream& IncludeLine(std::ostream& out, const std::wstring& file,
                          IncludeForm form = IncludeForm::Quoted);
/// "{ a<separator>b }"; an empty list is refused.
std::ostream& JoinValues(std::ostream& out, const std::vector<double>& values, const char* separator);
/// "{ i, j }"; an empty list is refused.
std::ostream& JoinIndexes(std::ostream& out, const std::vector<std::uint64_t>& indexes);
/// "{ ", the rows by JoinValues with ", " separated by "," and a line break, " }"; an empty
/// table is refused.
std::ostream& JoinRows(std::ostream& out, const std::vector<std::vector<double>>& rows);

/// One generated file. Made by its creation function, written once, deleted by its caller; it
/// references its inputs, which must outlive it.
class SourceWriter {
 public:
  virtual ~SourceWriter() = default;
  virtual std::ostream& Write(std::ostream& out) = 0;
};

/// "parameters.h".
class ParameterWriter : public SourceWriter {
 public:
  explicit ParameterWriter(std::uint64_t inputs) : inputs_(inputs) {}
  std::ostream& Write(std::ostream& out) override;

 private:
  std::uint64_t inputs_;
};

/// "modelDescription.h". Output k is "output_k", input j "input_j" in every generated file, so
/// two variables never share an identifier, whatever their names.
class ModelDescriptionWriter : public SourceWriter {
 public:
  ModelDescriptionWriter(const ModelInfo& model, std::uint64_t designParameters, std::uint64_t experiments)
      : model_(model), designParameters_(designParameters), experiments_(experiments) {}
  std::ostream& Write(std::ostream& out) override;

 private:
  const ModelInfo& model_;
  std::uint64_t designParameters_;
  std::uint64_t experiments_;
};

/// identifier + ".c"; served tells, per output, whether a response header serves it.
class ModelSourceWriter : public SourceWriter {
 public:
  ModelSourceWriter(const ModelInfo& model, const std::vector<bool>& served)
      : model_(model), served_(served) {}
  std::ostream& Write(std::ostream& out) override;

 private:
  const ModelInfo& model_;
  const std::vector<bool>& served_;
};

/// "designSpace.h".
class DesignSpaceWriter : public SourceWriter {
 public:
  explicit DesignSpaceWriter(const DesignSpaceMatrix& matrix) : matrix_(matrix) {}
  std::ostream& Write(std::ostream& out) override;

 private:
  const DesignSpaceMatrix& matrix_;
};

/// "output_n.h" of a kriging model over the whole design space. The steps of Write are its
/// slots; the filtered writer changes only the three names.
class KrigingResponseSourceWriter : public SourceWriter {
 public:
  KrigingResponseSourceWriter(const std::string& name, const KrigingModel& model)
      : name_(name), model_(model) {}
  std::ostream& Write(std::ostream& out) override;
  virtual std::ostream& WriteConstantDefine(std::ostream& out);
  virtual std::ostream& WriteCoefficientArray(std::ostream& out);
  virtual std::ostream& WriteThetaArray(std::ostream& out);
  virtual std::ostream& WritePowerArray(std::ostream& out);
  virtual std::ostream& WriteParams(std::ostream& out);
  virtual std::ostream& WriteProbe(std::ostream& out);
  virtual std::ostream& DesignSpaceName(std::ostream& out);
  virtual std::ostream& ExperimentCountName(std::ostream& out);
  virtual std::ostream& ParameterCountName(std::ostream& out);

 protected:
  const std::string name_;
  const KrigingModel& model_;
};

/// "output_n.h" of a kriging model over some experiments and some inputs.
class FilteredKrigingResponseSourceWriter : public KrigingResponseSourceWriter {
 public:
  FilteredKrigingResponseSourceWriter(const std::string& name, const KrigingModel& model,
                                      const std::vector<std::uint64_t>& experiments,
                                      const std::vector<std::uint64_t>& parameters)
      : KrigingResponseSourceWriter(name, model), experiments_(experiments), parameters_(parameters) {}
  std::ostream& Write(std::ostream& out) override;
  std::ostream& DesignSpaceName(std::ostream& out) override;
  std::ostream& ExperimentCountName(std::ostream& out) override;
  std::ostream& ParameterCountName(std::ostream& out) override;

 private:
  const std::vector<std::uint64_t>& experiments_;
  const std::vector<std::uint64_t>& parameters_;
};

/// "output_n.h" of a polynomial model over all inputs.
class PolynomialResponseSurfaceWriter : public SourceWriter {
 public:
  PolynomialResponseSurfaceWriter(const std::string& name, const PolynomialModel& model)
      : name_(name), model_(model) {}
  std::ostream& Write(std::ostream& out) override;
  virtual std::ostream& ParameterCountName(std::ostream& out);

 protected:
  /// The constant, the linear terms, the quadratic rows and the coefficient record.
  std::ostream& WriteTables(std::ostream& out);
  std::ostream& WriteProbe(std::ostream& out);

  const std::string name_;
  const PolynomialModel& model_;
};

/// "output_n.h" of a polynomial model over some inputs.
class FilteredPolynomialResponseSurfaceWriter : public PolynomialResponseSurfaceWriter {
 public:
  FilteredPolynomialResponseSurfaceWriter(const std::string& name, const PolynomialModel& model,
                                          const std::vector<std::uint64_t>& parameters)
      : PolynomialResponseSurfaceWriter(name, model), parameters_(parameters) {}
  std::ostream& Write(std::ostream& out) override;
  std::ostream& ParameterCountName(std::ostream& out) override;

 private:
  const std::vector<std::uint64_t>& parameters_;
};

/// The creation functions, one per writer.
std::unique_ptr<SourceWriter> CreateParameterWriter(std::uint64_t inputs);
std::unique_ptr<SourceWriter> CreateModelDescriptionWriter(const ModelInfo& model,
                                                           std::uint64_t designParameters,
                                                           std::uint64_t experiments);
std::unique_ptr<SourceWriter> CreateModelSourceWriter(const ModelInfo& model,
                                                      const std::vector<bool>& served);
std::unique_ptr<SourceWriter> CreateDesignSpaceWriter(const DesignSpaceMatrix& matrix);
std::unique_ptr<SourceWriter> CreateKrigingResponseSourceWriter(const std::string& name,
                                                                const KrigingModel& model);
std::unique_ptr<SourceWriter> CreateFilteredKrigingResponseSourceWriter(
    const std::string& name, const KrigingModel& model, const std::vector<std::uint64_t>& experiments,
    const std::vector<std::uint64_t>& parameters);
std::unique_ptr<SourceWriter> CreatePolynomialResponseSurfaceWriter(const std::string& name,
                                                                    const PolynomialModel& model);
std::unique_ptr<SourceWriter> CreateFilteredPolynomialResponseSurfaceWriter(
    const std::string& name, const PolynomialModel& model, const std::vector<std::uint64_t>& parameters);

/// The entry operations of the export, one per writer.
/// "designSpace.h".
void WriteDesignSpace(std::ostream& out, const DesignSpaceMatrix& matrix);
/// "modelDescription.h".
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
