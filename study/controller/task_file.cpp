// The study task file: the study's name and work folder, its parameters with their ranges or
// values, its goals with objectives, bounds and weights, and the compare session's result
// files, as XML for work that runs the study outside the panel.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <boost/pointer_cast.hpp>

#include "platform/base/text.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace {

// Walks the UTF-8 bytes one by one; this cannot split a character, because the bytes of a
// multi-byte sequence never equal one of the ASCII characters replaced here. The result fits both
// element text and attributes in double quotes.
std::string Escape(const std::wstring& text) {
  std::string out;
  for (char c : platform::ToUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Fifteen significant digits keep 0.1 as "0.1" instead of showing the binary rounding tail that 17
// digits would bring.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The text comes back already escaped, so callers write it as it is; escaping it again would turn
// "&amp;" into "&amp;amp;".
std::string UnitsOf(const CNumber& number) {
  CZNQString units;
  number.GetUnitsText(units);
  return Escape(units.str());
}

}  // namespace

// Composes the whole document in memory and opens the file only at the end, so an existing file
// stays untouched until the text is complete. Returns false when the file cannot be opened.
bool CParametricStudyDlg::WriteTaskFile(const std::wstring& path) {
  CZNQString name;
  bool differs = false;
  CallMainToolbar(name, differs);
  std::wstring folderWhy;
  const auto folder = m_runner->StudyFolder(folderWhy);
  // A study without a folder still gets its task file, with an empty workpath.
  const std::wstring workPath = folder ? platform::WidePath(*folder) : std::wstring();

  // Lines end in CR LF as the readers of this file expect on every system.
  const char* const eol = "\r\n";
  std::ostringstream out;
  out << R"(<?xml version="1.0" encoding="utf-8" ?>)" << eol;
  out << "<Project name=\"" << Escape(name.str()) << "\" workpath=\"" << Escape(workPath)
      << "\" version=\"2\"  product_key=\"" << Escape(productKey) << "\">" << eol;
  out << "<ProjectInputParameters>" << eol;
  // Counts written elements, not positions in the study: with the second of three parameters
  // absent, the others get 0 and 1, and the first compare item below goes on with 2.
  int index = 0;
  for (const auto& parameter : m_definition.Parameters()) {
    if (!parameter || !parameter->IsPresent()) continue;
    ParameterNameAndUnits naming;
    parameter->GetNameAndUnits(naming);
    out << "<ProjectInputParameter index=\"" << index++ << "\" name=\"" << Escape(naming.name.str()) << "\" ";
    // Material choices have names and ids instead of numbers, so they are written here in full and
    // the numeric part below is skipped.
    if (parameter->GetParameterType() == CParameter::MATERIAL) {
      auto material = boost::dynamic_pointer_cast<CMaterialParameter>(parameter);
      const auto& current = material ? material->GetCurrentMaterial() : nullptr;
      out << " initial=\"" << Escape(current ? current->Name.str() : std::wstring()) << "\" ";
      out << "type = \"material\">" << eol << "\t<materials>" << eol;
      if (material)
        for (const auto& m : material->GetMaterials())
          if (m) out << "\t\t<material name=\"" << Escape(m->Name.str()) << "\" guid=\"" << Escape(m->UUID.str()) << "\"/>" << eol;
      out << "\t</materials>" << eol << "</ProjectInputParameter>" << eol;
      continue;
    }
    const auto variation = parameter->CloneVariation();
    std::vector<double> values;
    // Without a variation the list stays empty, and the element below is written with no values.
    if (variation)
      for (double v : variation->GetValues()) values.push_back(v);
    // The cast gives null for a value that is not numeric; the initial value and the display unit
    // are then both left out.
    const auto initial = boost::dynamic_pointer_cast<CNumericParamValue>(parameter->NewValue());
    if (initial) {
      out << " initial=\"" << Number(initial->GetDouble()) << "\" ";
      if (auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(parameter))
        out << " DisplayUnit=\"" << UnitsOf(*numeric) << "\" ";
    }
    const int kind = variation ? static_cast<int>(variation->GetKind()) : -1;
    if (kind == vtDiscrete) {
      out << "type = \"Dependent\">" << eol << "\t<values>" << eol;
      for (double v : values) out << "\t\t<value>" << Number(v) << "</value>" << eol;
      out << "\t</values>" << eol << "</ProjectInputParameter>" << eol;
    } else if (kind == vtMinMax && !values.empty()) {
      // The first and last values serve as the bounds, so the variation must give its values in
      // ascending order: 1, 2, 5 is written as 1 to 5. The check for an empty list has to come
      // first, as front and back need at least one element.
      out << "lowerbound=\"" << Number(values.front()) << "\" upperbound=\"" << Number(values.back()) << "\"/>" << eol;
    } else {
      // Other kinds are listed by their values, so the reader can still take the range.
      out << "type = \"Values\">" << eol << "\t<values>" << eol;
      for (double v : values) out << "\t\t<value>" << Number(v) << "</value>" << eol;
      out << "\t</values>" << eol << "</ProjectInputParameter>" << eol;
    }
  }
  if (m_compareSession)
    for (const auto& item : m_compareSession->GetExportItems(IZNQCompareResultsExport::kKind)) {
      // Skipped before the index is used, so the numbering keeps no gap.
      if (item.valueText.empty()) continue;
      out << "<ProjectInputParameter index=\"" << index++ << "\" name=\"" << Escape(item.name) << "\" initial=\""
          << Escape(item.valueText) << "\" type=\"" << Escape(item.typeText) << "\"/>" << eol;
    }
  out << "</ProjectInputParameters>" << eol;
  out << "<ProjectOutputParameters>" << eol;
  // Goals are numbered from 0 again, and so are the result files further down.
  index = 0;
  for (const auto& goal : m_definition.Goals()) {
    if (!goal || !goal->present) continue;
    out << "<ProjectOutputParameter index=\"" << index++ << "\" name = \"" << Escape(goal->GetName().str()) << "\" ";
    // A goal with another objective gets no objective attribute at all.
    if (goal->objective == OBJECTIVE_MINIMIZE) out << " objective=\"Minimize\"";
    if (goal->objective == OBJECTIVE_MAXIMIZE) out << " objective=\"Maximize\"";
    // A bound that is switched off is left out instead of written as 0, which a reader would take
    // for a real limit.
    if (goal->lowerBoundOn) out << " lowerbound=\"" << Number(goal->lowerBound) << "\"";
    if (goal->upperBoundOn) out << " upperbound=\"" << Number(goal->upperBound) << "\"";
    out << " weight=\"" << Number(goal->weight) << "\"";
    out << " DisplayUnit=\"" << UnitsOf(*goal) << "\"";
    out << "/>" << eol;
  }
  out << "</ProjectOutputParameters>" << eol;
  out << "<ProjectResultFiles>" << eol;
  index = 0;
  if (m_compareSession)
    for (const auto& item : m_compareSession->GetResultFileItems()) {
      // An item that lists no files is handed over as a whole directory, under its folder or,
      // without one, its name.
      if (item.files.empty()) {
        out << "<ResultFile index=\"" << index++ << "\" name=\"" << Escape(item.folder.empty() ? item.name : item.folder)
            << "\" type=\"directory\"/>" << eol;
        continue;
      }
      // Each file gets its own index; folder "r1" and file "a.dat" become "r1/a.dat", and without
      // a folder the file name stands alone.
      for (const auto& [file, type] : item.files)
        out << "<ResultFile index=\"" << index++ << "\" name=\""
            << Escape(item.folder.empty() ? file : item.folder + L"/" + file) << "\" type=\"" << Escape(type) << "\"/>"
            << eol;
    }
  out << "</ProjectResultFiles>" << eol;
  out << "</Project>" << eol;

  // Binary mode keeps the CR LF pairs as composed; text mode on Windows would write each as CR CR
  // LF.
  std::ofstream file(platform::PathFromWide(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << out.str();
  return static_cast<bool>(file);
}
