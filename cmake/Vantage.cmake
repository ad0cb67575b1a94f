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

# Lighter code generation where it costs the most, in the default build type (RelWithDebInfo): the
# test and benchmark programs' own files (and the tests' fixtures) carry line tables only (a failure's
# stack still names function, file and line); the tests' files are optimised with -O1 (the code they
# test, in the libraries, keeps the build type's -O2: the tests' own code is checks and set-up, and its
# optimisation cost most of the build); and g++ leaves out its tracking of variables' values across
# optimised code (-fno-var-tracking-assignments: every type, function, line and local is still
# described; more of the locals show as "optimized out" in a debugger). -DVANTAGE_FULL_DEBUG_INFO=ON
# keeps all of it, to step through optimised code or a test.
option(VANTAGE_FULL_DEBUG_INFO "Full debug information and the build type's optimisation everywhere" OFF)
if(NOT VANTAGE_FULL_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-fno-var-tracking-assignments>)
endif()
# vantage_lighter_build(TARGET [TESTS]): TARGET's own files get the lighter debug information, and with
# TESTS the tests' optimisation level, in the release build too: a test's own code only calls the
# libraries it checks, which keep the build type's level. Under the sanitizers that level is -O0: clang
# compiles the tests' instrumented files about three times quicker than at -O1, which halves the
# sanitizer build, and the tests take about a third more (the instrumented libraries keep -O1).
function(vantage_lighter_build target)
  if(NOT VANTAGE_FULL_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    if("${ARGN}" STREQUAL "TESTS" AND VANTAGE_SANITIZE)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
    elseif("${ARGN}" STREQUAL "TESTS")
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    endif()
  endif()
endfunction()

# vantage_test(NAME LABEL DIR [OWN_PCH] LIBS...): one GoogleTest program from the .cpp files of DIR,
# registered with CTest under LABEL, linked with LIBS (the layer it tests and the fixtures of tests/support/
# it uses) and nothing else. Tests run from the source tree so that fixtures are found by relative path.
# OWN_PCH: the program's flags differ from the other tests' (cmake/Pch.cmake).
function(vantage_test name label dir)
  cmake_parse_arguments(PARSE_ARGV 3 T "OWN_PCH" "" "")
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  vantage_lighter_build(${name} TESTS)
  if(T_OWN_PCH)
    vantage_pch(${name} tests OWN)
  else()
    vantage_pch(${name} tests)
  endif()
  target_compile_definitions(${name} PRIVATE VANTAGE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VANTAGE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()

# vantage_layer(TARGET [OWN_PCH] FOLDERS folder... LINKS dep...): one layer of the stack as its own static
# library, from the .cpp files under the folders, linking only the layers below it (the LINKS), with its
# link check. OWN_PCH: the layer's flags differ from the others' (cmake/Pch.cmake).
function(vantage_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "OWN_PCH" "" "FOLDERS;LINKS")
  vantage_sources(sources ${L_FOLDERS})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_LINKS})
  if(L_OWN_PCH)
    vantage_pch(${target} library OWN)
  else()
    vantage_pch(${target} library)
  endif()
  vantage_link_check(${target})
endfunction()

# vantage_link_check(TARGET): the build links every object of the library, whole, with nothing but the
# layers it links into a program that does nothing (build/layer_links/TARGET). A use of a symbol of a
# layer that is not below fails that link, naming the symbol and the object that uses it.
function(vantage_link_check target)
  if(EMSCRIPTEN)
    return()
  endif()
  set(main "${PROJECT_BINARY_DIR}/layer_links/main.cpp")
  if(NOT EXISTS "${main}")
    file(WRITE "${main}" "// Links one layer whole with the layers below it, and runs nothing.\nint main() { return 0; }\n")
  endif()
  add_executable(layer_links_${target} "${main}")
  set_target_properties(layer_links_${target} PROPERTIES OUTPUT_NAME ${target}
                        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/layer_links")
  target_link_libraries(layer_links_${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
endfunction()
