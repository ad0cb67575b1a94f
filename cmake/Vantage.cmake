# Helpers shared by every folder's CMakeLists.

# vantage_sources(OUT DIR...): every .cpp under the given folders (recursively), re-globbed when files appear.
function(vantage_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# vantage_test(NAME LABEL DIR LIBS...): one GoogleTest program from the .cpp files of DIR, registered with
# CTest under LABEL, linked with the shared test support (tests/support/). Tests run from the source tree so that fixtures are found by relative path.
function(vantage_test name label dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} vantage_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VANTAGE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VANTAGE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
