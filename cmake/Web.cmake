# The WebAssembly build's libraries: zlib and SQLite compiled from Debian's source packages by
# scripts/web-deps.sh into VANTAGE_WEB_DEPS (lib/, include/), and Debian's nlohmann-json headers (a link
# to them in the same include folder, so that no other host header is seen).
set(VANTAGE_WEB_DEPS "" CACHE PATH "zlib and SQLite for WebAssembly (made by scripts/web-deps.sh)")
if(NOT EXISTS "${VANTAGE_WEB_DEPS}/lib/libz.a" OR NOT EXISTS "${VANTAGE_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "VANTAGE_WEB_DEPS must name the folder made by scripts/web-deps.sh")
endif()
function(vantage_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${VANTAGE_WEB_DEPS}/lib/${file}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${VANTAGE_WEB_DEPS}/include")
endfunction()
vantage_web_library(ZLIB::ZLIB libz.a)
vantage_web_library(SQLite::SQLite3 libsqlite3.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES "${VANTAGE_WEB_DEPS}/include")
set(VANTAGE_DESKTOP OFF)
set(VANTAGE_BENCH OFF)
# WebAssembly features that every major browser has shipped for at least three years (and node runs):
# native exception handling (C++ exceptions without a call out to JavaScript around every call that may
# throw, as emscripten's default form makes), bulk memory (memcpy and memset as instructions, not calls
# out), non-trapping float-to-int conversions, sign extension and SIMD. The game relies on exceptions
# being caught. Not used: tail calls, threads, GC, 64-bit memory.
set(VANTAGE_WASM_FEATURES -fwasm-exceptions -mbulk-memory -mnontrapping-fptoint -msign-ext -msimd128)
add_compile_options(${VANTAGE_WASM_FEATURES})
add_link_options(${VANTAGE_WASM_FEATURES})
# The whole program is optimised at link time (with -O3 from scripts/web.sh), so the engine's small
# accessors and the frame's loops inline across files: the browser's WebAssembly compilers inline almost
# nothing of their own, so a call left here stays a call. libc++'s strings and streams are instantiated
# in our own code rather than called in emscripten's prebuilt library, which is built for size (each
# character appended or compared was a call there).
add_compile_options(-flto)
add_link_options(-flto)
add_compile_definitions(_LIBCPP_DISABLE_EXTERN_TEMPLATE)
# emscripten's libc++ 13 has the coroutine library only under std::experimental, which clang 14 still
# takes with a deprecation note (engine/routine/Routine.h picks it when <coroutine> is missing).
add_compile_options(-Wno-deprecated-experimental-coroutine)
