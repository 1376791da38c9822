// One CAD-to-1D conversion of an example geometry in the stand-in CAD host: the host, the
// product objects, the console panel and the logic, kept together for as long as the caller
// needs them (the export, or a picture of the panel's grids).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "standin/skeleton/sweep_model.h"
#include "tools/cad1d-convert/console_panel.h"

namespace cad1d_convert {

struct Conversion;
struct ConversionDeleter {
  void operator()(Conversion* conversion) const;
};
using ConversionPtr = std::unique_ptr<Conversion, ConversionDeleter>;

struct Options {
  std::int64_t level = 10;
  /// 0: the length scale the inlet face suggests.
  double lengthScale = 0;
  /// The model is taken to lie in this folder (the tolerance table file goes there).
  std::filesystem::path modelFolder;
  FlexGrid::IFlexGrid* componentGrid = nullptr;
  FlexGrid::IFlexGrid* junctionGrid = nullptr;
};

/// Loads the model, finds its fluid, picks the free end at the model's first end vertex as the
/// inlet and converts. Null with `error` set when any step fails.
ConversionPtr Convert(const std::filesystem::path& modelFile, const Options& options, std::ostream& out,
                      std::string& error);

/// The first vertex with a single edge, of the first part that has one.
bool FirstFreeEnd(const std::vector<sweep::Graph>& parts, sweep::Point& point);
/// The planar face of the fluid bodies whose centre lies nearest to p.
boost::shared_ptr<IZNQTopolFace> NearestPlanarFace(const cad_abstraction::FluidBodyArray& bodies,
                                                   const sweep::Point& p);

/// The logic of a conversion.
cad_abstraction::ILogic& LogicOf(Conversion& conversion);
/// How many error messages the logic showed.
int ErrorsOf(const Conversion& conversion);
/// The text of the last error message the logic showed (empty: none).
std::string LastErrorOf(const Conversion& conversion);

}  // namespace cad1d_convert
