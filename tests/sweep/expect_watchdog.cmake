# Runs the sweep with its time bounds scaled to nothing: the watchdog must stop it, abnormally, with a
# message that names the call in progress.
set(ENV{ZARVO_SWEEP_TIME_SCALE} 1e-9)
execute_process(COMMAND ${SWEEP} --gtest_filter=Sweep.EveryExportKeepsItsPromises
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the sweep finished although no call can meet its bound:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "watchdog: zarvo_[a-z_0-9]+\\([^\n]*\\) still running after")
  message(FATAL_ERROR "the sweep stopped (${status}) without the watchdog's message:\n${out}${err}")
endif()
