# The house rule: a folder includes only folders below it in this stack (and its own files). Folders on
# one line, separated by "|", are side by side and do not include each other. This list is the one place
# the order lives; the test "Layers.IncludesPointDown" runs this script over every source file.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
set(VANTAGE_LAYERS
  "engine"            # our engine layer: knows nothing of the game
  "base"              # singleton base, component base, routine helper, event hub, the flow's interface
  "core"              # save store and record format, storage facades, use statistics, debug log, adapters
  "audio"             # audio manager, channels and the facade's audio half, haptics
  "startup|gameplay"  # start-up (brings up core and audio) | score, experience, bank, ranking, motion
  "puzzle|level"      # rotation, routes, cubes, palettes | level catalogue, generator, chunks
  "ui"                # screen stack, game screens, animation driver, HUD widgets
  "game"              # the game flow controller, level progress, process-wide resets
  "tools"             # the level generator and other content tools
  "app"               # executables: runners, renderer, windows, bot, level checker
  "tests|bench|fuzz"  # everything above may be used here
)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<repository>")
endif()

set(rank 0)
set(folders)
foreach(line IN LISTS VANTAGE_LAYERS)
  string(REPLACE "|" ";" siblings "${line}")
  foreach(folder IN LISTS siblings)
    set(rank_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# Every top-level folder that holds C or C++ sources must have a place in the stack.
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(problems)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${entry}/*.cpp" "${SOURCE_DIR}/${entry}/*.h")
    if(sources AND NOT DEFINED rank_${entry})
      list(APPEND problems "${entry}/ holds sources but has no place in the layer list of cmake/CheckLayers.cmake")
    endif()
  endif()
endforeach()

set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    set(line_no 0)
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${include}")
      string(REGEX MATCH "^[^/]+" target "${path}")
      if(NOT path MATCHES "/" OR target STREQUAL folder OR NOT DEFINED rank_${target})
        continue() # a file beside this one, the same folder, or a library header
      endif()
      if(NOT rank_${target} LESS rank_${folder})
        list(APPEND problems "${source}: includes \"${path}\", but ${target}/ is not below ${folder}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " listing "${problems}")
  message(FATAL_ERROR "CheckLayers: ${count} include(s) point up or sideways:\n  ${listing}\n"
                      "The allowed order is the list at the top of cmake/CheckLayers.cmake.")
endif()
message(STATUS "CheckLayers: ${checked} files, every include points down")
