# Panelor's Qt dialogs drawn by ui-snapshot: each scene writes its picture and its widget tree,
# makes all it shows, and every button shows its whole text or a picture with a tip (a panel's
# float and close buttons too).
include(${SNAPSHOT_CHECK})
snapshot_scenario(library-dialog SUBDIR library NO_WARNINGS CHECK_BUTTONS DUMP dump)
if(NOT dump MATCHES "QTreeWidget \"presets\" [^\n]*Heatsink in air[^\n]*Recent projects[^\n]*a\\.part"
   OR NOT dump MATCHES "QPushButton \"createFromTemplate\" [^\n]* disabled \"Create project\"")
  message(FATAL_ERROR "the library lacks its templates, recent projects or its buttons:\n${dump}")
endif()

snapshot_scenario(project-dialog SUBDIR project NO_WARNINGS CHECK_BUTTONS DUMP dump)
if(NOT dump MATCHES "QGroupBox \"substance 0\" [^\n]*\"Air\"" OR NOT dump MATCHES "QGroupBox \"substance 1\" [^\n]*\"Water\""
   OR NOT dump MATCHES "QTabBar [^\n]*\"Set-up \\* \\| Calculation\"")
  message(FATAL_ERROR "the project dialog lacks its substances or its pages:\n${dump}")
endif()

snapshot_scenario(monitor-console SUBDIR console NO_WARNINGS CHECK_BUTTONS DUMP dump)
if(NOT dump MATCHES "\"Console \\[x\\]\"" OR NOT dump MATCHES "QPlainTextEdit [^\n]*Mesh generation started")
  message(FATAL_ERROR "the monitor shows no console, or not what the solver told it:\n${dump}")
endif()

# The selection is a window of its own, drawn over the monitor and listed after it.
snapshot_scenario(goals-selection SUBDIR goals NO_WARNINGS CHECK_BUTTONS DUMP dump)
if(NOT dump MATCHES "^QMainWindow [^\n]*\"Solver monitor\"\n(.*\n)*QWidget [^\n]*\n  QWidget \"GoalsSelectionDialog\""
   OR NOT dump MATCHES "QListWidget \"selection\" [^\n]*\"Max Temperature \\(Solid\\) 1 \\[ \\] \\| Av Static Pressure 1")
  message(FATAL_ERROR "the goals selection is not shown over the monitor with the goals:\n${dump}")
endif()

snapshot_scenario(refinement-table SUBDIR refinement NO_WARNINGS CHECK_BUTTONS DUMP dump)
if(NOT dump MATCHES "QDockWidget [^\n]*\"Refinement table\"" OR NOT dump MATCHES "\"40 \\| 80 \\| 120 \\*\""
   OR NOT dump MATCHES "QTableWidget [^\n]*\"Iteration . 120 \\|")
  message(FATAL_ERROR "the refinement table does not show the last refinement's counts:\n${dump}")
endif()
