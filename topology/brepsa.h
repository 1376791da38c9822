// Brepsa, the CAD-host topology adapter: the product core's entry points. CreateModeler turns
// the CAD host's application object into the product's modeller over the host (and from it
// bodies, faces, edges, curves, surfaces and tessellations); ConvertSelectionId turns a host
// selection id ("Body@Part") into the product's path form; JQBody2CADBody makes a host body
// from a kernel body. No exception leaves these functions.
#pragma once

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_string.h"

#define BREPSA_API __attribute__((visibility("default")))

class IJQBody;

namespace Brepsa {

/// The modeller over the host application held in `application` (a cadhost::IKdMill pointer):
/// 0, 11 for anything else or a null pointer, 15 when the host gives no modeller, 3 when no
/// modeller results or something unexpected failed.
BREPSA_API long CreateModeler(const boost::any& application, boost::shared_ptr<IZNQTopolModeler>& out);
/// "A@B@C" → "B/A", "A@B" → "A", "A@B@C/D@E" → "B/D/A"; text without '@' unchanged. False (out
/// untouched) for a null input or a text that does not convert.
BREPSA_API bool ConvertSelectionId(const wchar_t* id, CZNQString& out);
/// A host body of the kernel body's shape (a host box intersected with it in the kernel); empty
/// on any failure.
BREPSA_API boost::shared_ptr<IZNQTopolBody> JQBody2CADBody(const boost::any& application,
                                                           const boost::shared_ptr<IJQBody>& body);

}  // namespace Brepsa
