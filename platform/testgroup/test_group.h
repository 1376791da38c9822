// Test programs that share one executable. The build links the test programs of a folder tree
// into one program, so that they compile together (their common headers and templates once, not
// once each), while every program stays a test of its own: each program's file is a link to the
// shared executable, which, started by that name (or with --tarnwell-part=NAME), runs only the
// tests defined in that part's source files, with that part's test data folder.
#pragma once

namespace tarnwell_test {

/// One test program of a shared executable, as the build lists it.
struct Part {
  const char* name;
  const char* data_relative;  ///< TARNWELL_TEST_DATA_DIR below the source tree ("" for none)
  const char* const* files;   ///< its source files below the source tree, nullptr-terminated
};

/// The parts of this executable, ended by one whose name is nullptr. Empty in a program of
/// its own.
const Part* Parts();

/// The part this process runs (before main too, from its command line); nullptr for none.
const Part* SelectedPart();

/// After ::testing::InitGoogleTest: chooses the part named by --tarnwell-part=NAME (taken out of
/// argv), else by the name the program was started by, and narrows GoogleTest's filter to the
/// tests of that part (and of the filter given, if any). Started by another name, everything
/// runs. False, with the reason on stderr, when the part asked for is unknown or a test of the
/// executable is defined in a file of none of its parts (it would never run).
bool SelectPart(int* argc, char** argv);

/// GoogleTest's filter syntax: patterns with * and ? separated by ':', then optionally '-' and
/// the patterns to leave out.
bool FilterMatches(const char* filter, const char* full_name);

/// True when `file` (as __FILE__ spells it: relative, or with a prefix) names `relative`.
bool SameSourceFile(const char* file, const char* relative);

}  // namespace tarnwell_test
