// The solver command line as the dispatcher rewrites it before it logs, queues or launches
// it: the proxy host replaces the solver's host option, the client's name is appended as
// the user option; and the processor count the line asks for.
#pragma once

#include <string>

/// Rewrites `command_line` for the client `name` with the proxy host `proxy` (empty: none).
std::wstring rewrite_solver_command_line(const std::wstring& command_line, const std::wstring& name,
                                         const std::wstring& proxy);
/// The number after the first "/processors:" when it is in 1..max_cores, else max_cores.
int processor_count(const std::wstring& command_line, int max_cores);
