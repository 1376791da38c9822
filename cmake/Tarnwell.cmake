# Helpers shared by every module's CMakeLists.txt.
include_guard(GLOBAL)

# Adds every direct sub-folder of the current source folder that holds a CMakeLists.txt.
function(tarnwell_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Warnings for our own code; errors too unless TARNWELL_WERROR is off. Every target of ours
# passes through here, which also enrols it for the build-cost measures below.
function(tarnwell_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TARNWELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ takes every file of a unity batch but the batch itself for a header, and so reports
  # each class with a member or base from an anonymous namespace (every test fixture kept
  # file-local) as if a header defined it. Built one file at a time the check still applies.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:$<TARGET_PROPERTY:TARNWELL_BATCHED>>>:-Wno-subobject-linkage>)
  endif()
  set_property(GLOBAL APPEND PROPERTY TARNWELL_OWN_TARGETS ${target})
endfunction()

# ---------------------------------------------------------------------------------------------
# Build cost. A cold build on two cores must stay short as the tree grows; these measures apply
# to every target by themselves, without a line in the module's CMakeLists.txt:
#
# * Unity builds (TARNWELL_UNITY, on by default): the sources of each target are compiled in
#   batches of TARNWELL_UNITY_BATCH files, so the standard library, GoogleTest, Qt and Boost
#   are parsed once per batch instead of once per file. The files of one batch share one
#   translation unit: the file-local names of one (anonymous namespaces, static functions,
#   macros, using-directives) are seen by the next. Prefer distinct names; where code cannot
#   be unified, opt out in one line, after the target is declared:
#       tarnwell_no_unity(my_target)                        # the whole target
#       tarnwell_no_unity(my_target SOURCES odd.cpp)        # single files of it
#   A file with compile options of its own (e.g. -O3 on one kernel) is left out by itself.
#   Batches follow the order of the sources, so a new file can move others into a batch with
#   new neighbours; the error names both files. Configure with -DTARNWELL_UNITY=OFF to check
#   that every file stands on its own (its includes, its names). The build writes the batches
#   itself (_tarnwell_write_unity below) so that the compiler cache can skip the preprocessor.
#   A batch holds up to 64 files, which puts every target of the tree in one: half of what
#   a batch emits is inline and template code its files share, and each further batch of the
#   same target compiles that again (measured on the targets that had two to four batches of
#   16: 0.79 of their CPU time as one batch, 0.86 with 32; up to 2.4 GB per compilation, from
#   1.7). Editing one file recompiles its whole target: configure with
#   -DTARNWELL_UNITY_BATCH=16 for shorter rebuilds while working on a large one.
#
# * Line tables only (-g1) for our own objects in RelWithDebInfo (TARNWELL_LINE_TABLES): a
#   sanitizer's report and a crash's backtrace still name files and lines, and compiling costs a
#   quarter to a third less. Test programs' own sources get none (-g0, a sixth less again at
#   -O0): a test names the file and line of each failure itself; programs built with a
#   sanitizer keep theirs. What it drops is the debugger's view of variables and types (and of
#   the tests' lines): configure with -DTARNWELL_LINE_TABLES=OFF to debug with it.
#
# * Test programs' own sources at -O0 in RelWithDebInfo (TARNWELL_TEST_OPT): GoogleTest's
#   macros make large functions that the optimiser spends most of a test batch's time on
#   (-O1 costs a third more than -O0, -O2 half as much again), while the libraries under test
#   keep -O2, so a test's run time hardly moves. A test program whose own code does the heavy
#   work (a reference solution computed in the test) asks for -O1 in one line, after the
#   target is declared:
#       tarnwell_optimise_test(my_tests)
#   -DTARNWELL_TEST_OPT=1 (or 2, or empty for the build type's level) changes it for all.
#   The scenarios the UI snapshot and presenter programs show (object libraries named
#   *_scenario or *_scenarios) are set-up code of the same kind and compile the same way; the
#   panels and controls they show come from their libraries, optimised.
#
# * A faster linker (TARNWELL_LINKER: auto picks mold, else lld, else the compiler's own).
#
# * A larger compiler heap before its first collection (TARNWELL_COMPILER_HEAP_MB, g++ only,
#   set in the top CMakeLists.txt for every compilation): g++ starts collecting at 128 MB,
#   which a batch passes in its first seconds and then collects again and again; at 1 GB the
#   heavy batches (one to two gigabytes each) collect once or twice. Measured on two cold
#   builds of the tree each way: 6-8 % less CPU for compilations over five seconds, none for
#   small ones, 15-25 % more peak memory for the heavy ones (1.7 GB at most), and objects
#   identical but for the recorded options in their debug information.
#
# * Precompiled headers (TARNWELL_PCH): the standard library, and GoogleTest and GoogleMock
#   where linked, are parsed once for the tree instead of once per translation unit (up to a
#   second and a half of each). Targets that compile alike (optimised or unoptimised test code,
#   test program or not, TARNWELL_SOURCE_DIR asked for or not) share one header, compiled in a
#   small target of its own (tarnwell_pch_*); for that, executables compile as
#   position-independent code. A target with options of its own (a sanitizer, -O1 asked for,
#   -O3 on a kernel) keeps parsing the headers, as does one that opts out:
#       tarnwell_no_pch(my_target)
#   g++ 12 drops the standard library's "#pragma GCC diagnostic" lines from a precompiled
#   header, among them those that silence the optimiser's false alarms about inlined string
#   copies (-Warray-bounds, -Wstringop-overflow). One shows up as an error in a string sum like
#   `MakeText() + " suffix"` whose temporary the optimiser follows into the move; append to a
#   named string there instead (the warning stays on for our code).
#   Every source then sees the whole standard library: configure with -DTARNWELL_UNITY=OFF
#   -DTARNWELL_PCH=OFF to check that each file includes what it uses.
#
# A test program is any executable of ours that links GoogleTest or the UI test harness,
# whichever helper declared it, and a fuzz target's corpus replay driver (CTest runs it; the
# real fuzzer binaries of -DFUZZ=ON keep the build type's level).
# ---------------------------------------------------------------------------------------------

# tarnwell_no_unity(target [SOURCES file...]): compile the target (or those files of it) one
# file at a time.
function(tarnwell_no_unity target)
  cmake_parse_arguments(U "" "" "SOURCES" ${ARGN})
  if(U_SOURCES)
    set_source_files_properties(${U_SOURCES} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  else()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# tarnwell_optimise_test(target): the test program's own sources at -O1 at least (see above).
function(tarnwell_optimise_test target)
  set_target_properties(${target} PROPERTIES TARNWELL_TEST_OPTIMISED ON)
endfunction()

# tarnwell_no_pch(target): the target parses its headers itself (see above).
function(tarnwell_no_pch target)
  set_target_properties(${target} PROPERTIES TARNWELL_NO_PCH ON)
endfunction()

# True when the executable links GoogleTest, the UI test harness or the corpus replay driver.
function(_tarnwell_is_test_program target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^(GTest::|gtest|gmock|platform_uitest|fuzz_replay_main$)")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# True for the object library of UI scenarios (see the build-cost notes above).
function(_tarnwell_is_scenario target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY" AND target MATCHES "_scenarios?$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The headers precompiled for every kind: the standard library headers that most of our
# translation units include, and Boost's smart pointers, function, optional and any, which half
# of them do (reading the header costs the others nothing measurable; half a second for those).
set(TARNWELL_PCH_HEADERS
  <algorithm> <array> <atomic> <cerrno> <charconv> <chrono> <cmath> <condition_variable>
  <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <cwchar> <cwctype> <deque>
  <filesystem> <fstream> <functional> <iterator> <limits> <list> <map> <memory> <mutex>
  <numeric> <optional> <ostream> <random> <regex> <set> <span> <sstream> <string>
  <string_view> <thread> <tuple> <typeindex> <unordered_map> <unordered_set> <utility>
  <variant> <vector>
  <boost/any.hpp> <boost/enable_shared_from_this.hpp> <boost/function.hpp> <boost/make_shared.hpp>
  <boost/optional.hpp> <boost/pointer_cast.hpp> <boost/shared_ptr.hpp> <boost/weak_ptr.hpp>)
# ... and for test programs. (Boost's signals would cost every compilation a fifth of a second
# more to load the header: the third of them that use them would gain about as much as the
# others would lose.)
set(TARNWELL_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# True when the target links the library that says where the build tree is (itself, or through
# an interface library that asked for it).
function(_tarnwell_wants_build_dirs target out)
  get_target_property(own ${target} TARNWELL_BUILD_DIRS)
  if(own)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(TARGET ${lib})
      get_target_property(lib_type ${lib} TYPE)
      get_target_property(lib_dirs ${lib} TARNWELL_BUILD_DIRS)
      if(lib_type STREQUAL "INTERFACE_LIBRARY" AND lib_dirs)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The target's compile options that a shared precompiled header must have been made with too:
# all but warnings and the ones this file adds (the directory's own are everybody's).
function(_tarnwell_own_options target out)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(common DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  set(own)
  foreach(option IN LISTS options)
    if(option MATCHES "^-W" OR option MATCHES "TARNWELL|UNITY_BUILD" OR option IN_LIST common
       OR option STREQUAL CMAKE_CXX_COMPILE_OPTIONS_PIC
       OR option MATCHES "^\\$<\\$<CONFIG:RelWithDebInfo>:-(g[01]|O[0-9])>$")
      continue()
    endif()
    list(APPEND own ${option})
  endforeach()
  set(${out} "${own}" PARENT_SCOPE)
endfunction()

# Declares `owner` (named by _tarnwell_pch_for), the target that compiles the precompiled header
# shared by targets of its kind: an object library of one empty file with the flags they have.
function(_tarnwell_add_pch_owner owner)
  set(source ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled only for its precompiled header.\n")
  add_library(${owner} OBJECT ${source})
  set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${owner} PRIVATE -Wall -Wextra $<$<BOOL:${TARNWELL_WERROR}>:-Werror>)
  # Made as the code that uses it is: the unoptimised test code without debug information (a
  # header made with line tables would serve it too, but costs more to make), the optimised
  # code at the build type's level with line tables.
  if(owner MATCHES "^tarnwell_pch_O0")
    if(TARNWELL_LINE_TABLES AND NOT TARNWELL_SANITIZE)
      target_compile_options(${owner} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g0>)
    elseif(TARNWELL_LINE_TABLES)
      target_compile_options(${owner} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    endif()
    target_compile_options(${owner} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  elseif(TARNWELL_LINE_TABLES)
    target_compile_options(${owner} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
  set(headers)
  if(owner MATCHES "_dirs$")
    # First, as the forced include it stands for would be.
    target_include_directories(${owner} PRIVATE ${CMAKE_SOURCE_DIR})
    list(APPEND headers [["platform/base/build_dirs.h"]])
  endif()
  list(APPEND headers ${TARNWELL_PCH_HEADERS})
  if(owner MATCHES "_test")
    target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
    list(APPEND headers ${TARNWELL_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${owner} PRIVATE ${headers})
  # The compiler cache hashes every file a compilation read, a header of 100-200 MB included:
  # half a second of each compilation that uses it, more than the cache's own work. Given a
  # checksum beside the header (CCACHE_PCH_EXTSUM, set with the launcher), it hashes that
  # instead. Written once the header is made; the targets using it wait for it (below).
  set(gch ${CMAKE_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx.gch)
  add_custom_command(OUTPUT ${gch}.sum
    COMMAND ${CMAKE_COMMAND} -DGCH=${gch} -P ${CMAKE_SOURCE_DIR}/cmake/pch-sum.cmake
    DEPENDS ${owner} ${gch} ${CMAKE_SOURCE_DIR}/cmake/pch-sum.cmake
    COMMENT "Checksum of ${owner}'s precompiled header" VERBATIM)
  add_custom_target(${owner}_sum DEPENDS ${gch}.sum)
endfunction()

# The name of the shared precompiled header the target can use, in `out` ("" when it has none:
# it is optimised, compiles unlike the others or opted out), and in `units` about how many
# translation units it has.
function(_tarnwell_pch_for target level out units)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(opted_out ${target} TARNWELL_NO_PCH)
  get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  _tarnwell_own_options(${target} own_options)
  if(opted_out OR own_pch OR reused OR own_options)
    return()
  endif()
  # Unoptimised test code (level 0) or code at the build type's own level (level ""): the few
  # test programs at -O1 are not worth a header of their own.
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(NOT (level STREQUAL "0" OR level STREQUAL "") OR NOT CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo"
     OR NOT pic
     OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  if(level STREQUAL "0")
    set(owner tarnwell_pch_O0)
  else()
    set(owner tarnwell_pch_opt)
  endif()
  # GoogleTest's headers only where its definitions are (they decide what the headers declare).
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^(GTest::|gtest|gmock|platform_uitest)")
      string(APPEND owner "_test")
      break()
    endif()
  endforeach()
  _tarnwell_wants_build_dirs(${target} dirs)
  if(dirs)
    string(APPEND owner "_dirs")
  endif()
  # (Unity batches are sources of their own by now: one translation unit each.)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources n)
  set(${out} ${owner} PARENT_SCOPE)
  set(${units} ${n} PARENT_SCOPE)
endfunction()

# Every target declared below `dir`, in `out`.
function(_tarnwell_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _tarnwell_targets_below(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The first property of the target's source file `path` that gives it compile settings of its
# own (a file that opted out of batches included), in `out`; "" for none.
function(_tarnwell_source_settings target path out)
  set(${out} "" PARENT_SCOPE)
  foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED COMPILE_OPTIONS
                   COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES OBJECT_DEPENDS)
    get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
    if(value AND NOT value STREQUAL "NOTFOUND")
      set(${out} ${property} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The unity batches of a target, written here instead of by CMake: CMake's batches include
# each file by its absolute path, so their text differs from one clone of the tree to the next
# and the compiler cache could only match them after running the preprocessor. Ours include
# each file by its path below the source folder, so the cache can take its key from the
# compiler's own list of the headers read (depend mode) and never preprocess twice. Batches
# follow CMake's rules: the sources in their order, TARNWELL_UNITY_BATCH per batch, and files
# left out that opted out or carry options of their own.
function(_tarnwell_write_unity target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT size)
    set(size ${TARNWELL_UNITY_BATCH})
  endif()
  set(kept)
  set(batches)
  set(count 0)
  foreach(src IN LISTS sources)
    set(alone FALSE)
    if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      set(alone TRUE)
    else()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(NOT EXISTS ${path} OR relative MATCHES "^\\.\\./")
        set(alone TRUE)  # generated, or outside the tree
      else()
        _tarnwell_source_settings(${target} ${path} own)
        if(own)
          set(alone TRUE)
        endif()
      endif()
    endif()
    if(alone)
      list(APPEND kept ${src})
      continue()
    endif()
    # (A batch is one list element: its files joined by "|".)
    if(count EQUAL 0)
      list(APPEND batches ${relative})
    else()
      list(POP_BACK batches open)
      list(APPEND batches "${open}|${relative}")
    endif()
    math(EXPR count "(${count} + 1) % ${size}")
  endforeach()
  set(units)
  set(index 0)
  foreach(batch IN LISTS batches)
    string(REPLACE "|" ";" files "${batch}")
    set(text "/* Generated by the build: one translation unit of ${target}'s sources. */\n")
    foreach(file IN LISTS files)
      string(APPEND text "#include \"${file}\"\n")
    endforeach()
    set(unit ${binary_dir}/${target}_batches/unity_${index}.cxx)
    # Rewritten only when its text changes, so configuring again recompiles nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "@text@" @ONLY)
    list(APPEND units ${unit})
    math(EXPR index "${index} + 1")
  endforeach()
  if(NOT units)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF TARNWELL_BATCHED ON)
  # The batches name their files from the top of the tree.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# Run once at the end of the configuration, when every target of ours is known.
function(_tarnwell_apply_build_cost)
  _tarnwell_group_tests()
  _tarnwell_targets_below(${CMAKE_SOURCE_DIR} all_targets)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      _tarnwell_write_unity(${target})
    endif()
  endforeach()
  get_property(targets GLOBAL PROPERTY TARNWELL_OWN_TARGETS)
  list(REMOVE_DUPLICATES targets)
  set(owners)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    if(TARNWELL_LINE_TABLES)
      # After the build type's -g, so it wins.
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    endif()
    set(level "")
    if(NOT TARNWELL_TEST_OPT STREQUAL "")
      _tarnwell_is_test_program(${target} is_test)
      if(NOT is_test)
        _tarnwell_is_scenario(${target} is_test)
      endif()
      if(is_test)
        # After the build type's -O2, so it wins. Only the test's own sources: the code under
        # test comes from its libraries, built as users get it.
        set(level ${TARNWELL_TEST_OPT})
        get_target_property(wanted ${target} TARNWELL_TEST_OPTIMISED)
        if(wanted AND level LESS 1)
          set(level 1)
        endif()
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O${level}>)
        # Nor debug information for that code: a test reports its failures by file and line
        # itself, and a sanitizer's program keeps its line tables for its reports.
        get_target_property(own_options ${target} COMPILE_OPTIONS)
        if(TARNWELL_LINE_TABLES AND NOT TARNWELL_SANITIZE AND NOT "${own_options}" MATCHES "-fsanitize")
          target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g0>)
        endif()
      endif()
    endif()
    # (g++ only: the cache needs other options for another compiler's precompiled headers.)
    if(TARNWELL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      _tarnwell_pch_for(${target} "${level}" owner units)
      if(owner)
        set_target_properties(${target} PROPERTIES TARNWELL_PCH_OWNER ${owner})
        list(APPEND owners ${owner})
        math(EXPR units_${owner} "${units_${owner}} + ${units}")
      endif()
    endif()
  endforeach()
  # Making a shared header costs about what ten translation units save by it: only kinds with
  # more units than that get one.
  list(REMOVE_DUPLICATES owners)
  foreach(owner IN LISTS owners)
    if(units_${owner} GREATER 10)
      _tarnwell_add_pch_owner(${owner})
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(owner ${target} TARNWELL_PCH_OWNER)
    if(owner AND TARGET ${owner})
      # Programs compile as position-independent code (as Qt asks of the programs using it
      # anyway), not as position-independent executables: a precompiled header serves only
      # compilations made alike, so this lets them share the libraries' ones.
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
      endif()
      target_precompile_headers(${target} REUSE_FROM ${owner})
      add_dependencies(${target} ${owner}_sum)
      if(owner MATCHES "_dirs$")
        set_target_properties(${target} PROPERTIES TARNWELL_PCH_HAS_BUILD_DIRS ON)
      endif()
    endif()
  endforeach()
endfunction()
# Deferred twice, so that it runs after the calls other folders defer to the top folder too
# (targets those declare).
function(_tarnwell_defer_build_cost)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tarnwell_apply_build_cost)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tarnwell_defer_build_cost)

# tarnwell_use_build_dirs(target [TEST_DATA dir]): TARNWELL_SOURCE_DIR, TARNWELL_BINARY_DIR (and
# with TEST_DATA, TARNWELL_TEST_DATA_DIR) for the target's sources, found at run time (see
# platform/base/build_dirs.h): no absolute path of this tree is compiled into an object, so a
# second clone of the same commit finds its objects in the compiler cache.
function(tarnwell_use_build_dirs target)
  cmake_parse_arguments(B "" "TEST_DATA" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} platform_build_dirs)
  set_target_properties(${target} PROPERTIES TARNWELL_BUILD_DIRS ON)
  # Forced into every source, unless the precompiled header the target uses begins with it: a
  # header included ahead of the precompiled one would keep the compiler from using that.
  target_compile_options(${target} ${scope}
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TARNWELL_PCH_HAS_BUILD_DIRS>>>:SHELL:-include ${CMAKE_SOURCE_DIR}/platform/base/build_dirs.h>")
  if(B_TEST_DATA)
    # A definition in a source of the program rather than a macro for all of them, so that
    # test programs with different folders still compile alike (and share a precompiled header).
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${B_TEST_DATA})
    set_target_properties(${target} PROPERTIES TARNWELL_TEST_DATA "${relative}")
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_data.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT [[
// Generated by the build: where this program's test data sit, below the source tree.
#include "platform/base/build_dirs.h"

const char* tarnwell_build::TestDataRelative() { return "@relative@"; }
]] @ONLY)
    target_sources(${target} ${scope} ${source})
  endif()
endfunction()

# tarnwell_path_definition(target NAME BINARY|SOURCE path): NAME for the target's sources is a
# `const char*` naming that path of the build (BINARY; generator expressions such as
# $<TARGET_FILE:x> are welcome) or source tree (SOURCE; an empty path stays ""), found at run
# time like TARNWELL_BINARY_DIR, so that no absolute path is compiled in.
function(tarnwell_path_definition target name tree path)
  tarnwell_use_build_dirs(${target})
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  if(tree STREQUAL "BINARY")
    target_compile_definitions(${target} ${scope}
      "${name}=(::tarnwell_build::BinaryPath(\"$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>\"))")
  elseif(path STREQUAL "" OR path MATCHES "-NOTFOUND$")
    target_compile_definitions(${target} ${scope} "${name}=\"\"")
  else()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    target_compile_definitions(${target} ${scope} "${name}=(::tarnwell_build::SourcePath(\"${relative}\"))")
  endif()
endfunction()

# ---------------------------------------------------------------------------------------------
# Shared test executables (TARNWELL_TEST_GROUPS). Test programs compile alone into a program of
# their own, and so compile again everything they share with the next: a third of their machine
# code is inline and template code that another test program compiles too, and each translation
# unit pays a second for the GoogleTest headers' templates. So the test programs of one module
# group (platform/, panels/, ... : the first folder below the top) that are declared alike are
# linked into one executable per group and kind (GoogleTest's main or the UI harness's), whose
# sources are batched together. Each test program stays a CTest test of its own, with its name,
# labels, environment, time limit and process: its file is a link to the shared executable,
# which, started by that name (or with --tarnwell-part=NAME), runs only the tests defined in that
# program's source files, with its test data folder (platform/testgroup). The program's own
# target still exists, outside the default build, for a developer who wants it alone:
#     cmake --build build --target my_tests
# A test program stays alone when it is declared unlike the others: compile definitions or
# options of its own, -O1 asked for, no unity batches or no shared precompiled header, a
# resource pack, generated sources, sources with properties of their own, a main of its own,
# link options, or a folder with compile definitions of its own. The files of a shared
# executable share unity batches with the other programs' files: keep file-local names distinct
# across a module group too (the compiler names both files), or keep the program alone in one
# line, after it is declared:
#     tarnwell_test_alone(my_tests)
# -DTARNWELL_TEST_GROUPS_VERBOSE=ON says at configure time why each program stays alone;
# -DTARNWELL_TEST_GROUPS=OFF gives every test program its own executable again.
# ---------------------------------------------------------------------------------------------

# tarnwell_test_part(target kind): the test program may join the shared executable of its module
# group and kind (gtest or ui).
function(tarnwell_test_part target kind)
  file(RELATIVE_PATH below ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" module_group "${below}")
  if(kind STREQUAL "ui")
    set(group ${module_group}_shared_ui_tests)
  else()
    set(group ${module_group}_shared_tests)
  endif()
  set_target_properties(${target} PROPERTIES TARNWELL_TEST_KIND ${kind} TARNWELL_TEST_GROUP ${group})
  set_property(GLOBAL APPEND PROPERTY TARNWELL_TEST_PARTS ${target})
  # Its file may be a link to a shared executable (a build of the program alone on demand, or
  # after it left its group): the linker must not write through that link.
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE:${target}> VERBATIM)
endfunction()

# tarnwell_test_alone(target): the test program keeps an executable of its own (see above), for
# code that cannot share a translation unit with the rest of its module group.
function(tarnwell_test_alone target)
  set_target_properties(${target} PROPERTIES TARNWELL_TEST_ALONE ON)
endfunction()

# Why the test program `target` must stay alone, in `out` ("" when it can join).
function(_tarnwell_part_alone target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(alone ${target} TARNWELL_TEST_ALONE)
  if(alone)
    set(${out} "asked to" PARENT_SCOPE)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(standard ${target} CXX_STANDARD)
  if(standard AND NOT standard STREQUAL CMAKE_CXX_STANDARD)
    set(${out} "C++${standard}" PARENT_SCOPE)
    return()
  endif()
  # Paths named for the tests (tarnwell_path_definition) go to the whole shared executable; any
  # other definition may change what a header declares.
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    set(definitions "")
  endif()
  foreach(definition IN LISTS definitions)
    if(NOT definition MATCHES "^[A-Za-z0-9_]+=(\\(::tarnwell_build::(Source|Binary)Path\\(|\"\"$)")
      set(${out} "definition ${definition}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  # (The folders' link options, the linker among them, are the top folder's.)
  get_target_property(link_options ${target} LINK_OPTIONS)
  get_directory_property(top_link_options DIRECTORY ${CMAKE_SOURCE_DIR} LINK_OPTIONS)
  if(link_options AND NOT "${link_options}" STREQUAL "${top_link_options}")
    set(${out} "link options ${link_options}" PARENT_SCOPE)
    return()
  endif()
  # (Its link is made beside the shared executable, by its own name.)
  foreach(property OUTPUT_NAME RUNTIME_OUTPUT_DIRECTORY SUFFIX)
    get_target_property(value ${target} ${property})
    if(value AND NOT (property STREQUAL "RUNTIME_OUTPUT_DIRECTORY" AND value STREQUAL CMAKE_RUNTIME_OUTPUT_DIRECTORY))
      set(${out} "${property} ${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(property LINK_DIRECTORIES PRECOMPILE_HEADERS
                   PRECOMPILE_HEADERS_REUSE_FROM TARNWELL_NO_PCH TARNWELL_TEST_OPTIMISED AUTOUIC AUTORCC
                   INTERFACE_SOURCES)
    get_target_property(value ${target} ${property})
    if(value)
      set(${out} "${property}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    set(${out} "no unity batches" PARENT_SCOPE)
    return()
  endif()
  # The options every test program has (warnings, the build-dirs header); any other is its own.
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(common DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  foreach(option IN LISTS options)
    if(NOT option MATCHES "^-W(all|extra|error)$" AND NOT option MATCHES "TARNWELL_BATCHED|TARNWELL_PCH_HAS_BUILD_DIRS"
       AND NOT option IN_LIST common)
      set(${out} "option ${option}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_directory_property(here DIRECTORY ${source_dir} ${property})
    get_directory_property(top DIRECTORY ${CMAKE_SOURCE_DIR} ${property})
    if(NOT "${here}" STREQUAL "${top}")
      set(${out} "folder ${property}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_property(packs GLOBAL PROPERTY TARNWELL_RESOURCE_PACKS)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib IN_LIST packs)
      set(${out} "resource pack ${lib}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "${target}_test_data\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    if(src MATCHES "\\$<" OR NOT EXISTS ${path} OR relative MATCHES "^\\.\\./" OR in_build EQUAL 0)
      set(${out} "generated source ${src}" PARENT_SCOPE)
      return()
    endif()
    _tarnwell_source_settings(${target} ${path} own)
    if(own)
      set(${out} "${own} of ${src}" PARENT_SCOPE)
      return()
    endif()
    if(path MATCHES "\\.(cpp|cc|cxx)$")
      file(READ ${path} text)
      if(text MATCHES "(^|\n)[ \t]*int[ \t]+main[ \t]*\\(")
        set(${out} "a main of its own in ${src}" PARENT_SCOPE)
        return()
      endif()
    elseif(NOT path MATCHES "\\.(h|hpp)$")
      set(${out} "source ${src}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Links the test programs that can join into one executable per module group and kind.
function(_tarnwell_group_tests)
  if(NOT TARNWELL_TEST_GROUPS)
    return()
  endif()
  get_property(parts GLOBAL PROPERTY TARNWELL_TEST_PARTS)
  set(groups)
  foreach(part IN LISTS parts)
    _tarnwell_part_alone(${part} why)
    if(why)
      if(TARNWELL_TEST_GROUPS_VERBOSE)
        message(STATUS "Test program ${part} stays alone: ${why}")
      endif()
      continue()
    endif()
    get_target_property(group ${part} TARNWELL_TEST_GROUP)
    # A path of the same name but another value as a program already in the group: alone.
    get_target_property(definitions ${part} COMPILE_DEFINITIONS)
    if(NOT definitions)
      set(definitions "")
    endif()
    set(clash "")
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "=.*" "" name "${definition}")
      if(DEFINED definition_${group}_${name} AND NOT "${definition_${group}_${name}}" STREQUAL "${definition}")
        set(clash ${name})
      endif()
    endforeach()
    if(clash)
      if(TARNWELL_TEST_GROUPS_VERBOSE)
        message(STATUS "Test program ${part} stays alone: ${clash} differs in ${group}")
      endif()
      continue()
    endif()
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "=.*" "" name "${definition}")
      set(definition_${group}_${name} "${definition}")
    endforeach()
    list(APPEND groups ${group})
    list(APPEND members_${group} ${part})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    list(LENGTH members_${group} n)
    if(n LESS 2)
      continue()
    endif()
    set(exe ${group})
    set(sources)
    set(table "")
    set(index 0)
    set(entries "")
    set(automoc OFF)
    add_executable(${exe})
    foreach(part IN LISTS members_${group})
      get_target_property(source_dir ${part} SOURCE_DIR)
      get_target_property(part_sources ${part} SOURCES)
      set(files "")
      foreach(src IN LISTS part_sources)
        if(src MATCHES "${part}_test_data\\.cpp$")
          continue()
        endif()
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
        if(NOT path IN_LIST sources)
          list(APPEND sources ${path})
        endif()
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        string(APPEND files "\"${relative}\", ")
      endforeach()
      # (Set by tarnwell_use_build_dirs for a program with test data.)
      get_target_property(data ${part} TARNWELL_TEST_DATA)
      if(NOT data)
        set(data "")
      endif()
      string(APPEND table "const char* const files_${index}[] = {${files}nullptr};\n")
      string(APPEND entries "    {\"${part}\", \"${data}\", files_${index}},\n")
      math(EXPR index "${index} + 1")
      get_target_property(libs ${part} LINK_LIBRARIES)
      foreach(lib IN LISTS libs)
        # (Skips the markers CMake records around libraries linked from another folder.)
        if(NOT lib MATCHES "^::@" AND NOT lib MATCHES "^(GTest::gtest_main|platform_uitest_main)$")
          target_link_libraries(${exe} PRIVATE ${lib})
        endif()
      endforeach()
      get_target_property(definitions ${part} COMPILE_DEFINITIONS)
      if(definitions)
        target_compile_definitions(${exe} PRIVATE ${definitions})
      endif()
      get_target_property(dirs ${part} INCLUDE_DIRECTORIES)
      if(dirs)
        target_include_directories(${exe} PRIVATE ${dirs})
      endif()
      get_target_property(deps ${part} MANUALLY_ADDED_DEPENDENCIES)
      if(deps)
        add_dependencies(${exe} ${deps})
      endif()
      get_target_property(moc ${part} AUTOMOC)
      if(moc)
        set(automoc ON)
      endif()
      # The program's own file becomes a link to the shared executable, which runs the part its
      # name says: every test and tool that starts the program by name still does. The program
      # alone is built on demand only (and then stands in for the link until the shared
      # executable links again).
      set_target_properties(${part} PROPERTIES EXCLUDE_FROM_ALL ON)
      add_custom_command(TARGET ${exe} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${exe}> $<TARGET_FILE_DIR:${exe}>/${part}
        VERBATIM)
    endforeach()
    set(parts_source ${CMAKE_BINARY_DIR}/test-groups/${exe}_parts.cpp)
    file(CONFIGURE OUTPUT ${parts_source} CONTENT [[
// Generated by the build: the test programs linked into @exe@.
#include "platform/base/build_dirs.h"
#include "platform/testgroup/test_group.h"

namespace {
@table@
const tarnwell_test::Part kParts[] = {
@entries@    {nullptr, nullptr, nullptr},
};
}  // namespace

const tarnwell_test::Part* tarnwell_test::Parts() { return kParts; }

const char* tarnwell_build::TestDataRelative() {
  const tarnwell_test::Part* part = tarnwell_test::SelectedPart();
  return part ? part->data_relative : "";
}
]] @ONLY)
    list(GET members_${group} 0 first)
    get_target_property(kind ${first} TARNWELL_TEST_KIND)
    if(kind STREQUAL "ui")
      target_link_libraries(${exe} PRIVATE platform_uitest_main platform_test_group)
    else()
      target_link_libraries(${exe} PRIVATE platform_test_group_main)
    endif()
    target_sources(${exe} PRIVATE ${sources} ${parts_source})
    set_target_properties(${exe} PROPERTIES AUTOMOC ${automoc})
    tarnwell_warnings(${exe})
    tarnwell_use_build_dirs(${exe})
  endforeach()
endfunction()

# tarnwell_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [TIMEOUT s])
# One GoogleTest executable per module, registered with CTest as one test. Tests never
# touch the user's own log or registry: both default into the build tree (a test may
# still point them at a temporary folder of its own).
function(tarnwell_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  # Test data sit in the module's tests/data, whether the test is declared by the module
  # or by its tests/ folder.
  get_filename_component(here ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(here STREQUAL "tests")
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/data)
  else()
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  tarnwell_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  tarnwell_use_build_dirs(${T_NAME} TEST_DATA ${data_dir})
  tarnwell_test_part(${T_NAME} gtest)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWELL_LOG_FILE=${CMAKE_BINARY_DIR}/test-state/${T_NAME}/tarnwell.log;TARNWELL_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-state/${T_NAME}/registry;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tarnwell_add_fuzzer(NAME name SOURCES ... [LIBS ...] CORPUS dir)
# The entry point LLVMFuzzerTestOneInput is linked into a replay driver that
# runs every file of the seed corpus as an ordinary CTest test (which also fails when
# the target leaves files in its temporary folder); with -DFUZZ=ON
# (clang) a real libFuzzer binary with ASan and UBSan is built beside it.
function(tarnwell_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  # The replay driver's main is compiled once for every target.
  if(NOT TARGET fuzz_replay_main)
    add_library(fuzz_replay_main STATIC ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    tarnwell_warnings(fuzz_replay_main)
  endif()
  add_executable(${F_NAME}_replay ${F_SOURCES})
  tarnwell_warnings(${F_NAME}_replay)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS} fuzz_replay_main)
  add_test(NAME fuzz_replay_${F_NAME}
    COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE:${F_NAME}_replay> -DCORPUS=${F_CORPUS}
            -DSCRATCH=${CMAKE_BINARY_DIR}/test-state/fuzz_replay_${F_NAME}/tmp
            -P ${CMAKE_SOURCE_DIR}/fuzz/replay_clean.cmake)
  set_tests_properties(fuzz_replay_${F_NAME} PROPERTIES TIMEOUT 300 LABELS fuzz)
  if(FUZZ)
    add_executable(${F_NAME}_fuzzer ${F_SOURCES})
    tarnwell_warnings(${F_NAME}_fuzzer)
    target_link_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME}_fuzzer PRIVATE ${F_LIBS})
  endif()
endfunction()

# tarnwell_add_benchmark(NAME name SOURCES ... [LIBS ...]): built on demand, never run by CTest.
function(tarnwell_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT TARNWELL_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  # Run by hand, never by the tests: outside the default build (which CI pays for), and built
  # on demand, one by name or all with the target `benchmarks`.
  add_executable(${B_NAME} EXCLUDE_FROM_ALL ${B_SOURCES})
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${B_NAME})
  tarnwell_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
