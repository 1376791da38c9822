// Test helpers: example models built in the stand-in host and their fluid volumes.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "standin/kernel/vrx.h"
#include "standin/skeleton/sweep_model.h"
#include "standin/skeleton/znq_geometry.h"

namespace skeleton_test {

inline constexpr double kPi = 3.141592653589793;

inline std::string Example(const std::string& name) { return std::string(CAD1D_EXAMPLES) + "/" + name; }

/// The host wall bodies of a model as kernel topology bodies (each keeping its graph).
inline IZNQTopolUtils::BodyList WallBodies(const std::vector<sweep::Graph>& parts) {
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  IZNQTopolUtils::BodyList bodies;
  for (cadhost::IBody2* host : sweep::AddModelToHost(parts, L"model")) {
    boost::shared_ptr<IZNQTopolBody> body;
    if (host) modeler->WrapBody(boost::any(host), body);
    if (host) host->Release();
    bodies.push_back(body);
  }
  return bodies;
}

/// The fluid bodies of a model through both steps of the geometry utilities; empty on failure.
inline IZNQTopolUtils::BodyList FluidBodies(const IZNQTopolUtils::BodyList& walls) {
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  auto utils = ZNQ_Geometry::CreateTopolUtils();
  IZNQTopolUtils::BodyList first, auxiliary, volumes, fluids;
  int passes = 3;
  if (utils->ExtractFluidVolumes(modeler, walls, first, 1, 0, [](int) { return true; }, [] { return true; }, auxiliary,
                                 &passes, volumes) != 0)
    return {};
  if (utils->FinishFluidVolumes(volumes, 1, 0, auxiliary, fluids) != 0) return {};
  return fluids;
}

inline IZNQTopolUtils::BodyList ExampleFluids(const std::string& name) {
  return FluidBodies(WallBodies(sweep::LoadModel(Example(name))));
}

inline double Volume(const boost::shared_ptr<IZNQTopolBody>& body) {
  double density = 1, props[12] = {};
  return body && body->GetMassProperties(density, props) == 0 ? props[3] : -1;
}

}  // namespace skeleton_test
