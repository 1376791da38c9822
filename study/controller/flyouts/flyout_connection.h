// Making the flyout pane's connection handles: for the controls that own the signals, apart from
// the pane interface so that its many readers need not load the signals library.
#pragma once

#include <boost/signals2/connection.hpp>

#include "study/controller/flyouts/flyout_pane.h"

/// Wraps a connection into a handle.
inline FlyoutConnection MakeFlyoutConnection(const boost::signals2::connection& connection) {
  return FlyoutConnection(new boost::signals2::scoped_connection(connection));
}
