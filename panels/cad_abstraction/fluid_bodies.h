// The fluid bodies of a conversion: the fluid volumes the geometry utilities extract from the
// model bodies, without the negligible ones, with their faces sorted into planar and other faces.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "panels/cad_abstraction/face_record.h"
#include "panels/cad_abstraction/raii.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"

namespace cad_abstraction {

using TopolBodyArray = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;
/// Per fluid body: the planar faces that pass the size filter, then every other face.
using ClassifiedFaces = std::vector<std::pair<std::vector<cad_to_ode::face>, std::vector<cad_to_ode::face>>>;
using FaceDescriber = std::function<cad_to_ode::face(const boost::shared_ptr<IZNQTopolFace>&)>;

class FluidBodies : public Raii {
 public:
  virtual ~FluidBodies() = default;
  virtual const TopolBodyArray& Bodies() const = 0;
  /// Replaces the bodies by the fluid bodies of `modelBodies`; returns how many were kept.
  virtual unsigned Create(const TopolBodyArray& modelBodies, const boost::function<bool(int)>& progress) = 0;
  virtual bool IsEmpty() const = 0;
  virtual unsigned Count() const = 0;
  /// An empty describer throws std::bad_function_call.
  virtual ClassifiedFaces ClassifyFaces(const FaceDescriber& describer) const = 0;
  /// Drops the body at `index`; nothing happens for an index not below the count.
  virtual void Remove(unsigned index) = 0;
  /// The body at `index`; empty for an index not below the count.
  virtual boost::shared_ptr<IZNQTopolBody> Get(unsigned index) const = 0;
};

std::unique_ptr<FluidBodies> CreateFluidBodies();

/// The volume filter: the bodies whose volume (mass properties at density 1, 0 when they cannot
/// be read) is above the tolerance times the largest volume, in their given order (a body given
/// twice counts once, at its first place). The tolerance is QVD_CAD2YK_FLUID_VOL_TOLERANCE, read
/// on every call (a text that is no number counts as 0), else 0.01.
TopolBodyArray FilterByVolume(const TopolBodyArray& bodies);
/// The volume of a body as the filter sees it.
double BodyVolume(const boost::shared_ptr<IZNQTopolBody>& body);

}  // namespace cad_abstraction
