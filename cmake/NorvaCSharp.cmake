# C# assemblies compiled with Debian's mcs, and the embedded Mono (Boehm) runtime.

find_program(NORVA_MCS mcs REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO_HEADERS REQUIRED mono-2)
find_library(NORVA_MONOBOEHM_LIBRARY monoboehm-2.0 REQUIRED)

# The script runtime: Mono's embedding headers with the Boehm-collector library.
if(NOT TARGET Norva::Mono)
  add_library(Norva::Mono INTERFACE IMPORTED GLOBAL)
  target_include_directories(Norva::Mono INTERFACE ${MONO_HEADERS_INCLUDE_DIRS})
  target_compile_definitions(Norva::Mono INTERFACE _REENTRANT)
  target_link_libraries(Norva::Mono INTERFACE ${NORVA_MONOBOEHM_LIBRARY} m pthread)
endif()

# norva_add_csharp(<name> [UNSAFE] SOURCES ... [REFERENCES ...] [OUTPUT_DIR dir] [TARGET library|exe])
# Compiles <name>.dll (or .exe) with mcs; REFERENCES are other norva_add_csharp names or
# framework assembly names (System.Core, ...).
function(norva_add_csharp name)
  cmake_parse_arguments(ARG "UNSAFE" "OUTPUT_DIR;TARGET" "SOURCES;REFERENCES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${PROJECT_BINARY_DIR}/Managed)
  endif()
  if(NOT ARG_TARGET)
    set(ARG_TARGET library)
  endif()
  if(ARG_TARGET STREQUAL "exe")
    set(out ${ARG_OUTPUT_DIR}/${name}.exe)
  else()
    set(out ${ARG_OUTPUT_DIR}/${name}.dll)
  endif()
  set(srcs)
  foreach(s ${ARG_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND srcs ${abs})
  endforeach()
  set(refs)
  set(ref_deps)
  foreach(r ${ARG_REFERENCES})
    if(TARGET csharp_${r})
      get_target_property(rpath csharp_${r} NORVA_ASSEMBLY)
      list(APPEND refs -r:${rpath})
      list(APPEND ref_deps csharp_${r} ${rpath})
    else()
      list(APPEND refs -r:${r}.dll)
    endif()
  endforeach()
  set(flags)
  if(ARG_UNSAFE)
    list(APPEND flags -unsafe)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
    COMMAND ${NORVA_MCS} -nologo -debug -optimize+ -warnaserror+ ${flags} -target:${ARG_TARGET} -out:${out} ${refs} ${srcs}
    DEPENDS ${srcs} ${ref_deps}
    COMMENT "mcs ${name}"
    VERBATIM)
  add_custom_target(csharp_${name} ALL DEPENDS ${out})
  set_target_properties(csharp_${name} PROPERTIES NORVA_ASSEMBLY ${out})
endfunction()

# norva_add_scene_data(<target> DIR <folder> [SCRIPTS <name>...] DESCRIPTION <file> [COMMENT text])
# A player data folder for a test scene: the engine's assembly and the scene's scripts
# (norva_add_csharp names; a scene without scripts has the engine's alone) under
# Managed/, then the objects the description lists, written by the data writer.
function(norva_add_scene_data target)
  cmake_parse_arguments(ARG "" "DIR;DESCRIPTION;COMMENT" "SCRIPTS" ${ARGN})
  get_target_property(engine csharp_NorvaEngine NORVA_ASSEMBLY)
  set(assemblies ${engine} ${engine}.mdb)
  set(script_deps)
  foreach(name ${ARG_SCRIPTS})
    get_target_property(scripts csharp_${name} NORVA_ASSEMBLY)
    list(APPEND assemblies ${scripts} ${scripts}.mdb)
    list(APPEND script_deps csharp_${name} ${scripts})
  endforeach()
  add_custom_command(OUTPUT ${ARG_DIR}/mainData
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ARG_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIR}/Managed
    COMMAND ${CMAKE_COMMAND} -E copy ${assemblies} ${ARG_DIR}/Managed
    COMMAND norva-datawriter --out ${ARG_DIR} --managed ${ARG_DIR}/Managed ${ARG_DESCRIPTION}
    DEPENDS ${ARG_DESCRIPTION} norva-datawriter csharp_NorvaEngine ${engine} ${script_deps}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_DIR}/mainData)
endfunction()

# norva_add_nunit(<name> SOURCES ... [REFERENCES ...])
# An NUnit test assembly run by nunit-console under CTest. The run prints one
# "N passed, N failed" line (CTest cannot read NUnit's own summary).
function(norva_add_nunit name)
  cmake_parse_arguments(ARG "" "" "SOURCES;REFERENCES" ${ARGN})
  find_program(NORVA_NUNIT_CONSOLE nunit-console REQUIRED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  norva_add_csharp(${name} SOURCES ${ARG_SOURCES} OUTPUT_DIR ${dir}
    REFERENCES ${ARG_REFERENCES} /usr/lib/cli/nunit.framework-2.6.3/nunit.framework)
  add_test(NAME ${name}
    COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/run_nunit.py ${NORVA_NUNIT_CONSOLE} ${dir}/${name}.dll
    WORKING_DIRECTORY ${dir})
  set_tests_properties(${name} PROPERTIES LABELS managed TIMEOUT 600)
endfunction()

# norva_copy_builtin_resources(<target> <dir>)
# A target that copies the builtin resource file into <dir>/Data, where a player
# started on a data folder inside <dir> looks for it.
function(norva_copy_builtin_resources target dir)
  set(copy "${dir}/Data/norva default resources")
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy ${NORVA_BUILTIN_RESOURCES} ${copy}
    DEPENDS BuiltinResources ${NORVA_BUILTIN_RESOURCES}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${copy})
endfunction()

# norva_copy_assemblies(<target> <dir> <name>...)
# A target that copies the named norva_add_csharp assemblies and their symbols
# into <dir>, where a test's data folder or runtime looks for them.
function(norva_copy_assemblies target dir)
  set(files)
  set(copies)
  set(deps)
  foreach(name ${ARGN})
    get_target_property(assembly csharp_${name} NORVA_ASSEMBLY)
    list(APPEND files ${assembly} ${assembly}.mdb)
    get_filename_component(file ${assembly} NAME)
    list(APPEND copies ${dir}/${file})
    list(APPEND deps csharp_${name} ${assembly})
  endforeach()
  add_custom_command(OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${files} ${dir}
    DEPENDS ${deps}
    VERBATIM)
  add_custom_target(${target} DEPENDS ${copies})
endfunction()

# norva_copy_engine_assembly(<target> <dir>)
# A target that copies NorvaEngine.dll and its symbols into <dir>.
function(norva_copy_engine_assembly target dir)
  norva_copy_assemblies(${target} ${dir} NorvaEngine)
endfunction()
