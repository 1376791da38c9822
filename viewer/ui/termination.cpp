#include "viewer/ui/termination.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace plenaro {
namespace {

// [0] is written by the handler, [1] is watched by the event loop.
int g_wakeFds[2] = {-1, -1};
bool g_terminationRequested = false;  // set and read on the GUI thread only

extern "C" void onTerminationSignal(int signalNumber) {
  // Only async-signal-safe calls here: write, and sigaction through signal.
  const int savedErrno = errno;
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(g_wakeFds[0], &byte, 1);
  ::signal(signalNumber, SIG_DFL);  // a second request ends the process even if shutting down hangs
  errno = savedErrno;
}

}  // namespace

bool quitOnTerminationSignals() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || g_wakeFds[0] >= 0) return g_wakeFds[0] >= 0;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_wakeFds) != 0) return false;
  auto* notifier = new QSocketNotifier(g_wakeFds[1], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
    char buffer[16];
    while (::read(g_wakeFds[1], buffer, sizeof buffer) > 0) {
    }
    g_terminationRequested = true;
    QCoreApplication::exit(0);
  });
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A starter may hand its blocked signals on: blocked, they would never arrive, and the viewer
  // could not be stopped.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  return true;
}

bool terminationRequested() { return g_terminationRequested; }

}  // namespace plenaro
