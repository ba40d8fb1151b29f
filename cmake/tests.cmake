# One GoogleTest binary from the .cpp files of one folder of tests/ (not its subfolders).
function(unchained_test_dir name dir)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    UNCHAINED_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    UNCHAINED_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
    UNCHAINED_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  unchained_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
