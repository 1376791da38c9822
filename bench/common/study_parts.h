// Study pieces the benchmark programs build their studies from: one units converter for the
// program and a real numeric length parameter.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"

namespace bench {

inline UnitsConverterPtr Units() {
  static const UnitsConverterPtr units = znq_units::MakeUnitsConverter();
  return units;
}

/// A numeric length parameter of value 1 named `name`, on feature "{F-name}" of an owner.
inline boost::shared_ptr<CNumericParameter> LengthParameter(const std::wstring& name) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-" + name + L"}", L"Body");
  def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{P1}", L"Owner");
  def.Name = name;
  def.Type = 7;
  return CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 1.0,
      vtMinMaxN);
}

/// Stand-in solver runs under `root` that ended: their event files' last line is the "end"
/// event. The same work is then checked on both sides of a solver benchmark.
inline double EndedSolverRuns(const std::filesystem::path& root) {
  double runs = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file() && it->path().filename() == "events.ndjson") {
      std::ifstream in(it->path());
      std::string line, last;
      while (std::getline(in, line))
        if (!line.empty()) last = line;
      runs += last.find("\"type\":\"end\"") != std::string::npos;
    }
  return runs;
}

}  // namespace bench
