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

# Inside a folder of the stack the same rule holds between its own subfolders where the folder has an
# order of its own (below; the files directly in the folder sit on top of its subfolders). A subfolder
# missing from its folder's list is refused, so a new one gets its place when it is made.
set(VANTAGE_SUBLAYERS_engine
  "math|platform|events|routine" # vectors and colours | store, log, files, clock | signals | routines
  "scene"                        # objects, components, the world and its frame
  "assets"                       # data files, asset index, type registry, the scene builder
  "physics|input"                # rigid bodies and raycasts | touches, pointer, screen
  "render"                       # cameras, renderers, materials (the data the renderer draws)
  "ui"                           # canvases, layout, texts, images, buttons, the event system
  "anim"                         # the animator (it animates interface elements too)
  "audio"                        # clips, sources, the mixer
)
set(VANTAGE_SUBLAYERS_app
  "bot|render"                      # the autoplay bot | the GLES 2 renderer
  "runner"                          # the frame loop, its platform contract and the game it runs
  "headless|desktop|web|levels"     # the front ends | the level checker
  "tools"                           # helpers of the tests (take_focus)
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

# Ranks of the subfolders of the folders with an order of their own: sub_<folder>_<sub>; the files
# directly in such a folder rank above every subfolder.
foreach(folder IN LISTS folders)
  if(NOT DEFINED VANTAGE_SUBLAYERS_${folder})
    continue()
  endif()
  set(rank 0)
  foreach(line IN LISTS VANTAGE_SUBLAYERS_${folder})
    string(REPLACE "|" ";" siblings "${line}")
    foreach(sub IN LISTS siblings)
      set(sub_${folder}_${sub} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(sub_${folder}_ ${rank})
  file(GLOB entries RELATIVE "${SOURCE_DIR}/${folder}" "${SOURCE_DIR}/${folder}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/${folder}/${entry}")
      file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/${entry}/*.cpp" "${SOURCE_DIR}/${folder}/${entry}/*.h")
      if(sources AND NOT DEFINED sub_${folder}_${entry})
        list(APPEND problems "${folder}/${entry}/ holds sources but has no place in VANTAGE_SUBLAYERS_${folder} of cmake/CheckLayers.cmake")
      endif()
    endif()
  endforeach()
endforeach()

# The subfolder of `path` (FOLDER/SUB/... -> SUB; a file directly in FOLDER -> empty).
function(subfolder_of path out)
  string(REGEX MATCH "^[^/]+/([^/]+)/" match "${path}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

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
      if(NOT path MATCHES "/" OR NOT DEFINED rank_${target})
        continue() # a file beside this one or a library header
      endif()
      if(target STREQUAL folder)
        if(NOT DEFINED VANTAGE_SUBLAYERS_${folder})
          continue() # the same folder, which has no order inside
        endif()
        subfolder_of("${source}" mine)
        subfolder_of("${path}" theirs)
        if(mine STREQUAL theirs OR NOT DEFINED sub_${folder}_${theirs} OR NOT DEFINED sub_${folder}_${mine})
          continue() # the same subfolder (or one refused above)
        endif()
        if(NOT sub_${folder}_${theirs} LESS sub_${folder}_${mine})
          if(theirs STREQUAL "")
            set(where "the files directly in ${folder}/ are")
          else()
            set(where "${folder}/${theirs}/ is")
          endif()
          list(APPEND problems "${source}: includes \"${path}\", but ${where} not below ${folder}/${mine}/")
        endif()
        continue()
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
                      "The allowed order is the list at the top of cmake/CheckLayers.cmake (and the lists of the "
                      "subfolders below it).")
endif()
message(STATUS "CheckLayers: ${checked} files, every include points down")
