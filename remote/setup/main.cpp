// Remsetta: the setup program of the remote solver dispatcher (see setup_app.h).
//   Remsetta PORT FOLDER   writes both values and restarts the dispatcher's service
//   Remsetta               the setup dialog, on the display
#include <QGuiApplication>
#include <iostream>

#include "platform/base/text.h"
#include "platform/present/desktop.h"
#include "remote/setup/setup_app.h"
#include "remote/setup/setup_window.h"

namespace {
constexpr const char* kUsage =
    "usage: Remsetta PORT FOLDER\n"
    "       Remsetta --install-service [--solver PROGRAM]\n"
    "       Remsetta            (the setup dialog, on the display)\n"
    "Writes the dispatcher's port (PortForStandAloneSolver, 1 to 65534) and results folder\n"
    "(PathForStandAloneResults, an existing folder) and restarts the dispatcher's service with them.\n"
    "Exit status: 0 done, 1 refused arguments, 2 a write failed, 3 the service did not restart\n"
    "(the previous values are back).\n"
    "--install-service writes the unit file of the dispatcher's service that Remsetta restarts:\n"
    "the dispatcher beside Remsetta, with PROGRAM (default: standin-solver beside it) as its\n"
    "solver_program.\n";
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--install-service") {
      std::string solver;
      for (int j = 1; j < argc; ++j) {
        const std::string b = argv[j];
        if (b == "--install-service") continue;
        if (b == "--solver" && j + 1 < argc) {
          solver = argv[++j];
          continue;
        }
        std::cerr << "Remsetta: --install-service takes only --solver PROGRAM, not " << b << "\n" << kUsage;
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
    if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      std::cerr << "Remsetta: unknown option " << a << "\n" << kUsage;
      return 2;
    }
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
