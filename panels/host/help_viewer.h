// Help in the desktop's browser: the manual page of a help topic, under the user guide's path
// the help resolver chose (the online book or the local one), opened by starting the browser
// with the page's address as its argument (no shell in between).
#pragma once

#include <string>
#include <vector>

#include "common/services/help_strings.h"

namespace tabrix {

/// The address of a topic's page in the book at path: "<path>/<topic>.html"; a local path
/// becomes a file address; without a topic the book's "index.html".
std::string ManualPageAddress(const std::wstring& bookPath, const std::string& topic);

/// The browser's command (default "xdg-open"); the page's address is appended as its last
/// argument. An empty command restores the default.
void SetBrowserCommand(std::vector<std::string> command);

/// Starts the browser on an address; the process id, or -1 when it could not be started.
/// Nobody waits for a browser: a reaper collects it when it ends.
int OpenInBrowser(const std::string& address);
/// The process id of the last browser started (-1 before any).
int LastBrowserPid();

/// The help system that opens topics in the desktop's browser: it keeps the help path the
/// resolver sets and opens a topic's page under it (nothing, with a log line, without a path).
services::HelpSystem DesktopHelpSystem();

/// Makes the panels' help open in the desktop's browser: the help path the resolver sets is
/// kept, and a topic opens its page there. Done once, only when a desktop is there to show a
/// browser (a display, not an offscreen platform, not asked to stay headless) and nobody has
/// installed another help system; `force` skips the desktop check.
void UseDesktopBrowserForHelp(bool force = false);

}  // namespace tabrix
