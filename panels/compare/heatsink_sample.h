// Two configurations of the heatsink example, calculated by the stand-in's model and written as
// result folders, for the compare panel's tests and its picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/units/units_converter.h"
#include "study/controller/compare_session.h"

namespace compare_panel {

/// Calculates "Default" and "Tall fins" (fin height 30 mm) of the example document
/// `standinJson` into folder/<configuration>/ and gives the two projects to compare; empty
/// when the document cannot be read or a result cannot be written (`error` says why).
std::vector<CompareProject> WriteHeatsinkConfigurations(const std::filesystem::path& standinJson,
                                                        const std::filesystem::path& folder, std::string& error);

/// The example document's display units (its "units" object), as the stand-in host shows
/// values to the user; the default units when the document cannot be read.
boost::shared_ptr<IZNQUIUnitsConverterExt> HeatsinkUnits(const std::filesystem::path& standinJson);
/// The same converter as the comparer's session hands it on (sharing its state).
std::shared_ptr<IZNQUIUnitsConverter> AsSessionUnits(const boost::shared_ptr<IZNQUIUnitsConverterExt>& units);

}  // namespace compare_panel
