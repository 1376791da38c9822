// The product core's objects behind the CAD-to-1D panel, as the conversion logic calls them: the
// panel's host object, the model it converts, the body converter, and the CAD geometry container
// the export fills. The product core implements them; tests give their own.
#pragma once

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "panels/cad_abstraction/product_model.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace ZNQVisu {

/// Triangles of the CAD model for the export's "triangulation.cad_geom".
class ICADGeometryContainer {
 public:
  virtual ~ICADGeometryContainer() = default;
  /// One body: its name, vertices (x, y, z each) and triangles (three vertex indices each).
  virtual void AddBody(const std::wstring& name, const std::vector<double>& vertices,
                       const std::vector<int>& triangles) = 0;
  /// Writes the container to the file; false when it cannot be written whole.
  virtual bool Write(const std::wstring& path) const = 0;
};

boost::shared_ptr<ICADGeometryContainer> CreateCADGeometryContainer();

}  // namespace ZNQVisu

/// The model the panel converts: the product's model with what the logic asks of it beyond the
/// bodies.
class IZNQCadTo1DModel : public IZNQModel {
 public:
  /// The model file's path; empty for a model never saved.
  virtual CZNQString GetModelPath() = 0;
  /// The product entity of a model body; empty when the product does not know it.
  virtual boost::shared_ptr<IZNQEntity> GetBodyEntity(const boost::shared_ptr<IZNQTopolBody>& body) = 0;
  /// The placement of the model space; empty when there is none.
  virtual boost::shared_ptr<IZNQTransform> GetModelTransform() = 0;
  /// Fills the container with the triangles of a configuration; 0 on success.
  virtual long ExportGeometry(const boost::shared_ptr<IZNQConfiguration>& configuration, int mode,
                              ZNQVisu::ICADGeometryContainer& container) = 0;
};

/// The product's preparation of model bodies for the conversion.
class IZNQBodyConverter {
 public:
  struct Prepared {
    boost::shared_ptr<IZNQTopolBody> body;
    /// Set when the body could not be prepared.
    bool failed = false;
  };
  virtual ~IZNQBodyConverter() = default;
  /// One entry per body, in order; `progress` gets a percentage and false stops.
  virtual std::vector<Prepared> Prepare(const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& bodies,
                                        int mode, const boost::function<bool(int)>& progress) = 0;
};

/// The conversion's host object: the model and the body preparation the product gives the panel.
/// Not the panel host's probe interface of the same panel, which only tells the factory which
/// panel to build.
class IZNQCadTo1DConversionHost {
 public:
  virtual ~IZNQCadTo1DConversionHost() = default;
  /// The model the panel converts; empty when there is none.
  virtual boost::shared_ptr<IZNQCadTo1DModel> GetModel() = 0;
  virtual boost::shared_ptr<IZNQBodyConverter> GetBodyConverter() = 0;
};
