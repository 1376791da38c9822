# Runs the snapshot tool on the CAD-to-1D grids and checks the picture and the dump: two grids
# in the window and no note of anything that could not be made.
include(${SNAPSHOT_CHECK})
snapshot_scenario(cad1d-grids TIMEOUT 100 NO_WARNINGS PROBLEMS "not converted" DUMP dump)
if(NOT dump MATCHES "\"TarnwellGrid\"[^\n]*\n +\"TarnwellGrid\"")
  message(FATAL_ERROR "the dump does not show the two grids:\n${dump}")
endif()
