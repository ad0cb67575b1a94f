// VANTAGE_THREAD_LOCAL: `thread_local`, except in a WebAssembly build without threads, where there is
// one thread and a plain static is the same thing. (The WebAssembly linker refuses thread-local data
// in a module built with bulk memory but without atomics, which a build without threads has not.)
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VANTAGE_THREAD_LOCAL
#else
#define VANTAGE_THREAD_LOCAL thread_local
#endif
