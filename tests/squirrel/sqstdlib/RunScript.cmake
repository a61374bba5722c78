# Runs one script through the interpreter shell and compares what it printed (standard
# output and error together) with the expected text beside it.
# usage: cmake -DSQ=<shell> [-DARGS=<shell switches>] -DSCRIPT=<x.nut> -DEXPECTED=<x.expected>
#        [-DACTUAL_DIR=<dir>] -P RunScript.cmake
# A differing output is kept as <x>.actual in ACTUAL_DIR (the build tree), never beside the
# sources.
if(NOT ACTUAL_DIR)
  set(ACTUAL_DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
separate_arguments(ARGS)
execute_process(COMMAND ${SQ} ${ARGS} ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
# Error reports name the script by the path it was given; the expected text has its name only.
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
if(script_dir)
  string(REPLACE "${script_dir}/" "" out "${out}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  get_filename_component(name ${SCRIPT} NAME_WE)
  file(WRITE ${ACTUAL_DIR}/${name}.actual "${out}")
  message(FATAL_ERROR "output of ${SCRIPT} (exit ${rc}) differs from ${EXPECTED}; "
                      "it is in ${ACTUAL_DIR}/${name}.actual")
endif()
