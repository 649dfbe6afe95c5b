# Runs the benchmark program BENCH, only the benchmarks FILTER selects, with
# the collections' folder pointed at one that does not exist: the program
# must end normally, each of those benchmarks skipped with the line that
# names the missing file.
execute_process(COMMAND ${BENCH} --benchmark_list_tests=true --benchmark_filter=${FILTER}
                OUTPUT_VARIABLE names RESULT_VARIABLE listed)
string(REGEX MATCHALL "[^\n]+" names "${names}")
list(LENGTH names expected)
if(NOT listed EQUAL 0 OR expected EQUAL 0)
  message(FATAL_ERROR "${BENCH} lists no benchmark for '${FILTER}'")
endif()

set(folder "/nonexistent/dravi-collections")
set(ENV{DRAVI_COLLECTIONS} "${folder}")
execute_process(COMMAND ${BENCH} --benchmark_filter=${FILTER}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BENCH} ended with '${status}' without the collections:\n${out}${err}")
endif()
string(REGEX MATCHALL "ERROR OCCURRED: 'missing collection ${folder}/[^']+'" skips "${out}")
list(LENGTH skips skipped)
if(NOT skipped EQUAL expected)
  message(FATAL_ERROR "${skipped} of ${expected} benchmarks skipped for the missing collections:\n${out}${err}")
endif()
