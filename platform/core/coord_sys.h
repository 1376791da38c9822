// The CAD model's coordinate systems as the product core and its controls hand them around: one
// coordinate system, and what lists them (the CAD model's document answers it).
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQCoordSys : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;
};

class IZNQCoordSysSource : public virtual IZNQUnknown {
 public:
  /// The model's coordinate systems in the order of its feature tree.
  virtual std::vector<boost::shared_ptr<IZNQCoordSys>> GetCoordSystems() = 0;
};
