// Path texts as the queue handles them: plain wide strings with '\' and '/' both separators,
// joined, cut and compared without a path library; and the program's command-line options.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/guid.h"

namespace calvora {

bool is_path_separator(wchar_t c);
/// A character with its letter case folded, the same whatever the process locale is: every
/// comparison of folder texts that ignores case (adding, removing, prefixes) folds with this.
wchar_t fold_case(wchar_t c);
/// a and b with exactly one separator where they meet ('/' when neither has one).
std::wstring join_path(const std::wstring& a, const std::wstring& b);
/// The text without its last n components; texts shorter than 3 characters unchanged.
std::wstring strip_path_components(const std::wstring& text, std::size_t n);
/// The last n components with the separator in front of them; the whole text when it has fewer.
std::wstring path_tail(const std::wstring& text, std::size_t n);
/// The text before its first separator (a separator in the first position does not count).
std::wstring first_path_component(const std::wstring& text);
/// The extended-length form of a path ("\\?\" or "\\?\UNC\"); '|' becomes ';'.
std::wstring to_long_path(const std::wstring& text);
/// Whether `text` begins with `prefix` path-wise and without regard to case: one leading
/// separator of each is skipped, separators match each other, and the prefix must end at a
/// component boundary of the text, so "abc" is no prefix of "abcd/x.log".
bool path_starts_with(const std::wstring& text, const std::wstring& prefix);
/// Whether `text` holds `part` as whole path components, ignoring case ("p1" is in "a/p1/b"
/// and in "a/p1", not in "a/p10").
bool path_contains_components(const std::wstring& text, const std::wstring& part);
/// A name listed by a dispatcher that may be joined below a local folder: relative, no '\',
/// no "." or ".." component, no NUL, no empty component (a single leading '/' is allowed).
bool is_safe_relative_name(const std::wstring& name);

/// The folder of a remote run below the dispatcher's results folder: the GUID without braces
/// and the project folder's last three components. The product core uploads a run's inputs
/// there and the queue copies its results back from there, so both take it from here.
std::wstring remote_folder_for(const GUID& guid, const std::wstring& folder);

/// The value of an option on a command line: the first occurrence counts; after a double
/// quote the value runs to the next double quote, otherwise to the next blank, else to the end.
std::wstring command_line_option(const std::wstring& command_line, const std::wstring& option);
/// Records the process's arguments as its command line (once, at start).
void set_process_command_line(int argc, char** argv);
/// The process's command line: its arguments joined with blanks, quoted where they hold one.
const std::wstring& process_command_line();
/// The folder of the running program; empty when it cannot be found.
std::wstring program_folder();
/// The platform folder for a program folder and a "/bin:" value (development layout: a
/// program folder ending in HALVEX\64\bin).
std::wstring platform_folder_for(const std::wstring& program_folder, const std::wstring& bin_option);
/// The platform folder of this process.
std::wstring platform_folder();

}  // namespace calvora
