// The open project as the CAD-to-1D panel's adapter asks it on behalf of the conversion logic:
// which bodies may take part, the model's number and flag for the elements document, and what
// the project knows of faces and their components. The product core implements it; the stand-in
// hosts use `MakeStandInProject`.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQEntity;

namespace engineering::cad_to_1d {

/// The model number that holds the project's length scale (read as the elements document's
/// default roughness).
inline constexpr int kLengthScaleNumber = 600;

class ICadTo1DProject {
 public:
  virtual ~ICadTo1DProject() = default;
  /// The project's body-kind tests (test 1 to 3; test 2 has the parts 0 and 1, the others only
  /// part 0): body kind 1 may take part when test 1 answers yes, kind 2 when both parts of test 2
  /// do, kind 4 when test 3 does.
  virtual bool TestBodyKind(int test, int part) = 0;
  /// Whether the entity is a body of the kind.
  virtual bool IsOfBodyKind(const boost::shared_ptr<IZNQEntity>& entity, int kind) = 0;
  /// The model data's number `id`; none when the model has no such value.
  virtual std::optional<double> GetModelNumber(int id) = 0;
  /// The model data's thermal-connection flag.
  virtual bool GetModelFlag() = 0;
  /// The integers the project keeps for a host object (the ids of a body's faces); empty when it
  /// keeps none.
  virtual std::vector<int> LookUpHostObject(const boost::shared_ptr<IZNQUnknown>& hostObject) = 0;
  /// The component a face id belongs to; empty when there is none.
  virtual boost::shared_ptr<IZNQUnknown> FindComponent(int faceId) = 0;
  /// A text of a component: 0 its first text (the uuid), 1 its second (the name); false when
  /// the component has no such text.
  virtual bool GetComponentText(const boost::shared_ptr<IZNQUnknown>& component, int which, CZNQString& text) = 0;
  /// The face ids the project keeps for an entity; false when it does not know the entity.
  virtual bool LookUpEntity(const boost::shared_ptr<IZNQEntity>& entity, std::vector<int>& faceIds) = 0;
  /// The entity the project's collection holds under an id; empty when none.
  virtual boost::shared_ptr<IZNQEntity> GetObject(int id) = 0;
};

/// The stand-in hosts' project: solid bodies (kind 1) take part, every body is one; the faces
/// of each body looked up are numbered on from 1, body after body, and a face id's component is
/// named "face-" and the id, without a name; no number 600, the flag off, no collection.
std::shared_ptr<ICadTo1DProject> MakeStandInProject();

}  // namespace engineering::cad_to_1d
