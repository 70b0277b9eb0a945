# yz_subdirectories(<dir>...): add each sub-folder that has a list file.
function(yz_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# yz_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <label>...] [TIMEOUT <s>])
# One test program; every TEST in it becomes a ctest case named "<name>.<Suite>.<Test>".
# GUI tests run headless.
function(yz_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' own sources are compiled without optimisation and with line tables only: they
  # are most of the build, optimising them takes twice as long, and their run time is spent in
  # the libraries, which keep the build type's flags.
  target_compile_options(${name} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O0;-g1>")
  if(NOT ARG_LABELS)
    set(ARG_LABELS tests)
  endif()
  # The discovery script splits every list it is given, so the labels are put on the cases by
  # a file of our own that ctest reads after the discovered list (<name>_TESTS) exists.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    TEST_LIST ${name}_TESTS
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT ${ARG_TIMEOUT})
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(GENERATE OUTPUT "${labels_file}" CONTENT
    "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# yz_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Built with the tests but never run by ctest: figures are read by hand.
function(yz_add_benchmark name)
  if(NOT YZ_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
