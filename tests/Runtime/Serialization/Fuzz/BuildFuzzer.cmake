# Configures and builds the clang fuzzer tree. A failure here is reported but does not
# stop the g++ build: the fuzz test then fails because the fuzzer is missing.
file(REMOVE ${FUZZER})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${TREE} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX} -DNORVA_ROOT=${NORVA_ROOT}
                RESULT_VARIABLE configured OUTPUT_QUIET)
# The target is named as the fuzzer's file (several fuzzers share the tree).
get_filename_component(target ${FUZZER} NAME)
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${target} RESULT_VARIABLE built)
endif()
if(NOT EXISTS ${FUZZER})
  message(WARNING "The fuzzer ${target} could not be built with ${CLANGXX}; its fuzz test will fail.")
endif()
