# Holds the direction of the includes between the folders of Source/: a folder includes only
# folders below it in the order below, and the arrows that still run upwards are the ones
# listed (each one a step to remove, never one to add). A new upward include stops the build
# with the file, the line and the two folders.
#   cmake -DSOURCE_DIR=<repo>/Source [-DSTAMP=<file>] -P SourceLayers.cmake

cmake_minimum_required(VERSION 3.20)

# From the bottom of the game to its top ("." is Source/ itself).
set(layers
  Events Settings Profile Gui Game/VisualMode GameObjects Misc GAME Script Dialogs Hints
  Location Game/Diary InGame/Belt InGame .)

# "from>to": upward arrows still present, to be removed (none are left; the list stays
# empty).
set(known_upward)

# Source/CMakeLists.txt reads the two lists above (one library per folder, in this order).
if(SOURCE_LAYERS_ORDER_ONLY)
  return()
endif()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SourceLayers.cmake: SOURCE_DIR is not set")
endif()

set(rank 0)
foreach(layer IN LISTS layers)
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

# The folder of a file below SOURCE_DIR, relative to it ("." for Source/ itself).
function(folder_of file out)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  get_filename_component(folder "${relative}" DIRECTORY)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(errors "")
set(seen "")
foreach(file IN LISTS files)
  folder_of("${file}" from)
  if(NOT DEFINED rank_${from})
    string(APPEND errors "\n  ${file}: the folder '${from}' has no place in the order of cmake/SourceLayers.cmake")
    continue()
  endif()
  get_filename_component(here "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
    # An include names a file beside the includer or below Source/; others lie outside.
    if(EXISTS "${here}/${included}")
      get_filename_component(target "${here}/${included}" ABSOLUTE)
    elseif(EXISTS "${SOURCE_DIR}/${included}")
      get_filename_component(target "${SOURCE_DIR}/${included}" ABSOLUTE)
    else()
      continue()
    endif()
    folder_of("${target}" to)
    if(NOT DEFINED rank_${to} OR NOT rank_${to} GREATER rank_${from})
      continue()
    endif()
    list(APPEND seen "${from}>${to}")
    if(NOT "${from}>${to}" IN_LIST known_upward)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND errors "\n  Source/${shown}: #include \"${included}\" runs up from ${from} to ${to}")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes that run up between the folders of Source/ (a folder includes only "
                      "folders below it; the order is in cmake/SourceLayers.cmake):${errors}")
endif()
# An arrow of the list that no include takes any more belongs off the list, so that it cannot
# come back.
foreach(arrow IN LISTS known_upward)
  if(NOT arrow IN_LIST seen)
    message(WARNING "The upward arrow ${arrow} is gone from Source/: remove it from cmake/SourceLayers.cmake")
  endif()
endforeach()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
