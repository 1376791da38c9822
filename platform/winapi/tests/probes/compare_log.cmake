# Runs a probe program and compares what it printed with its expected log. Lines of the
# expected log that start with "#" are notes (where the reference differs and why).
execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 30)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "probe failed with ${rc}:\n${out}\n${err}")
endif()
file(READ ${EXPECTED} expected)
string(REGEX REPLACE "(^|\n)#[^\n]*" "" expected "${expected}")
string(REGEX REPLACE "^\n+" "" expected "${expected}")
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the probe's log differs from ${EXPECTED}\n--- expected:\n${expected}\n--- printed:\n${out}")
endif()
