// Persistence of a characterisation's response surface in the study's settings tree: model texts
// (base64), fit errors, the arms' enthalpy definitions and the arms with their areas.
#pragma once

#include <boost/shared_ptr.hpp>

#include "fileio/project_settings.h"
#include "study/rsm/fmu_records.h"

class CStudyLoader;

namespace fmu::proj {

/// Writes every key of the surface into node (empty texts and lists included).
void SaveEnthalpyRsms(const ResponseSurface& surface, CZNQProjectSettings& node);

/// A new surface read from node; every failed read is counted by the loader. Missing or bad parts
/// stay empty (see the module's README for the rules); a model text that is not well-formed base64
/// counts as a failed read and stays empty. Never throws.
boost::shared_ptr<ResponseSurface> LoadEnthalpyRsms(CStudyLoader& loader, const CZNQProjectSettings& node);

}  // namespace fmu::proj
