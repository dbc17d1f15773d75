# Configures and builds the clang fuzzer tree. A failure here is reported but does not
# stop the g++ build: the fuzz test then fails because the fuzzer is missing.
file(REMOVE ${FUZZER})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${TREE} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX} -DNORVA_ROOT=${NORVA_ROOT}
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(configured EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target serialized_file_fuzzer RESULT_VARIABLE built)
endif()
if(NOT EXISTS ${FUZZER})
  message(WARNING "The serialized-file fuzzer could not be built with ${CLANGXX}; NorvaSerializedFileFuzz will fail.")
endif()
