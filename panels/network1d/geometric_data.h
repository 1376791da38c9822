// The geometric data document (geometricData.xml: every component's sizing parameters with the
// CAD document it came from) and the visual elements document (visuElements.xml: centre-line
// points of every component and the location of every node).
#pragma once

#include <ostream>
#include <string>

#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

struct ExportHeader {
  std::string Version = "1.0";
  std::string Name;
  std::string Configuration;
  std::string FullPath;
  const EntityLines& Lines;
  const JunctionMap& Junctions;
};

void WriteGeometricDataDocument(std::ostream& out, const ExportHeader& info);
void WriteVisuElementsDocument(std::ostream& out, const EntityLines& lines,
                               const JunctionMap& junctions);

/// The double as a string stream writes it with `digits` significant digits (like "%.*g").
std::string FormatNumber(double value, int digits);

}  // namespace cad_abstraction::yk
