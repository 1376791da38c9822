# Included by every UI test folder (folders are added in name order, so a function defined in
# a CMakeLists.txt of its own would not yet exist for platform/gdi).
include_guard(GLOBAL)

# tarnwell_add_ui_test(NAME name SOURCES ... [LIBS ...] [ENV ...] [TIMEOUT s])
# A UI test executable with the harness main; every test gets a CTest timeout.
function(tarnwell_add_ui_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  tarnwell_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} platform_uitest_main GTest::gtest GTest::gmock Threads::Threads)
  tarnwell_use_build_dirs(${T_NAME})
  tarnwell_test_part(${T_NAME} ui)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWELL_LOG_FILE=${CMAKE_BINARY_DIR}/test-state/${T_NAME}/tarnwell.log;TARNWELL_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-state/${T_NAME}/registry;${T_ENV}")
endfunction()
