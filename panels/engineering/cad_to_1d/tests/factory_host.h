// The CAD-to-1D panel opened through the panel host's factory in a recording CAD host: the host
// object answers the panel's probe and the host application hands out its two objects, the
// second being the CAD application that makes the panel. Kept apart from the conversion
// logic's types.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/engineering/cad_to_1d/cad_to_1d_frame.h"

namespace engineering::cad_to_1d::testing {

class FactorySession {
 public:
  /// Asks the factory for the panel; `withFirstObject` false leaves the host application's
  /// first object out.
  FactorySession(boost::shared_ptr<IZNQCadTo1DProvider> provider, bool withFirstObject = true);
  ~FactorySession();
  FactorySession(const FactorySession&) = delete;
  FactorySession& operator=(const FactorySession&) = delete;
  /// Whether the host got a panel control, and its CAD-to-1D frame (null when none).
  bool HasControl() const;
  CCadTo1DFrame* Frame() const;
  /// The panel's help button of its toolbar, as the host routes it.
  bool Help() const;
  /// Sizes the host's task pane; the panel follows.
  void ResizeHost(int width, int height) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Asks the panel host library as the CAD host loads it (its own factory, not this program's
/// copy) for the panel, then closes the site. False with `error` when the library cannot be
/// loaded or answered with no control.
bool OpenFromLibrary(boost::shared_ptr<IZNQCadTo1DProvider> provider, std::string& error);

}  // namespace engineering::cad_to_1d::testing
