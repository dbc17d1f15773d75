# Helpers that declare engine modules, tests and benchmarks the same way everywhere.

# The layers, lowest first. A library of the build belongs to one layer and
# links only libraries of its own layer or of layers below it; the layer of
# each library is written to <build>/target-layers.txt, and
# tools/check_target_cycles.py --layers fails on any link upwards (and on any
# cycle). docs/modules.md says what each layer holds.
set(NORVA_LAYERS core platform device objects scene scripting modules player playermodules application tests)

# norva_target_layer(<target> <layer>)
function(norva_target_layer target layer)
  if(NOT layer IN_LIST NORVA_LAYERS)
    message(FATAL_ERROR "${target}: layer '${layer}' is not one of: ${NORVA_LAYERS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY NORVA_TARGET_LAYERS "${target} ${layer}")
endfunction()

# Each library's source files follow its layer ("sources <target> <file>..."),
# so that the check also reads their includes: an include of a higher layer's
# header is caught even where no link needs it.
function(_norva_write_target_layers)
  get_property(entries GLOBAL PROPERTY NORVA_TARGET_LAYERS)
  list(JOIN NORVA_LAYERS " " layers)
  set(text "layers ${layers}\nroot ${PROJECT_SOURCE_DIR}\n")
  foreach(entry ${entries})
    string(APPEND text "${entry}\n")
    string(REGEX REPLACE " .*" "" target "${entry}")
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(files)
    foreach(source ${sources})
      if(NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
        list(APPEND files ${source})
      endif()
    endforeach()
    if(files)
      list(JOIN files " " files)
      string(APPEND text "sources ${target} ${files}\n")
    endif()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/target-layers.txt "${text}")
endfunction()
cmake_language(DEFER CALL _norva_write_target_layers)

# norva_add_module(<target> LAYER <layer> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A static library whose public headers are found from the repository root
# (#include "Runtime/Core/Memory/MemoryManager.h").
function(norva_add_module target)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT ARG_LAYER)
    message(FATAL_ERROR "norva_add_module(${target}): LAYER <layer> is missing (one of: ${NORVA_LAYERS})")
  endif()
  norva_target_layer(${target} ${ARG_LAYER})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_PUBLIC_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  endif()
endfunction()

# norva_engine_module(<target> <Identifier>)
# The target's module description file registers itself with
# NORVA_REGISTER_MODULE(<Identifier>, ...). Every program that links the target
# keeps that file, though nothing calls into it: the linker is told to resolve
# its anchor symbol.
function(norva_engine_module target identifier)
  target_link_options(${target} INTERFACE "LINKER:--undefined=NorvaModuleAnchor_${identifier}")
  set_property(GLOBAL APPEND PROPERTY NORVA_ENGINE_MODULE_TARGETS ${target})
endfunction()

# norva_link_all_engine_modules(<target>)
# Links every engine module of the build, wherever it is declared: the link is
# made when the top-level directory has been read completely.
function(norva_link_all_engine_modules target)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _norva_link_all_engine_modules \"${target}\")")
endfunction()

function(_norva_link_all_engine_modules target)
  get_property(modules GLOBAL PROPERTY NORVA_ENGINE_MODULE_TARGETS)
  list(REMOVE_DUPLICATES modules)
  target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# norva_leak_suppressions(<target>)
# Links the leak checker's shared suppressions (tests/Support/LeakSuppressions.cpp)
# into a program that may run under the sanitizer build.
add_library(NorvaLeakSuppressions OBJECT ${PROJECT_SOURCE_DIR}/tests/Support/LeakSuppressions.cpp)
target_include_directories(NorvaLeakSuppressions PRIVATE ${PROJECT_SOURCE_DIR})
norva_target_layer(NorvaLeakSuppressions tests)
function(norva_leak_suppressions target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:NorvaLeakSuppressions>)
endfunction()

# Tests labelled "mesa-jit" draw through Mesa's llvmpipe, whose JIT-compiled code
# allocates blocks from its own frames: the leak checker can neither attribute
# them to a library nor be told to skip them, so these tests run without it.
# Every other test keeps leak detection on.
set(NORVA_MESA_JIT_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# norva_find_python_with(<var> <module> <why>)
# Sets <var> to a Python interpreter that imports <module> (the one CMake found,
# else Debian's /usr/bin/python3); stops with <why> when neither does.
function(norva_find_python_with var module why)
  find_package(Python3 COMPONENTS Interpreter)
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import ${module}" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing EQUAL 0)
      set(${var} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${why}")
endfunction()

# norva_add_gtest(<target> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT VAR=value ...] [TEST_PREFIX prefix.])
# A GoogleTest executable whose cases are discovered by CTest when it runs, their
# CTest names led by the prefix when one is given.
function(norva_add_gtest target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  norva_leak_suppressions(${target})
  # LANG and TZ are pinned by tools/setup.sh for the whole run.
  # One label per test (test discovery flattens lists): "nosan" keeps a test
  # out of the sanitizer run, "mesa-jit" runs it there without leak detection
  # (see NORVA_MESA_JIT_ENVIRONMENT), everything else is "native".
  set(labels native)
  set(environment ${ARG_ENVIRONMENT})
  if("nosan" IN_LIST ARG_LABELS)
    set(labels nosan)
  elseif("mesa-jit" IN_LIST ARG_LABELS)
    set(labels mesa-jit)
    list(APPEND environment ${NORVA_MESA_JIT_ENVIRONMENT})
  endif()
  set(env)
  if(environment)
    set(env ENVIRONMENT "${environment}")
  endif()
  set(prefix)
  if(ARG_TEST_PREFIX)
    set(prefix TEST_PREFIX ${ARG_TEST_PREFIX})
  endif()
  gtest_discover_tests(${target}
    ${prefix}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ${env})
endfunction()

# norva_add_benchmark(<target> SOURCES ... [LIBS ...])
function(norva_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(norva_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
