// The stand-in CAD host's geometry: an application object over an OpenCASCADE modelling session
// (host_api.h gives its COM API), the naming of part bodies, and the hooks tests use to watch
// reference counts and make any host method fail.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cadhost/host_api.h"

#define CADHOST_API __attribute__((visibility("default")))

namespace cadhost {

/// A new application object (one reference, the caller's) over the process's modelling session.
CADHOST_API IKdMill* CreateApplication();

/// Makes body a body of a part: its selection id becomes "name@part". False for a null body.
CADHOST_API bool SetPartBody(IBody2* body, const std::wstring& name, const std::wstring& part);

/// A description its maker keeps beside a body (for instance the sweeps that built it).
struct BodyAttachment {
  virtual ~BodyAttachment() = default;
};
/// Keeps `value` beside the body: copies of the body keep it, and transforms of the body add up
/// to the placement reported with it. Replaces an earlier value and resets the placement. False
/// for a null or foreign body.
CADHOST_API bool SetBodyAttachment(IBody2* body, std::shared_ptr<const BodyAttachment> value);
/// The value kept beside the body (empty when none) and the placement since it was attached (16
/// values in the host's transform layout: rotation, translation, scale). False for a null or
/// foreign body.
CADHOST_API bool GetBodyAttachment(IBody2* body, std::shared_ptr<const BodyAttachment>& value, double placement[16]);
/// The placement as 16 values in the host's transform layout.
CADHOST_API void PlacementValues(const void* trsf, double placement[16]);

/// What the view draws over the model, for the windows that show it.
struct Drawing {
  enum Kind { Body, Polyline, Points, Label } kind = Body;
  long id = 0;
  DWORD colour = 0;
  std::vector<double> coordinates;  ///< facets (nine per facet) of a body, else points (three each)
  std::wstring text;                ///< of a label
};
/// The drawings of the session's view, in the order they were made.
CADHOST_API std::vector<Drawing> ViewDrawings();
/// Called whenever the view is asked to draw again (empty: nothing); the previous one is returned.
CADHOST_API std::function<void()> SetRedrawHandler(std::function<void()> handler);

namespace testing {

/// What an injected failure does to the next call of a method.
enum class Fault {
  Fail,         ///< answers E_FAIL without doing anything
  False,        ///< answers S_FALSE without doing anything
  NullOut,      ///< answers S_OK with a null object (or no item) in its out value
  ShortArray,   ///< answers S_OK with a count or an array one element short
};
/// Makes the call of the named method (as host_api.h names it, e.g. "IGetBodyBox") that comes
/// after `skip` further calls fail as `fault`, once (or `times` calls in a row).
CADHOST_API void InjectFault(const char* method, Fault fault, int skip = 0, int times = 1);
/// Drops every injected failure not yet used.
CADHOST_API void ClearFaults();
/// The reference count of a host object (read without changing it).
CADHOST_API unsigned long RefCount(IUnknown* object);
/// Host objects alive in the process (applications, modellers, entities, tessellations,
/// enumerators, geometry).
CADHOST_API long LiveObjects();
/// Empties the view: drawings, selection, filter and entity ids.
CADHOST_API void ResetView();
/// Number of bodies in the modelling session that someone still holds.
CADHOST_API long LiveBodies();
/// The nine material values every face answers from now on (colour first, as r, g, b in 0..1);
/// a null pointer brings back the host's own.
CADHOST_API void SetMaterialValues(const double* values);
/// The type code every surface answers from now on in place of its own; 0 brings back its own.
CADHOST_API void SetSurfaceTypeOverride(long type);

}  // namespace testing
}  // namespace cadhost
