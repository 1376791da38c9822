// Remsetta: the setup program of the remote solver dispatcher (see setup_app.h).
//   Remsetta PORT FOLDER   writes both values and restarts the dispatcher's service
//   Remsetta               the setup dialog, on the display
#include <QGuiApplication>
#include <iostream>

#include "platform/base/text.h"
#include "platform/present/desktop.h"
#include "remote/setup/setup_app.h"
#include "remote/setup/setup_window.h"

int main(int argc, char** argv) {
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
