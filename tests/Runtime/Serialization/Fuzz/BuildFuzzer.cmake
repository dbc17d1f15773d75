# Configures and builds the clang fuzzer tree. A failure here is reported but does not
# stop the g++ build: the fuzz tests then fail because their fuzzers are missing.
# FUZZER names one fuzzer's path, or several joined by "," (one build of the tree).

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

string(REPLACE "," ";" fuzzers "${FUZZER}")
foreach(fuzzer ${fuzzers})
  file(REMOVE ${fuzzer})
endforeach()
# The main build's folder (for assemblies it builds) stays in the tree's cache once given.
set(main_binary_dir)
if(NORVA_MAIN_BINARY_DIR)
  set(main_binary_dir -DNORVA_MAIN_BINARY_DIR=${NORVA_MAIN_BINARY_DIR})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${TREE} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX} -DNORVA_ROOT=${NORVA_ROOT}
                        ${main_binary_dir}
                RESULT_VARIABLE configured OUTPUT_QUIET)
# Each target is named as its fuzzer's file (several fuzzers share the tree).
set(targets)
foreach(fuzzer ${fuzzers})
  get_filename_component(target ${fuzzer} NAME)
  list(APPEND targets ${target})
endforeach()
outer_job_limit(jobs)
set(parallel)
if(jobs)
  set(parallel --parallel ${jobs})
endif()
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${targets} ${parallel} RESULT_VARIABLE built)
endif()
foreach(fuzzer ${fuzzers})
  if(NOT EXISTS ${fuzzer})
    message(WARNING "The fuzzer ${fuzzer} could not be built with ${CLANGXX}; its fuzz test will fail.")
  endif()
endforeach()
