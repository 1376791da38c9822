// The product core's model as the CAD-to-1D conversion sees it: the model, its active
// configuration, the component tree, body entries, product entities and their placement.
// Implemented by the product core (the panel's host object); tests give their own.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// A placement: nine rotation values, three translation values, the scale, three unused.
class IZNQTransform {
 public:
  virtual ~IZNQTransform() = default;
  virtual void GetArrayData(double data[16]) = 0;
};

/// A product entity (a body, a face, ...).
class IZNQEntity {
 public:
  virtual ~IZNQEntity() = default;
  /// Whether both stand for the same entity of the model.
  virtual bool IsSame(const boost::shared_ptr<IZNQEntity>& other) = 0;
  /// The topology objects of the entity (a face entity gives its face first).
  virtual void GetTopolObjects(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) = 0;
  /// The entity's placement in the model; empty when it has none.
  virtual boost::shared_ptr<IZNQTransform> GetTransform() = 0;
};

class IZNQComponent {
 public:
  virtual ~IZNQComponent() = default;
  /// 2 when the component takes part in the model (resolved and not suppressed).
  virtual int GetState() = 0;
  /// The component's own bodies of a kind (0 solids), in the component's order.
  virtual znq_shared_array<boost::shared_ptr<IZNQTopolBody>> GetBodies(int kind) = 0;
  virtual znq_shared_array<boost::shared_ptr<IZNQComponent>> GetChildren() = 0;
};

class IZNQConfiguration {
 public:
  virtual ~IZNQConfiguration() = default;
  /// The root component of an assembly; empty for a part.
  virtual boost::shared_ptr<IZNQComponent> GetRootComponent() = 0;
  virtual CZNQString GetName() = 0;
};

/// One body entry of a part.
class IZNQBodyEntry {
 public:
  virtual ~IZNQBodyEntry() = default;
  /// The entry's topology body; empty when it yields none.
  virtual boost::shared_ptr<IZNQTopolBody> GetTopolBody() = 0;
};

class IZNQModel {
 public:
  virtual ~IZNQModel() = default;
  virtual boost::shared_ptr<IZNQConfiguration> GetActiveConfiguration() = 0;
  virtual znq_shared_array<boost::shared_ptr<IZNQBodyEntry>> GetBodyEntries() = 0;
};
