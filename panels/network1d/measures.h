// Geometric measures of a network entity: length along the centre line, fluid volume, length in
// diameters and mean diameter; kinds without a value answer a neutral result.
#pragma once

#include <boost/optional.hpp>

#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

double CalculateLength(IEntity& entity);
double CalculateVolume(IEntity& entity);
boost::optional<double> CalculateNormalisedLength(IEntity& entity);
double GetAverageDiameter(IEntity& entity);

}  // namespace cad_abstraction::yk
