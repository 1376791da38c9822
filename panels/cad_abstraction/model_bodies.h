// The model bodies of a conversion (every solid of the host model, collected once) and their
// preparation into working bodies: prepared copies whose faces carry the project's identifiers,
// placed in the model's frame.
#pragma once

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>

#include "panels/cad_abstraction/product_model.h"
#include "panels/cad_abstraction/raii.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"

namespace cad_abstraction {

using ModelBodyArray = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

class ModelBodies {
 public:
  using ToEntity = std::function<boost::shared_ptr<IZNQEntity>(const boost::shared_ptr<IZNQTopolBody>&)>;
  using Prepare = std::function<ModelBodyArray(const ModelBodyArray&)>;
  using FaceIdStart = std::function<bool(const boost::shared_ptr<IZNQTopolBody>&, int& first)>;
  using IsExcluded = std::function<bool(const boost::shared_ptr<IZNQEntity>&)>;

  virtual ~ModelBodies() = default;
  /// The working bodies, in collection order without skipped bodies; empty when the preparation
  /// does not give one body per model body.
  virtual ModelBodyArray PrepareBodies(const ToEntity& toEntity, const Prepare& prepare,
                                       const FaceIdStart& faceIdStart, const IsExcluded& isExcluded) const = 0;
  virtual const ModelBodyArray& GetBodies() const = 0;
};

/// The model's bodies: the bodies of kind 0 of the active configuration's components in state 2
/// (depth first), or a part's body entries. None when there is no body.
std::unique_ptr<ModelBodies> CreateModelBodies(const boost::shared_ptr<IZNQModel>& model);
/// The collection step alone.
ModelBodyArray CollectModelBodies(const boost::shared_ptr<IZNQModel>& model);

}  // namespace cad_abstraction
