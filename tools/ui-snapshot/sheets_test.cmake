# Runs the snapshot tool on the property sheet and the wizard and checks their pictures and tree
# dumps: the sheet's tab strip with both pages' titles, its first page's filled controls and
# OK, Cancel and Apply; the wizard's first step with Back, Next and Cancel.
include(${SNAPSHOT_CHECK})
snapshot_scenario(property-sheet NO_WARNINGS DUMP sheet)
foreach(want "\"Calculation settings\"" "\"SysTabControl32\"" "id=4111 \"400\"" "id=4112 \"1e-5\""
    "\"Stop at convergence\"" "id=1 \"OK\"" "id=2 \"Cancel\"" "\"&Apply\"")
  string(FIND "${sheet}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${want} in the property sheet:\n${sheet}")
  endif()
endforeach()
snapshot_scenario(wizard SUBDIR wizard NO_WARNINGS DUMP wizard)
foreach(want "\"New study\"" "id=4131 \"Heat sink fins\"" "\"< &Back\"" "\"&Next >\"" "id=2 \"Cancel\"")
  string(FIND "${wizard}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${want} in the wizard:\n${wizard}")
  endif()
endforeach()
