// Where the build tree and its sources are, for tests and the demo tools that read examples
// from the source tree. Found at run time, not compiled in, so that the objects of two clones of
// one commit are the same and a second clone's build is served by the compiler cache.
//
// The build includes this header into every test program (and the tools that ask for it), so
// the names below read as before: TARNWELL_SOURCE_DIR, TARNWELL_BINARY_DIR and
// TARNWELL_TEST_DATA_DIR are expressions giving a `const char*`, not string literals.
#pragma once

namespace tarnwell_build {

/// The source tree: $TARNWELL_SOURCE_DIR, else the one the build tree was configured from.
const char* SourceDir();
/// The build tree: $TARNWELL_BINARY_DIR, else the nearest folder above the running program
/// that holds a CMakeCache.txt.
const char* BinaryDir();
/// SourceDir() joined with a relative path, kept for the life of the process.
const char* SourcePath(const char* relative);
/// BinaryDir() joined with a relative path, kept for the life of the process.
const char* BinaryPath(const char* relative);
/// The test program's data folder relative to the source tree (the build defines it for each
/// test program).
const char* TestDataRelative();

}  // namespace tarnwell_build

#define TARNWELL_SOURCE_DIR (::tarnwell_build::SourceDir())
#define TARNWELL_BINARY_DIR (::tarnwell_build::BinaryDir())
#define TARNWELL_TEST_DATA_DIR (::tarnwell_build::SourcePath(::tarnwell_build::TestDataRelative()))
