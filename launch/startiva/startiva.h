// Startiva: makes the CAD host start with the product. By the product's edition alias it
// enables the product's add-in and starts the installed CAD host, or places a desktop entry for
// a CAD host that comes with the product, or starts a second CAD host in the folder where it
// finds the product's registration file. Programs are started by argv; Startiva does not wait
// for them. What it did, and what failed, it says through the
// context's `say`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace startiva {

/// What a run needs: the identity's answers, where it runs, and how it starts a program.
struct Context {
  int alias = 0;
  std::string module_folder;        ///< the folder of Startiva itself
  std::vector<std::string> args;    ///< after the program's name
  std::wstring addins_key;          ///< the CAD host's add-in start-up key (below HKCU)
  std::wstring addins_guid;         ///< the add-in's class id, in braces
  std::wstring host_root;           ///< the CAD host's key (below HKCU)
  std::wstring product_name;        ///< the product's name with its year
  std::wstring product_key;         ///< the product's key (below HKLM)
  std::string applications_folder;  ///< where desktop entries go
  std::string common_data_folder;   ///< the machine's shared data of applications
  std::string current_folder;       ///< the folder Startiva was started in
  /// Starts argv[0] with argv in folder; whether it started.
  std::function<bool(const std::vector<std::string>& argv, const std::string& folder)> spawn;
  /// Told each thing done (failure false) and each thing that failed (failure true); may be empty.
  std::function<void(bool failure, const std::string& line)> say;
};

/// The context of this process: identity from the identity library, folders from the
/// environment (XDG_DATA_HOME, TARNWELL_COMMON_DATA_DIR), programs started detached.
bool ProcessContext(int argc, char** argv, Context& out, std::string& why);

/// One run; the exit code: 0 when everything it set out to do was done (also when there was no
/// CAD host to start, which it says), 1 when a registry write or a start failed.
int Run(const Context& ctx);

/// The release of the second CAD host that host_program belongs to ("\" + Release of the first
/// installation, depth first, whose InstallDir the path contains), or empty.
std::wstring ReleaseSuffix(const std::wstring& host_program);

/// The words of a command line: blanks separate them, double quotes group blanks into one.
std::vector<std::string> CommandLineWords(const std::string& line);

/// Whether the module folder lies in the build tree: below /P/HALVEX/, without regard to case.
bool InBuildTree(const std::string& module_folder);

/// The desktop entry text of a program (the shortcut of the CAD host that comes with the product).
std::string DesktopEntry(const std::wstring& name, const std::string& target, const std::string& icon);

}  // namespace startiva
