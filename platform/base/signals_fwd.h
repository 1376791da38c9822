// Names Boost's signal connection handles without their definitions, for interfaces that only
// pass them around (return types, reference parameters, aliases). Loading the signals library
// costs every compilation that reaches it well over a second, and most compilations that see such
// an interface never touch a connection. A file that calls a member of a connection, holds one by
// value, receives one from a call or defines a signal includes <boost/signals2/connection.hpp>
// (or <boost/signals2/signal.hpp>) itself.
#pragma once

namespace boost::signals2 {
class connection;
class scoped_connection;
}  // namespace boost::signals2
