// Reader of the fitted models of a model text for the FMU export.
#include "study/rsm/fmu_model_reader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "numerics/text_reader.h"

namespace fmu {
namespace {

// Parses the polynomial and then the kriging section of a model text into the caller's maps. Both
// sections have the same shape: a heading, a count, that many names, then one block per model
// whose name must be among those listed. All methods share the reader's current line and only move
// forward, so each relies on where the one before it stopped. Any mismatch is thrown as an
// exception, which ReadResponseModelText turns into false.
class ModelReader {
 public:
  ModelReader(ZORReader& r, PolynomialMap& p, KrigingMap& k) : r_(r), polys_(p), krigs_(k) {}

  void ReadPolynomialModels() {
    Expect("Polynomial Models:");
    Next();
    Next();
    const int n = r_.readInt();
    const auto names = ReadModelNames(n);
    Next();
    // The block is read and stored before its name is checked, so a model with an unlisted name is
    // already in the map when this throws. Blocks may come in another order than the names.
    for (int i = 0; i < n; ++i) CheckName(names, ReadPolynomialModel());
  }

  void ReadKrigingModels() {
    Expect("Kriging Models:");
    Next();
    Next();
    const int n = r_.readInt();
    const auto names = ReadModelNames(n);
    for (int i = 0; i < n; ++i) CheckName(names, ReadKrigingModel());
  }

 private:
  void Next() {
    if (!r_.nextLine()) throw std::runtime_error("Unexpected end of file");
  }
  // Moves to the next line before comparing; a Next call ahead of it therefore skips a line.
  void Expect(const std::string& text) {
    Next();
    if (r_.readString() != text) throw std::runtime_error("Syntax error");
  }
  std::vector<std::string> ReadModelNames(int n) {
    if (n < 0) throw std::runtime_error("Syntax error");
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      Next();
      names.push_back(r_.readString());
    }
    return names;
  }
  static void CheckName(const std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) throw std::runtime_error("Syntax error");
  }
  // The numbers become C literals of the exported sources: "inf" or "nan" would not compile.
  static double Finite(double v) {
    if (!std::isfinite(v)) throw std::runtime_error("Syntax error");
    return v;
  }
  static double Value(const std::string& text) {
    std::size_t used = 0;
    // std::stod passes over the blanks that pad a column and throws when no number follows or it
    // is out of range. It does accept "inf" and "nan", which Finite then rejects.
    return Finite(std::stod(text, &used));
  }
  std::string Field() {
    if (r_.isEmptyLine()) return std::string();
    return r_.readString(0, std::string(), nullptr);
  }
  // One row of a right-aligned table: the name and the value in its last 30 characters.
  bool ReadTableRow(double& value) {
    Next();
    const std::string field = Field();
    // A line of at most 30 characters, an empty one included, ends the table and is used up by
    // that. In a line of 40 characters the value starts at position 10.
    if (field.size() <= 30) return false;
    value = Value(field.substr(field.size() - 30));
    return true;
  }
  std::vector<double> ReadTable() {
    std::vector<double> values;
    double v;
    while (ReadTableRow(v)) values.push_back(v);
    return values;
  }
  // Line k gives row k of n reals, n the number of lines: column i is the 30 characters that
  // start 30 * (n - i) characters before the line's end.
  static std::vector<std::vector<double>> ParseQuadraticRows(const std::vector<std::string>& lines) {
    const std::size_t n = lines.size();
    std::vector<std::vector<double>> rows;
    for (const auto& line : lines) {
      // Without this test the unsigned subtraction below would wrap for a short line. For two
      // lines of 70 characters the columns start at 10 and 40.
      if (line.size() < 30 * n) throw std::out_of_range("quadratic line too short");
      std::vector<double> row;
      for (std::size_t i = 0; i < n; ++i) row.push_back(Value(line.substr(line.size() - 30 * (n - i), 30)));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::string ResponseName() {
    Next();
    // Drops a fixed nine-character label; a shorter text makes substr throw, which counts as a
    // failed read.
    return r_.readString().substr(9);
  }

  std::string ReadPolynomialModel() {
    const std::string name = ResponseName();
    // The map belongs to the caller, so a name left there by an earlier file is refused as well.
    if (polys_.count(name)) throw std::runtime_error("Non unique name");
    PolynomialModel m;
    Next();
    Expect("Constant term");
    Next();
    m.constant = Finite(r_.readDouble());
    Next();
    Expect("Linear terms");
    Next();
    m.linear = ReadTable();
    Expect("Quadratic terms");
    Next();
    std::vector<std::string> lines;
    // The lines are gathered up to the first empty one before parsing, because their number is
    // also the number of columns.
    for (;;) {
      Next();
      const std::string field = Field();
      if (field.empty()) break;
      lines.push_back(field);
    }
    m.quadratic = ParseQuadraticRows(lines);
    // Stored only once every part has parsed, so a broken block leaves no half-filled model.
    polys_[name] = std::move(m);
    Next();
    return name;
  }

  std::string ReadKrigingModel() {
    const std::string name = ResponseName();
    if (krigs_.count(name)) throw std::runtime_error("Non unique name");
    KrigingModel m;
    Next();
    Expect("C_0");
    Next();
    m.c0 = Finite(r_.readDouble());
    Next();
    // The heading must match to the last blank, leading ones included.
    Expect("                    Experiment                  C(Experiment)");
    m.c = ReadTable();
    Expect("                   Design par.                          Theta");
    m.theta = ReadTable();
    Next();
    Expect("                   Design par.                          P");
    m.p = ReadTable();
    krigs_[name] = std::move(m);
    Next();
    return name;
  }

  ZORReader& r_;
  PolynomialMap& polys_;
  KrigingMap& krigs_;
};

}  // namespace

bool ReadResponseModelText(const std::wstring& path, PolynomialMap& polynomials, KrigingMap& krigings) {
  ZORReader reader(path, false, ';');
  // Closes the reader on every way out. An exception leaving a destructor would end the program,
  // so one from close is swallowed.
  struct Closer {
    ZORReader& r;
    ~Closer() {
      try {
        r.close();
      } catch (...) {
      }
    }
  } closer{reader};
  try {
    ModelReader m(reader, polynomials, krigings);
    m.ReadPolynomialModels();
    m.ReadKrigingModels();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace fmu
