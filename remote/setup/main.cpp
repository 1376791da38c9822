// Remsetta: the setup program of the remote solver dispatcher (see setup_app.h).
//   Remsetta PORT FOLDER   writes both values and restarts the dispatcher's service
//   Remsetta               the setup dialog
#include <iostream>

#include "platform/base/text.h"
#include "remote/setup/setup_app.h"
#include "remote/setup/setup_dialog.h"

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
  return remsetta::run_setup_dialog(identity);
}
