/*
 * Builds design and response parameters from one text file. load walks the polynomial and kriging
 * sections with a single reader; the design values, bounds, errors, optimum and discrete values
 * are each found by a fresh reader that seeks the section's header. The first model read fixes the
 * set of design parameters, and the later tables attach to parameters by name, so the models have
 * to be read first. Read errors are thrown from any depth as ZORException and end in load, which
 * turns them into a posted warning, a kept message and false.
 */
#include "viewer/core/compact_model.h"

#include <locale.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/base/c_locale.h"
#include "viewer/core/functions.h"
#include "viewer/core/zor_reader.h"

namespace plenaro {
namespace {

constexpr const char* kPolynomialHeader = "Polynomial Models:";
constexpr const char* kKrigingHeader = "Kriging Models:";
constexpr const char* kResponsePrefix = "Response ";
// Has to equal the length of kResponsePrefix (eight letters and a blank), since response names are
// cut from the line at this position. A line that passed startsWith is at least this long, so the
// substr calls cannot throw.
constexpr size_t kResponsePrefixLength = 9;
// 19 blanks and "Design par.": the head of the Theta and P tables.
const std::string kDesignHeader = std::string(19, ' ') + "Design par.";

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut to 255 characters by the buffer, so a very long file name can push the end of a
// message out.
void fail(const char* format, ...) {
  ZORException e(2);
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  e.message = buffer;
  throw e;
}

// A line that must be there: the end of the file here is a read error naming the last line.
void requireLine(ZORReader& reader, const char* expected) {
  if (!reader.nextLine()) {
    fail("file %s, line %d: the file ends where %s was expected", reader.fileName().c_str(),
         reader.lineNumber(), expected);
  }
}

// Model files write '.' as the decimal point whatever the locale the program runs in: numbers are
// scanned in the "C" locale, switched for the calling thread only while scanning.
bool scanNumber(const std::string& text, double& value) {
  platform::CLocaleScope c_locale;
  return std::sscanf(text.c_str(), "%lf", &value) == 1;
}

// The number in line[begin, end); a column without a number is a read error at its first character.
double columnValue(const ZORReader& reader, size_t begin, size_t end = std::string::npos) {
  const std::string& line = reader.line();
  double value = 0.0;
  if (begin < line.size()) {
    // A blank column trims to an empty string, for which sscanf answers EOF and not 1, so it ends
    // in the error below just like a column past the end of the line.
    const std::string part = internal::trimmedPart(line, begin, end);
    if (scanNumber(part, value)) return value;
  }
  // The reader's own error, with the subject of a column value.
  ZORReadDoubleException e(reader.fileName(), true, 0, reader.lineNumber(), static_cast<int>(begin) + 1);
  e.setReadError("A real number ", reader.fileName(), reader.lineNumber(), static_cast<int>(begin) + 1);
  throw e;
}

// Bounds, errors and optimum values are stored at single precision.
double toSingle(double v) {
  // Converting a finite double beyond the float range is undefined, so it becomes an infinity of
  // the same sign first: -1e39 gives minus infinity. Values in range are rounded, and 0.1 comes
  // back as about 0.100000001.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return std::copysign(HUGE_VAL, v);
  return static_cast<double>(static_cast<float>(v));
}

std::string trimmed(const std::string& text) { return internal::trimmedPart(text, 0); }

// The current line's text up to the first ';' (or its end): how the model file names its lines.
std::string firstField(const ZORReader& reader) {
  std::string line = reader.line();
  // Without a ';' find answers npos, and min turns that into the full length, so the line stays
  // whole.
  line.resize(std::min(line.find(';'), line.size()));
  return line;
}

// The optional section naming the discrete design parameters and the values of their positions.
constexpr const char* kDiscreteHeader = "Discrete Values";

// Whether the current line's first field begins with prefix.
bool startsWith(const ZORReader& reader, std::string_view prefix) {
  // The view points into a temporary string, which lives until the end of this full expression;
  // storing the view in a variable would leave it dangling. A field shorter than the prefix simply
  // compares unequal.
  return std::string_view(firstField(reader)).substr(0, prefix.size()) == prefix;
}

// Finds the first line of the file whose first field begins with header.
bool seekHeader(ZORReader& reader, const char* header) {
  // On success the reader still stands on the header line, so the caller's next nextLine gives the
  // first line below it.
  while (reader.nextLine()) {
    if (startsWith(reader, header)) return true;
  }
  return false;
}

template <typename P>
P* findByName(const std::vector<P*>& list, const QString& name) {
  for (P* p : list) {
    if (p->name() == name) return p;
  }
  return nullptr;
}

}  // namespace

namespace internal {

// Names may hold blanks, so only five in a row end one. For "  Mach no     0.8" the search starts
// at position 2 and answers 9, past the single blank inside the name. Starting at the first
// non-blank keeps a deep indent from being taken for the gap.
size_t nameGap(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return line.size();
  const size_t gap = line.find("     ", first);
  return gap == std::string::npos ? line.size() : gap;
}

std::string trimmedPart(const std::string& line, size_t begin, size_t end) {
  if (begin >= line.size()) return {};
  end = std::min(end, line.size());
  if (end <= begin) return {};
  const size_t first = line.find_first_not_of(' ', begin);
  // The search for a non-blank runs to the end of the line, so a hit at or after end means that
  // the part itself is blank. With "ab  cd  ", begin 2 and end 7, first is 4 and last is 5, which
  // gives "cd".
  if (first == std::string::npos || first >= end) return {};
  const size_t last = line.find_last_not_of(' ', end - 1);
  return line.substr(first, last - first + 1);
}

}  // namespace internal

CompactModel::~CompactModel() { clear(); }

void CompactModel::clear() {
  for (DesignParameter* p : designParameters_) delete p;
  for (ResponseParameter* p : responseParameters_) delete p;
  for (GeometricNode* n : geometricNodes) delete n;
  designParameters_.clear();
  responseParameters_.clear();
  geometricNodes.clear();
  // Cleared together with designNames, because an id is also the index of its name there.
  designIds.clear();
  designNames.clear();
  experiments_.reset();
  // Makes the next kriging model read the design values again. The reset above drops only this
  // object's share of the table; a kriging function holds its own.
  experimentRows_ = -1;
}

void CompactModel::announce() {
  // Design parameters go out before the responses that are computed from them.
  for (DesignParameter* p : designParameters_) emit addDesignParameter(p);
  for (ResponseParameter* p : responseParameters_) {
    if (p->name() != QStringLiteral("Cost Function")) emit addResponseParameter(p);
  }
  for (GeometricNode* n : geometricNodes) emit addGeometricNode(n);
}

int CompactModel::registerDesignName(const std::string& name) {
  // Asked before getId, because getId also registers a name it does not know. Only a new name is
  // appended, which keeps designNames[id] the name of that id.
  const bool known = designIds.contains(name);
  const int id = designIds.getId(name);
  if (!known) designNames.push_back(name);
  return id;
}

void CompactModel::createDesignParameters() {
  // Only the first call with names to hand creates anything, so the set and its order stay as the
  // first model registered them. Response functions keep pointers to these objects and rely on
  // that order.
  if (!designParameters_.empty()) return;
  for (const std::string& name : designNames) {
    designParameters_.push_back(new DesignParameter(QString::fromStdString(name), 0.0, 1.0, 0.0));
  }
}

// Nothing is cleared at the start, so parameters already in the model stay and new responses are
// appended to them.
bool CompactModel::load(const std::wstring& fileName) {
  lastError_.clear();
  try {
    ViewerReader reader(fileName);
    std::string pending;
    for (int pass = 0; pass < 2; ++pass) {
      if (!reader.nextLine()) break;
      bool haveCount = true;
      // A polynomial section can end by consuming the line "Kriging Models:", which is then handed
      // over in pending. In that case the nextLine above has already fetched the count; otherwise
      // that line was the header and the count is on the next one.
      if (pending.empty()) {
        pending = firstField(reader);
        haveCount = reader.nextLine();
      }
      const bool polynomial = pending == kPolynomialHeader;
      const bool kriging = pending == kKrigingHeader;
      // An unknown header stays in pending, so the second pass ends here too and no models are
      // read.
      if (!polynomial && !kriging) continue;
      if (!haveCount) {
        fail("file %s, line %d: the file ends where the number of models was expected",
             reader.fileName().c_str(), reader.lineNumber());
      }
      pending.clear();
      const int count = reader.readInt();
      // The list of names is only stepped over, since each block repeats its name in a "Response "
      // line. A count larger than the file stops at its end with a read error.
      for (int i = 0; i < count; ++i) requireLine(reader, "a model name");
      if (count <= 0) continue;
      if (polynomial) {
        std::string name;
        // Without a "Response " line the name stays empty, and readPolynomialModels then returns
        // without reading a block.
        while (reader.nextLine()) {
          if (startsWith(reader, kResponsePrefix)) {
            name = reader.line().substr(kResponsePrefixLength);
            break;
          }
        }
        readPolynomialModels(reader, name, pending);
      } else {
        readKrigingModels(reader, fileName, count);
      }
    }
    reader.close();
    // These four run after the models because they look parameters up by name. Missing bounds or
    // response errors fail the load, while optimum and discrete values are optional.
    readBounds(fileName);
    readResponseErrors(fileName);
    readOptimumValues(fileName);
    readDiscreteValues(fileName);
    return true;
  } catch (const ZORException& e) {
    return refuse(e);
  } catch (const std::bad_alloc&) {
    return refuseForMemory(fileName);
  } catch (const std::length_error&) {
    // A container asked for more than its maximum size throws length_error where a failed
    // allocation throws bad_alloc; both are reported as lack of memory.
    return refuseForMemory(fileName);
  } catch (const std::range_error&) {
    // A name the reader cannot convert to UTF-8 names no file it could open: the open error,
    // instead of an exception that no caller of load expects.
    return refuse(ZORReadOpenException(QString::fromStdWString(fileName).toStdString()));
  }
}

bool CompactModel::refuseForMemory(const std::wstring& fileName) {
  // What the failed allocation held is free again; the message needs only a little.
  ZORException e(2);
  e.message =
      "file " + QString::fromStdWString(fileName).toStdString() + ": there is not enough memory to read it";
  return refuse(e);
}

bool CompactModel::refuse(const ZORException& e) {
  postWarning("%s, errorcode %ld \n", e.message.c_str(), static_cast<long>(e.code));
  lastError_ = e.message;
  return false;
}

void CompactModel::readPolynomialModels(ZORReader& reader, std::string name, std::string& pendingHeader) {
  while (!name.empty()) {
    double c0 = 0.0;
    std::vector<double> linear;
    readLinearTerms(reader, c0, linear);
    // Has to follow the linear terms, whose rows register the names, and precede the function,
    // which keeps the parameter pointers. From the second model on it does nothing.
    createDesignParameters();
    std::vector<std::vector<double>> quadratic;
    const std::string next = readQuadraticTerms(reader, quadratic, pendingHeader);
    auto* function = new MyLinearFunction(designParameters_, c0, linear, quadratic);
    // Trimmed as kriging names and the bounds and error sections are, so a name that begins with
    // a blank still finds its range and error.
    responseParameters_.push_back(
        new ResponseParameter(QString::fromStdString(trimmed(name)), function, 0.0, 1.0, 0.0));
    name = next;
  }
}

void CompactModel::readLinearTerms(ZORReader& reader, double& c0, std::vector<double>& linear) {
  // The title and header lines only have to exist; their text is not compared. The quoted words
  // serve the error message if the file ends here.
  requireLine(reader, "\"Constant term\"");
  requireLine(reader, "the constant term");
  c0 = reader.readDouble();
  requireLine(reader, "\"Linear terms\"");
  requireLine(reader, "the header of the linear terms");
  linear.clear();
  for (;;) {
    requireLine(reader, "\"Quadratic terms\"");
    if (startsWith(reader, "Quadratic terms")) break;
    const std::string& line = reader.line();
    const size_t gap = internal::nameGap(line);
    const std::string termName = internal::trimmedPart(line, 0, gap);
    if (termName.empty()) {
      fail("file %s, line %d: a linear term has no design parameter", reader.fileName().c_str(),
           reader.lineNumber());
    }
    const double value = columnValue(reader, gap);
    // The design parameters come from the first model; a later model must not add one,
    // or its term would be dropped and its surface silently wrong.
    if (!designParameters_.empty() && !designIds.contains(termName)) {
      fail("file %s, line %d: a linear term uses a design parameter that the first model does not have",
           reader.fileName().c_str(), reader.lineNumber());
    }
    registerDesignName(termName);
    // Stored by row position: MyLinearFunction pairs entry k with design parameter k and so relies
    // on rows in registration order.
    linear.push_back(value);
  }
}

std::string CompactModel::readQuadraticTerms(ZORReader& reader, std::vector<std::vector<double>>& quadratic,
                                             std::string& pendingHeader) {
  requireLine(reader, "the header of the quadratic terms");
  const size_t n = designNames.size();
  // A design parameter without a row keeps an empty one, from which MyLinearFunction makes no
  // terms.
  quadratic.assign(n, std::vector<double>());
  // The end of the file is a regular end of the last block, so this loop uses nextLine and not
  // requireLine.
  while (reader.nextLine()) {
    if (startsWith(reader, kResponsePrefix)) return reader.line().substr(kResponsePrefixLength);
    if (startsWith(reader, kKrigingHeader)) {
      pendingHeader = kKrigingHeader;
      return std::string();
    }
    const std::string& line = reader.line();
    const size_t gap = internal::nameGap(line);
    const std::string termName = internal::trimmedPart(line, 0, gap);
    // Checked before getId is used below, which would otherwise give the unknown name a new id
    // beyond the end of quadratic.
    if (!designIds.contains(termName)) {
      fail("file %s, line %d: a quadratic term uses an unknown design parameter", reader.fileName().c_str(),
           reader.lineNumber());
    }
    std::vector<double> row;  // grows with what the line holds
    // Columns are 30 characters wide from the gap on: with a gap of 12 and n = 3 they are [12,
    // 42), [42, 72) and [72, 102). All n must hold a number, although MyLinearFunction uses only
    // those up to the row's own parameter.
    for (size_t k = 0; k < n; ++k) row.push_back(columnValue(reader, gap + 30 * k, gap + 30 * k + 30));
    // Stored by id, so the quadratic rows may come in any order, and a repeated row replaces the
    // earlier one.
    quadratic[designIds.getId(termName)] = std::move(row);
  }
  return std::string();
}

// Each block is followed until the next "Response " line, which has then been consumed; its name
// and haveBlock carry it into the next turn. haveBlock is separate from the name because a block
// may exist with an empty name. Blocks beyond count are not turned into responses.
void CompactModel::readKrigingModels(ZORReader& reader, const std::wstring& fileName, int count) {
  std::string name;
  bool haveBlock = false;
  while (reader.nextLine()) {
    if (startsWith(reader, kResponsePrefix)) {
      name = reader.line().substr(kResponsePrefixLength);
      haveBlock = true;
      break;
    }
  }
  for (int block = 0; block < count; ++block) {
    if (!haveBlock) {
      fail("file %s, line %d: the kriging section announces %d models but holds %d",
           reader.fileName().c_str(), reader.lineNumber(), count, block);
    }
    name = trimmed(name);
    requireLine(reader, "\"C_0\"");
    requireLine(reader, "the value of C_0");
    const double c0 = reader.readDouble();
    requireLine(reader, "the header of the experiment coefficients");
    std::vector<double> c;
    for (;;) {
      requireLine(reader, "the Theta table");
      // The head is 30 characters long and is compared from the start of the line. Every line
      // before it must be a coefficient row with its number from position 30 on.
      if (reader.line().compare(0, kDesignHeader.size(), kDesignHeader) == 0) break;
      c.push_back(columnValue(reader, 30));
    }
    // Kept for the error about the coefficient count, because by then the reader has moved on past
    // the tables.
    const int thetaLine = reader.lineNumber();

    std::vector<double> theta, p;
    bool inP = false;
    std::string next;
    haveBlock = false;
    while (reader.nextLine()) {
      if (startsWith(reader, kResponsePrefix)) {
        next = reader.line().substr(kResponsePrefixLength);
        haveBlock = true;
        break;
      }
      // The design values follow the last model; without this stop their lines would be taken for
      // Theta or P rows. haveBlock stays false, so a further announced model fails at the top of
      // the loop.
      if (startsWith(reader, "Design values")) break;
      const std::string& line = reader.line();
      const size_t gap = internal::nameGap(line);
      // The loop above consumed the head of the Theta table, so the first head met here opens the
      // P table.
      if (line.compare(0, gap, kDesignHeader) == 0) {
        inP = true;
        continue;
      }
      const std::string termName = internal::trimmedPart(line, 0, gap);
      if (termName.empty()) {
        fail("file %s, line %d: a kriging row has no design parameter", reader.fileName().c_str(),
             reader.lineNumber());
      }
      const double value = columnValue(reader, gap);
      registerDesignName(termName);
      (inP ? p : theta).push_back(value);
    }

    createDesignParameters();
    const size_t n = designParameters_.size();
    // Comparing designNames as well catches a name that is new in this model: after a polynomial
    // section with two design parameters, a third name in a Theta row makes three names for n = 2.
    if (theta.size() != n || p.size() != n || designNames.size() != n) {
      fail(
          "file %s, line %d: the kriging model %s holds %zu Theta and %zu P values for %zu design "
          "parameters",
          reader.fileName().c_str(), reader.lineNumber(), name.c_str(), theta.size(), p.size(),
          designNames.size());
    }
    // The first kriging model reads the table, and its number of coefficients sets the number of
    // rows. Later models share that table and must bring the same count, one coefficient per row.
    if (experimentRows_ < 0) readDesignValues(fileName, static_cast<int>(c.size()));
    if (static_cast<int>(c.size()) != experimentRows_) {
      fail("file %s, line %d: the kriging model %s has %zu experiment coefficients for %d design value rows",
           reader.fileName().c_str(), thetaLine, name.c_str(), c.size(), experimentRows_);
    }
    auto* function =
        new MyKrigingFunction(designParameters_, static_cast<int>(c.size()), c0, c, theta, p, experiments_);
    responseParameters_.push_back(
        new ResponseParameter(QString::fromStdString(name), function, 0.0, 1.0, 0.0));
    name = next;
  }
}

void CompactModel::readDesignValues(const std::wstring& fileName, int rows) {
  // A second reader is needed because the caller's reader is still in the middle of the models and
  // has to go on from there.
  ViewerReader reader(fileName);
  if (!seekHeader(reader, "Design values")) {
    fail("file %s does not seem to contain any information on the bounds of the design parameters",
         reader.fileName().c_str());
  }
  const size_t n = designNames.size();
  if (!reader.nextLine() && rows > 0) {
    fail("file %s, line %d: the file ends where the names of the design values were expected",
         reader.fileName().c_str(), reader.lineNumber());
  }
  // The table grows by what each row holds: the counts of the file can announce far more
  // numbers than its bytes carry, and memory must follow the bytes.
  auto table = std::make_shared<std::vector<double>>();
  for (int i = 0; i < rows; ++i) {
    if (!reader.nextLine()) {
      fail("file %s, line %d: the design values end after %d of %d rows", reader.fileName().c_str(),
           reader.lineNumber(), i, rows);
    }
    // Columns are 20 characters wide and rows are appended one after another, so value j of row i
    // lands at index i * n + j. With n = 3, row 2 and column 1 this is index 7, read from
    // characters 20 to 39.
    for (size_t j = 0; j < n; ++j) table->push_back(columnValue(reader, 20 * j, 20 * j + 20));
  }
  // Both members are set only once every row was read, so a failure leaves experimentRows_ at -1
  // and no partial table behind.
  experiments_ = std::move(table);
  experimentRows_ = rows;
}

void CompactModel::readBounds(const std::wstring& fileName) {
  ViewerReader reader(fileName);
  if (!seekHeader(reader, "Bounds")) {
    fail(
        "file %s does not seem to contain any information on the bounds of the design and response "
        "parameters",
        reader.fileName().c_str());
  }
  if (designParameters_.empty() && responseParameters_.empty()) return;
  const size_t limit = designParameters_.size() + responseParameters_.size();
  // Reads at most one row per parameter and stops earlier at the next section, whose lines would
  // not parse as bounds.
  for (size_t row = 0; row < limit && reader.nextLine(); ++row) {
    if (startsWith(reader, "Response Errors") || startsWith(reader, "Optimum Values")) break;
    const QString name = QString::fromStdString(trimmed(reader.readString()));
    const double lower = toSingle(reader.readDouble());
    const double upper = toSingle(reader.readDouble());
    // Design parameters are searched first, so a name present in both lists sets the design
    // parameter's bounds. A name found in neither is skipped without an error.
    Parameter* p = findByName(designParameters_, name);
    if (!p) p = findByName(responseParameters_, name);
    if (p) p->setBounds(lower, upper);
  }
}

void CompactModel::readResponseErrors(const std::wstring& fileName) {
  ViewerReader reader(fileName);
  if (!seekHeader(reader, "Response Errors")) {
    fail("file %s does not seem to contain any information on the errors of the response parameters",
         reader.fileName().c_str());
  }
  if (responseParameters_.empty()) return;
  for (size_t row = 0; row < responseParameters_.size() && reader.nextLine(); ++row) {
    // The optimum values are optional, so the discrete section may follow the errors directly and
    // has to end them too.
    if (startsWith(reader, "Optimum Values") || startsWith(reader, kDiscreteHeader)) break;
    const QString name = QString::fromStdString(trimmed(reader.readString()));
    const double error = toSingle(reader.readDouble());
    if (ResponseParameter* p = findByName(responseParameters_, name)) p->setError(error);
  }
}

void CompactModel::readOptimumValues(const std::wstring& fileName) {
  ViewerReader reader(fileName);
  // A file without this section is valid, and the parameters keep the optimum they were created
  // with.
  if (!seekHeader(reader, "Optimum Values")) return;
  if (designParameters_.empty()) return;
  for (size_t row = 0; row < designParameters_.size() && reader.nextLine(); ++row) {
    if (startsWith(reader, kDiscreteHeader)) break;
    const QString name = QString::fromStdString(trimmed(reader.readString()));
    const double value = toSingle(reader.readDouble());
    if (DesignParameter* p = findByName(designParameters_, name)) p->setOptimumValue(value);
  }
}

void CompactModel::readDiscreteValues(const std::wstring& fileName) {
  // Optional and last: files written before it have none, and readers before it stop short of it.
  ViewerReader reader(fileName);
  if (!seekHeader(reader, kDiscreteHeader)) return;
  for (size_t row = 0; row < designParameters_.size() && reader.nextLine(); ++row) {
    // name;value;value;... with the values as the study shows them (numbers or words).
    const std::string& line = reader.line();
    // Split by hand because the number of values differs from row to row. "Mach; 0.3;0.5;" gives
    // Mach, 0.3, 0.5 and an empty field, and 0.3 and 0.5 are what the parameter receives.
    std::vector<QString> fields;
    for (size_t begin = 0;;) {
      const size_t end = line.find(';', begin);
      fields.push_back(QString::fromUtf8(internal::trimmedPart(line, begin, end)));
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    // The loop above stores a field before it tests for the end, so front() is valid even for an
    // empty line.
    DesignParameter* p = findByName(designParameters_, fields.front());
    if (!p) continue;
    fields.erase(fields.begin());
    // A trailing separator leaves an empty field, which stands for no value.
    while (!fields.empty() && fields.back().isEmpty()) fields.pop_back();
    p->setListedValues(std::move(fields));
  }
}

}  // namespace plenaro
