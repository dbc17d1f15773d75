# Configures and builds the clang fuzzer tree. A failure here is reported but does not
# stop the g++ build: the fuzz test then fails because the fuzzer is missing.

# The tree is built while the outer build runs and takes the outer build's job
# limit: the -j the outer Ninja was started with, else CMAKE_BUILD_PARALLEL_LEVEL
# or NORVA_JOBS (tools/setup.sh sets both). Ninja has no job server to share, so
# without a limit the two builds would each fill the machine.
function(outer_job_limit out)
  set(${out} "" PARENT_SCOPE)
  foreach(var CMAKE_BUILD_PARALLEL_LEVEL NORVA_JOBS)
    if("$ENV{${var}}" MATCHES "^[1-9][0-9]*$")
      set(${out} "$ENV{${var}}" PARENT_SCOPE)
      break()
    endif()
  endforeach()
  # Up the process tree (through the shell Ninja runs commands in) to Ninja.
  set(pid self)
  foreach(depth RANGE 3)
    if(NOT EXISTS /proc/${pid}/stat)
      return()
    endif()
    # "pid (name) state ppid ...": the name may hold spaces, so read after the last ')'.
    file(READ /proc/${pid}/stat stat)
    if(NOT stat MATCHES "\\) [A-Za-z] ([0-9]+) [^)]*$")
      return()
    endif()
    set(pid ${CMAKE_MATCH_1})
    file(STRINGS /proc/${pid}/cmdline args)
    list(GET args 0 program)
    get_filename_component(program "${program}" NAME)
    if(program STREQUAL "ninja")
      list(FIND args "-j" at)
      if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET args ${at} jobs)
      else()
        list(FILTER args INCLUDE REGEX "^-j[0-9]+$")
        string(REGEX REPLACE "^-j" "" jobs "${args}")
      endif()
      if(jobs MATCHES "^[1-9][0-9]*$")
        set(${out} ${jobs} PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
endfunction()

file(REMOVE ${FUZZER})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${TREE} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX} -DNORVA_ROOT=${NORVA_ROOT}
                RESULT_VARIABLE configured OUTPUT_QUIET)
# The target is named as the fuzzer's file (several fuzzers share the tree).
get_filename_component(target ${FUZZER} NAME)
outer_job_limit(jobs)
set(parallel)
if(jobs)
  set(parallel --parallel ${jobs})
endif()
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${target} ${parallel} RESULT_VARIABLE built)
endif()
if(NOT EXISTS ${FUZZER})
  message(WARNING "The fuzzer ${target} could not be built with ${CLANGXX}; its fuzz test will fail.")
endif()
