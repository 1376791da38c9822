// The model text adopter.
#include "study/rsm/model_text_adopter.h"

#include <istream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Name of the additional response that Write appends; its model and table values are copied from
// the last listed model.
const char kCostFunction[] = "Cost Function";

struct AdoptException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Turns square brackets into round ones and blanks the round ones already there: "Mass (net) [kg]"
// becomes "Mass  net  (kg)". A line without both '[' and ']' is returned unchanged, so "f(x)"
// keeps its parentheses.
std::string ConvertBrackets(const std::string& line) {
  if (line.find('[') == std::string::npos || line.find(']') == std::string::npos) return line;
  std::string out = line;
  // One pass over the characters matters: replacing '[' in a pass of its own first would let the
  // next pass blank the new parentheses.
  for (char& c : out) {
    if (c == '(' || c == ')')
      c = ' ';
    else if (c == '[')
      c = '(';
    else if (c == ']')
      c = ')';
  }
  return out;
}

// Reads a whole model text into memory, then writes it with the cost function added. Parse must
// run before Write, and both streams must outlive the object, which holds references to them.
class ModelTextAdopter {
 public:
  ModelTextAdopter(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  void Parse() {
    std::string line;
    if (!Next(line) || line != "Polynomial Models:")
      throw AdoptException("Unexpected line. Expected: Polynomial Models:");
    ReadNameList(polynomialNames_);
    ReadPolynomialModels();
    // Skips to the kriging heading. If it never comes, the input is used up and the empty line
    // that ReadNameList expects is missing, which raises the exception.
    while (Next(line) && line != "Kriging Models:") {
    }
    ReadNameList(krigingNames_);
    ReadKrigingModels();
    ReadDesignValues();
    // The three tables follow the design values in this fixed order, and each call consumes the
    // blank line that ends its paragraph. An absent table reads as empty text; for bounds and
    // errors, FindLineRest then throws in Write.
    bounds_ = ReadParagraph();
    errors_ = ReadParagraph();
    optimum_ = ReadParagraph();
  }

  void Write() {
    // The cost function joins the kriging section if there are kriging models, otherwise the
    // polynomial one, in step with the choice made by LastModelName.
    const bool kriging = !krigingNames_.empty();
    // Looked up before the first output, so a text without any names fails with nothing written.
    const std::string last = LastModelName();
    WritePolynomialSection(!kriging, last);
    WriteKrigingSection(kriging, last);
    out_ << "\n" << designValues_;
    // The cost function takes over the last model's numbers: with "Mass;0;10" in the table, the
    // added line is "Cost Function;0;10".
    out_ << "\n" << bounds_ << kCostFunction << FindLineRest(bounds_, last) << "\n";
    out_ << "\n" << errors_ << kCostFunction << FindLineRest(errors_, last) << "\n";
    out_ << "\n" << optimum_;
    // A failed stream stays failed, so one test at the end covers all the writes above.
    if (!out_) throw AdoptException("Cannot write the model text");
  }

 private:
  bool Next(std::string& line) { return static_cast<bool>(std::getline(in_, line)); }

  void ExpectEmptyLine() {
    std::string line;
    if (!Next(line) || !line.empty()) throw AdoptException("Unexpected line. Empty line expected.");
  }

  // The decimal integer at the start of the next line; 0 when the line does not start with one.
  long ReadIntLine() {
    std::string line;
    if (!Next(line)) throw AdoptException("Cannot read line. Line with int expected.");
    try {
      std::size_t used = 0;
      return std::stol(line, &used);
    } catch (const std::invalid_argument&) {
      return 0;
    } catch (const std::out_of_range&) {
      throw AdoptException("Name count out of range");
    }
  }

  void ReadNameList(std::vector<std::string>& names) {
    ExpectEmptyLine();
    const long count = ReadIntLine();
    if (count < 0) throw AdoptException("Negative name count");
    std::string line;
    // Names are stored converted because ReadModels compares them with converted header lines. The
    // loop also ends quietly at the end of the input.
    for (long i = 0; i < count && Next(line); ++i) names.push_back(ConvertBrackets(line));
  }

  void ReadDesignValues() {
    std::string line;
    while (Next(line) && line != "Design values:") {
    }
    designValues_ = "Design values:\n" + ReadParagraph();
  }

  std::string ReadParagraph() {
    std::string text, line;
    while (Next(line) && !line.empty()) text += ConvertBrackets(line) + "\n";
    return text;
  }

  // A line that opens a section or a model: never part of a model's paragraphs.
  static bool IsStructureLine(const std::string& line) {
    // The 9 is the length of "Response " with its space; a shorter line simply compares unequal.
    return line == "Polynomial Models:" || line == "Kriging Models:" || line == "Design values:" ||
           line.compare(0, 9, "Response ") == 0;
  }

  // A paragraph of a model: at least one line, and none that belongs to the structure (a model
  // cut short would otherwise take the next model or section into itself).
  std::string ReadModelParagraph() {
    std::string text, line;
    while (Next(line) && !line.empty()) {
      // Judged as written: "Response(T [K]" is written as "Response T (K)", a model's header.
      const std::string written = ConvertBrackets(line);
      if (IsStructureLine(written)) throw AdoptException("A model ends before its paragraphs: " + line);
      text += written + "\n";
    }
    if (text.empty()) throw AdoptException("A model has an empty paragraph");
    return text;
  }

  // Stores each model as one block of text: header, blank line, then three paragraphs, each
  // followed by a blank line. A kriging model has a fourth paragraph after one more blank line.
  void ReadModels(const std::vector<std::string>& names, bool kriging) {
    for (const std::string& name : names) {
      // Every listed name has its model, next in order; only empty lines may stand between.
      const std::string header = "Response " + name;
      std::string line;
      bool found = false;
      while (Next(line)) {
        if (line.empty()) continue;
        if (ConvertBrackets(line) != header) throw AdoptException("Unexpected line. Expected: " + header);
        found = true;
        break;
      }
      if (!found) throw AdoptException("The model of " + name + " is missing");
      std::string block = ConvertBrackets(line) + "\n";
      ExpectEmptyLine();
      block += "\n";
      for (int p = 0; p < 3; ++p) block += ReadModelParagraph() + "\n";
      if (kriging) {
        // ReadModelParagraph has already taken the blank line that ends the third paragraph, so
        // this is a second one.
        ExpectEmptyLine();
        block += "\n";
        block += ReadModelParagraph() + "\n";
      }
      blocks_[name] = block;
    }
  }

  void ReadPolynomialModels() { ReadModels(polynomialNames_, false); }
  void ReadKrigingModels() { ReadModels(krigingNames_, true); }

  std::string LastModelName() const {
    if (!krigingNames_.empty()) return krigingNames_.back();
    if (!polynomialNames_.empty()) return polynomialNames_.back();
    throw AdoptException("Neither polynomial or kriging name is available");
  }

  // The rest of the line whose name field is exactly the name: a name that also occurs inside
  // another line (a design parameter's name, say) must not lend that line's numbers.
  static std::string FindLineRest(const std::string& paragraph, const std::string& name) {
    std::size_t start = 0;
    while (start < paragraph.size()) {
      std::size_t end = paragraph.find('\n', start);
      if (end == std::string::npos) throw AdoptException("Could not find end of line");
      const std::string line = paragraph.substr(start, end - start);
      // The semicolon must follow the name at once: looking for "Mass" passes over "Mass flow;1;2"
      // and takes "Mass;0;10", returning ";0;10" with its separator.
      if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() && line[name.size()] == ';')
        return line.substr(name.size());
      start = end + 1;
    }
    throw AdoptException("Could not find: " + name);
  }

  void WriteSection(const char* title, const std::vector<std::string>& names, bool withCost,
                    const std::string& last, bool leadingBreak) {
    if (leadingBreak) out_ << "\n";
    // The count must include the added response: two names with the cost function give 3.
    out_ << title << "\n\n" << names.size() + (withCost ? 1 : 0) << "\n";
    for (const auto& n : names) out_ << n << "\n";
    // The cost function comes last among the names and its model last among the models, because
    // models are matched to names by order.
    if (withCost) out_ << kCostFunction << "\n";
    for (const auto& n : names) {
      auto it = blocks_.find(n);
      out_ << (it == blocks_.end() ? std::string() : it->second) << "\n";
    }
    if (withCost) WriteCostFunctionModel(last);
  }

  void WritePolynomialSection(bool withCost, const std::string& last) {
    WriteSection("Polynomial Models:", polynomialNames_, withCost, last, false);
  }

  void WriteKrigingSection(bool withCost, const std::string& last) {
    WriteSection("Kriging Models:", krigingNames_, withCost, last, true);
  }

  void WriteCostFunctionModel(const std::string& last) {
    out_ << "Response " << kCostFunction << "\n";
    auto it = blocks_.find(last);
    if (it == blocks_.end()) return;
    const std::string& block = it->second;
    std::size_t first = block.find('\n');
    if (first == std::string::npos) return;
    // Everything after the header line is copied, so the cost function has the same coefficients
    // as the last model and differs only in its name.
    out_ << block.substr(first + 1);
  }

  std::istream& in_;
  std::ostream& out_;
  std::vector<std::string> polynomialNames_, krigingNames_;
  // Keyed by the converted name, without the "Response " prefix.
  std::map<std::string, std::string> blocks_;
  std::string designValues_, bounds_, errors_, optimum_;
};

}  // namespace

// Any exception, including one from the standard library, becomes false. A failure in Parse leaves
// output untouched, but one in Write can leave part of the text there, so the caller should
// discard the output on false.
bool AdoptModelText(std::istream& input, std::ostream& output) {
  try {
    ModelTextAdopter adopter(input, output);
    adopter.Parse();
    adopter.Write();
    return true;
  } catch (...) {
    return false;
  }
}
