# Tests of the bars, lists, trees, tabs, tips and image lists, driven through the UI harness.
tarnwell_add_ui_test(NAME platform_comctl_views_tests
  SOURCES views_support.cpp views_imagelist_test.cpp views_trackbar_test.cpp views_toolbar_test.cpp
          views_tooltip_test.cpp views_treeview_test.cpp views_tab_test.cpp
          views_statusbar_test.cpp views_dialog_test.cpp
          views_header_test.cpp views_listview_test.cpp views_scroll_test.cpp views_readers_test.cpp
  LIBS platform_comctl TIMEOUT 120)
tarnwell_add_resources(platform_comctl_views_tests ${CMAKE_CURRENT_SOURCE_DIR}/res/views)
