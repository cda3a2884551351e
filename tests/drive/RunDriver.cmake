# Runs one driver script with a fresh writable data folder (RUNS times on the same folder,
# default once):
#   cmake -DVORNIX=<vornix> -DSCRIPT=<file.lua> -DDATA=<folder> [-DRUNS=n] -P RunDriver.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
if(NOT RUNS)
  set(RUNS 1)
endif()
foreach(run RANGE 1 ${RUNS})
  execute_process(COMMAND "${VORNIX}" --headless --drive "${SCRIPT}" --data-dir "${DATA}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT}: vornix exited with ${rc} (run ${run})")
  endif()
endforeach()
