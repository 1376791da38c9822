// Readers of the 1D results XML of a solved scenario.
#include "study/rsm/results_xml.h"

#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "platform/base/bounded_xml.h"
#include "study/rsm/text_helpers.h"

namespace pt = boost::property_tree;

namespace {

// Reads arms, solved values and goals out of a results XML. Each path-based reader loads the
// file's bytes and passes them to its in-memory counterpart, which parses a tree and picks the
// elements by name. The helpers throw on a missing or malformed value, and both layers catch
// everything, so the caller sees only false or an empty pointer. Scenario results are all or
// nothing, while arms and goals go into the caller's container as they are read.
pt::ptree Parse(const std::string& xml) {
  std::istringstream in(xml);
  pt::ptree tree;
  platform::ReadXmlBounded(in, tree);
  return tree;
}

std::string ReadFileBytes(const CZNQString& path) {
  std::ifstream in(UTF8Encode(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the results file");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone ends here; substr would throw with npos as its start.
  if (b == std::string::npos) return {};
  // For "  12 " the first kept position is 2 and the last 3, so the length is 2.
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A number in the "C" format, blanks around it allowed, nothing else.
double Number(const pt::ptree& node, const char* key) {
  const std::string text = Trim(node.get<std::string>(key));
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // The whole text must be used up: "1.5" passes, while "1.5x", "1,5", an empty text and the
  // overflowing "1e999" throw. Only eof() is asked after the blanks, because skipping them at the
  // end of the stream may set the fail bit although the number was good.
  if (in.fail() || !(in >> std::ws).eof()) throw std::invalid_argument("not a number");
  return v;
}

// Stricter than Number: "2.0" throws because ".0" is left over, and so does a value that does not
// fit an int.
int Integer(const pt::ptree& node, const char* key) {
  const std::string text = Trim(node.get<std::string>(key));
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  int v = 0;
  in >> v;
  if (in.fail() || !(in >> std::ws).eof()) throw std::invalid_argument("not an integer");
  return v;
}

// Blanks around the text are not trimmed here, so they count when names are compared.
CZNQString Text(const pt::ptree& node, const char* key) {
  return CZNQString(UTF8Decode(node.get<std::string>(key)));
}

// One "Arm" element of the arm list: its name and area.
fmu::proj::Arm ReadArmEntry(const pt::ptree& node) {
  fmu::proj::Arm arm;
  arm.name = Text(node, "Name");
  arm.area = Number(node, "Area");
  return arm;
}

}  // namespace

namespace rsm_internal {

bool ReadArmsFromText(const std::string& xml, znq_shared_array<fmu::proj::Arm>& arms) {
  try {
    const pt::ptree tree = Parse(xml);
    // get_child throws when the path is absent, so a document without this section answers false,
    // while an empty section answers true and adds nothing.
    for (const auto& [name, child] : tree.get_child("ProjectResults.MorvantData")) {
      if (name != "Arm") continue;
      arms.push_back(ReadArmEntry(child));
    }
    return true;
  } catch (...) {
    return false;
  }
}

boost::shared_ptr<MorVANT::Data> ReadResultsFromText(const std::string& xml) {
  try {
    const pt::ptree tree = Parse(xml);
    const pt::ptree& list = tree.get_child("ProjectResults.MorvantData");
    auto data = boost::make_shared<MorVANT::Data>();
    for (const auto& [name, child] : list) {
      if (name != "Arm") continue;
      auto arm = boost::make_shared<MorVANT::Arm>();
      arm->Area = Number(child, "Area");
      arm->Name = Text(child, "Name");
      arm->ID = Integer(child, "ID");
      auto point = boost::make_shared<MorVANT::DataPoint>();
      point->H = Number(child, "H");
      point->Ho = Number(child, "Ho");
      point->Cp = Number(child, "Cp");
      point->Visc = Number(child, "Visc");
      point->Rho = Number(child, "Rho");
      point->T = Number(child, "T");
      point->P = Number(child, "P");
      point->M = Number(child, "M");
      point->K = Number(child, "K");
      // ArmKeyLess reads Name and ID through the pointer, so both must be set before this call and
      // stay unchanged while the arm is a key.
      data->arms.emplace(arm, point);  // an equal arm already there keeps its values
    }
    // Without arms the two values are not looked for, and the answer is an empty Data object,
    // which differs from the null pointer of a failure.
    if (!data->arms.empty()) {
      data->ContactArea = Number(list, "ContactArea");
      data->AveWallTemp = Number(list, "AveWallTemp");
    }
    return data;
  } catch (...) {
    return {};
  }
}

bool ReadGoalsFromText(const std::string& xml, std::map<CZNQString, double>& goals) {
  try {
    const pt::ptree tree = Parse(xml);
    for (const auto& [name, child] : tree.get_child("ProjectResults.GoalsData")) {
      if (name != "Goal") continue;
      // The right side is evaluated first, so a malformed value throws before an entry for the
      // name is created.
      goals[Text(child, "Name")] = Number(child, "AverageValue");
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace rsm_internal

bool ReadProjectArms(const CZNQString& path, znq_shared_array<fmu::proj::Arm>& arms) {
  try {
    return rsm_internal::ReadArmsFromText(ReadFileBytes(path), arms);
  } catch (...) {
    return false;
  }
}

void ReadProjectResults(const CZNQString& path, boost::shared_ptr<MorVANT::Data>& results) {
  // Cleared first, so results of an earlier scenario cannot survive a failed read.
  results.reset();
  try {
    results = rsm_internal::ReadResultsFromText(ReadFileBytes(path));
  } catch (...) {
    results.reset();
  }
}

bool ReadProjectGoals(const CZNQString& path, std::map<CZNQString, double>& goals) {
  try {
    return rsm_internal::ReadGoalsFromText(ReadFileBytes(path), goals);
  } catch (...) {
    return false;
  }
}
