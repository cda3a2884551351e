# Runs one driver script with a fresh writable data folder:
#   cmake -DVORNIX=<vornix> -DSCRIPT=<file.lua> -DDATA=<folder> -P RunDriver.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND "${VORNIX}" --headless --drive "${SCRIPT}" --data-dir "${DATA}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: vornix exited with ${rc}")
endif()
