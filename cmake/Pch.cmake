# Precompiled headers: the standard library headers most files reach and, for the test programs and
# their fixtures, GoogleTest with its mocks, each compiled once and shared by every target of its kind.
# They only spare parsing: no file relies on them for an include, and a build with -DVANTAGE_PCH=OFF
# shows a file that would.
# ccache users need "sloppiness = pch_defines,time_macros" (README).
# clang takes a precompiled header only with the flags it was made with: the fuzz build's libraries
# carry coverage flags the test programs do not have, so fuzz/CMakeLists.txt gives the libraries' one
# and every library that shares it (the list VANTAGE_PCH_LIBRARY_USERS) the same flags.
option(VANTAGE_PCH "Precompile the standard library and GoogleTest headers" ON)

if(VANTAGE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # libstdc++'s character copies switch these three off with diagnostic pragmas, which a g++ 12
  # precompiled header does not keep (g++ 13 does): left on, they report the library's own false
  # positives in std::string. The build with VANTAGE_PCH=OFF keeps them.
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# The standard library headers most files reach through the game's own headers. Only the standard
# library and GoogleTest: a file still includes what it uses.
set(VANTAGE_PCH_LIBRARY <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <functional> <iomanip> <limits> <map> <memory> <optional> <set> <sstream> <stdexcept> <string>
    <string_view> <system_error> <typeindex> <unordered_map> <utility> <vector>)
if(NOT EMSCRIPTEN) # emscripten's libc++ has it only under std::experimental (engine/routine/Routine.h)
  list(APPEND VANTAGE_PCH_LIBRARY <coroutine>)
endif()
set(VANTAGE_PCH_TESTS ${VANTAGE_PCH_LIBRARY} <gmock/gmock.h> <gtest/gtest.h>)

# Each is compiled by a small object library with the project's compile flags and no definitions of its
# own, so that a target adding definitions (its data folder, say) can still use it.
if(VANTAGE_PCH)
  set(pch_main "${PROJECT_BINARY_DIR}/pch/pch.cpp")
  if(NOT EXISTS "${pch_main}")
    file(WRITE "${pch_main}" "// Compiles the precompiled header of its target (cmake/Pch.cmake).\n")
  endif()
  add_library(vantage_pch_library OBJECT "${pch_main}")
  target_precompile_headers(vantage_pch_library PRIVATE ${VANTAGE_PCH_LIBRARY})
  if(NOT EMSCRIPTEN)
    add_library(vantage_pch_tests OBJECT "${pch_main}")
    target_link_libraries(vantage_pch_tests PRIVATE GTest::gtest GTest::gmock)
    vantage_lighter_build(vantage_pch_tests TESTS)
    target_precompile_headers(vantage_pch_tests PRIVATE ${VANTAGE_PCH_TESTS})
  endif()
  if(NOT EMSCRIPTEN AND VANTAGE_BENCH)
    # The benchmarks' files carry the tests' lighter debug information (cmake/Vantage.cmake).
    add_library(vantage_pch_benchmarks OBJECT "${pch_main}")
    vantage_lighter_build(vantage_pch_benchmarks)
    target_precompile_headers(vantage_pch_benchmarks PRIVATE ${VANTAGE_PCH_LIBRARY})
  endif()
endif()

# vantage_pch(TARGET library|tests|benchmarks [OWN]): TARGET's files are compiled with the shared precompiled
# header, or with OWN, with a copy of their own: for a target that defines what changes the standard
# headers (SDL's flags define _REENTRANT), which the shared one cannot serve.
function(vantage_pch target kind)
  if(NOT VANTAGE_PCH)
    return()
  endif()
  if("${ARGN}" STREQUAL "OWN")
    set(headers ${VANTAGE_PCH_LIBRARY})
    if(kind STREQUAL "tests")
      set(headers ${VANTAGE_PCH_TESTS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM vantage_pch_${kind})
    if(kind STREQUAL "library")
      set_property(GLOBAL APPEND PROPERTY VANTAGE_PCH_LIBRARY_USERS ${target})
    endif()
  endif()
endfunction()
