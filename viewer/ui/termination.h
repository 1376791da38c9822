// Ends the viewer cleanly when another program asks it to stop: SIGTERM (and SIGINT from a
// terminal) make the event loop return as File > Close does, so every setting is written.
#pragma once

namespace plenaro {

/// Makes SIGTERM and SIGINT end the application's event loops with code 0. The signal
/// handler only writes one byte to a socket that the event loop watches; a second signal
/// of the same kind ends the process at once. Call after the QCoreApplication exists;
/// false when the socket could not be made (the signals then keep their default effect).
bool quitOnTerminationSignals();

/// Whether a termination signal has been handled: a signal that ends a modal box before the
/// main event loop runs must keep that loop from starting.
bool terminationRequested();

}  // namespace plenaro
