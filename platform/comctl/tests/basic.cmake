# Tests of the edit, button, static, list, combo, up-down and progress controls, by themselves
# and made from the dialog templates in res/basic.
tarnwell_add_ui_test(NAME platform_comctl_basic_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/basic_support.cpp ${CMAKE_CURRENT_SOURCE_DIR}/basic_edit_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/basic_controls_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/basic_combo_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/basic_dialog_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/basic_draw_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/basic_scroll_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/basic_interactive_test.cpp
  LIBS platform_comctl platform_gdi TIMEOUT 120)
tarnwell_add_resources(platform_comctl_basic_tests ${CMAKE_CURRENT_SOURCE_DIR}/res/basic)
