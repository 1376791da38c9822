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
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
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
#   A file with compile options of its own (e.g. -O3 on one kernel) is left out by CMake
#   itself. Batches follow the order of the sources, so a new file can move others into a
#   batch with new neighbours; the error names both files. Configure with -DTARNWELL_UNITY=OFF
#   to check that every file stands on its own (its includes, its names).
#
# * Line tables only (-g1) for our own objects in RelWithDebInfo (TARNWELL_LINE_TABLES): a
#   failing test's stack, a sanitizer's report and a crash's backtrace still name files and
#   lines, and compiling costs a quarter to a third less. What it drops is the debugger's view
#   of variables and types: configure with -DTARNWELL_LINE_TABLES=OFF to debug with it.
#
# * Test programs' own sources at -O0 in RelWithDebInfo (TARNWELL_TEST_OPT): GoogleTest's
#   macros make large functions that the optimiser spends most of a test batch's time on
#   (-O1 costs a third more than -O0, -O2 half as much again), while the libraries under test
#   keep -O2, so a test's run time hardly moves. A test program whose own code does the heavy
#   work (a reference solution computed in the test) asks for -O1 in one line, after the
#   target is declared:
#       tarnwell_optimise_test(my_tests)
#   -DTARNWELL_TEST_OPT=1 (or 2, or empty for the build type's level) changes it for all.
#
# * A faster linker (TARNWELL_LINKER: auto picks mold, else lld, else the compiler's own).
#
# No precompiled header: next to unity batches it saved under a tenth of a test batch's time,
# and through it g++ 12 reports libstdc++'s inlined string copies (-Warray-bounds) in test code
# that compiles cleanly without it.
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

# Run once at the end of the configuration, when every target of ours is known.
function(_tarnwell_apply_build_cost)
  get_property(targets GLOBAL PROPERTY TARNWELL_OWN_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    if(TARNWELL_LINE_TABLES)
      # After the build type's -g, so it wins.
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    endif()
    if(NOT TARNWELL_TEST_OPT STREQUAL "")
      _tarnwell_is_test_program(${target} is_test)
      if(is_test)
        # After the build type's -O2, so it wins. Only the test's own sources: the code under
        # test comes from its libraries, built as users get it.
        set(level ${TARNWELL_TEST_OPT})
        get_target_property(wanted ${target} TARNWELL_TEST_OPTIMISED)
        if(wanted AND level LESS 1)
          set(level 1)
        endif()
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O${level}>)
      endif()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tarnwell_apply_build_cost)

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
  target_compile_options(${target} ${scope} "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/base/build_dirs.h")
  if(B_TEST_DATA)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${B_TEST_DATA})
    target_compile_definitions(${target} ${scope} TARNWELL_TEST_DATA_REL="${relative}")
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
    target_link_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME}_fuzzer PRIVATE ${F_LIBS})
  endif()
endfunction()

# tarnwell_add_benchmark(NAME name SOURCES ... [LIBS ...]): built, never run by CTest.
function(tarnwell_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT TARNWELL_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  tarnwell_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
