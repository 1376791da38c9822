// Remsetta: the setup program of the remote solver dispatcher (see setup_app.h).
//   Remsetta PORT FOLDER   writes both values and restarts the dispatcher's service
//   Remsetta --install-service [--solver PROGRAM]
//   Remsetta ...           any other command line: the setup dialog, on the display
#include <QGuiApplication>
#include <iostream>
#include <string>

#include "platform/base/text.h"
#include "platform/present/desktop.h"
#include "remote/setup/setup_app.h"
#include "remote/setup/setup_window.h"

namespace {
// The command line of this system's own addition; every other is the setup program's.
constexpr const char* kInstallUsage =
    "usage: Remsetta --install-service [--solver PROGRAM]\n"
    "Writes the unit file of the dispatcher's service that Remsetta restarts: the dispatcher beside\n"
    "Remsetta, with PROGRAM (default: standin-solver beside it) as its solver_program.\n";
}  // namespace

// Two arguments, a port and a results folder, write both and restart the dispatcher's service
// (exit 0 done, 1 refused arguments, 2 a write failed, 3 the service did not restart or ended at
// once, with its reason; the settings stay written). Any other command line, --help and unknown
// options included, opens the setup dialog, whose arguments play no part; without a display
// that is said in one line (exit 1).
int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--install-service") {
    std::string solver;
    for (int j = 2; j < argc; ++j) {
      const std::string b = argv[j];
      if (b == "--solver" && j + 1 < argc) {
        solver = argv[++j];
        continue;
      }
      if (b == "--help") {
        std::cout << kInstallUsage;
        return 0;
      }
      std::cerr << "Remsetta: --install-service takes only --solver PROGRAM, not " << b << "\n" << kInstallUsage;
      return 2;
    }
    remsetta::product_identity identity;
    std::string why;
    if (!remsetta::load_identity(identity, why)) {
      std::cerr << "Remsetta: " << why << "\n";
      return 2;
    }
    std::string written;
    if (!remsetta::install_service(identity, solver, written, why)) {
      std::cerr << "Remsetta: " << why << "\n";
      return remsetta::kExitWriteFailed;
    }
    std::cout << "Remsetta: the dispatcher's service is " << written << "\n";
    return 0;
  }
  remsetta::product_identity identity;
  std::string why;
  if (!remsetta::load_identity(identity, why)) {
    std::cerr << "Remsetta: " << why << "\n";
    return 2;
  }
  if (argc == 3)
    return remsetta::run_command_line(identity, platform::FromUtf8(argv[1]), platform::FromUtf8(argv[2]),
                                      std::cerr);
  if (!present::DisplayPresent()) {
    std::cerr << "Remsetta: there is no display to show the setup dialog on (DISPLAY is not set); "
                 "Remsetta PORT FOLDER sets the port and the results folder without it\n";
    return 1;
  }
  // The dialog's arguments play no part: Qt sees the program's name alone.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  return remsetta::run_setup_dialog(identity);
}
