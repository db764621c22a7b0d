# Build functions for the deliverables: the launcher program and the .vok plug-ins.

set(VOK_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# vok_version_stamp(<target>)
# Compiles a marker with the file version into the target, so the version can
# be read from the file on disk without loading it (see platform/windows/fileversion.h).
function(vok_version_stamp target)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_stamp.cpp")
  configure_file("${VOK_CMAKE_DIR}/version_stamp.cpp.in" "${stamp}" @ONLY)
  target_sources(${target} PRIVATE "${stamp}")
endfunction()

# vok_add_plugin(<Deliverable> SOURCES ... [LIBS ...] [OUTPUT_DIR dir])
# Makes <Deliverable>.vok (no lib prefix) in the plug-in folder. Only the two
# C exports are visible; platform and framework link in statically.
# Plug-ins made for the plug-in folder are listed in the global property
# VOK_PLUGIN_TARGETS (see vok_depend_on_all_plugins); those built elsewhere
# (test plug-ins) are not.
function(vok_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${VOK_MODULES_DIR}")
  endif()
  if(ARG_OUTPUT_DIR STREQUAL VOK_MODULES_DIR)
    set_property(GLOBAL APPEND PROPERTY VOK_PLUGIN_TARGETS ${name})
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vokframework vokplatform ${ARG_LIBS}
                        Qt6::Widgets Qt6::Network Qt6::SerialPort)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".vok"
    OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}"
    LINK_DEPENDS "${VOK_CMAKE_DIR}/plugin_exports.map")
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${VOK_CMAKE_DIR}/plugin_exports.map"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--no-undefined")
  vok_version_stamp(${name})
endfunction()

# vok_add_panel(<Deliverable> [MODEL <name>] SOURCES ... [PLUGIN_SOURCES ...] [LIBS ...])
# One device panel: its code as the static library vok<MODEL>, which the
# panel's tests link, and <Deliverable>.vok made of PLUGIN_SOURCES (the two
# exports, plugin.cpp unless given) over that library. MODEL defaults to the
# name of the calling folder; LIBS are the library's public dependencies (the
# panel shell, shared controls).
#
#   vok_add_panel(LX190 SOURCES lx190.cpp lx190.h LIBS vokpanelshell)
function(vok_add_panel name)
  cmake_parse_arguments(ARG "" "MODEL" "SOURCES;PLUGIN_SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vok_add_panel(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "vok_add_panel(${name}): no SOURCES")
  endif()
  if(NOT ARG_MODEL)
    get_filename_component(ARG_MODEL "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  endif()
  if(NOT ARG_PLUGIN_SOURCES)
    set(ARG_PLUGIN_SOURCES plugin.cpp)
  endif()
  set(lib vok${ARG_MODEL})
  add_library(${lib} STATIC ${ARG_SOURCES})
  target_link_libraries(${lib} PUBLIC ${ARG_LIBS})
  vok_add_plugin(${name} SOURCES ${ARG_PLUGIN_SOURCES} LIBS ${lib})
endfunction()

# vok_depend_on_all_plugins(<target>)
# Builds every plug-in of the plug-in folder before target, those declared
# after this call included: the list is read once the whole project is read.
# The target is also compiled with VOK_PLUGIN_FILES, the comma-separated file
# names of those plug-ins.
function(vok_depend_on_all_plugins target)
  # A deferred call reads its arguments' variables when it runs: pass the
  # name as text.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _vok_depend_on_all_plugins [[${target}]])")
endfunction()

function(_vok_depend_on_all_plugins target)
  get_property(plugins GLOBAL PROPERTY VOK_PLUGIN_TARGETS)
  set(files "")
  foreach(plugin IN LISTS plugins)
    add_dependencies(${target} ${plugin})
    list(APPEND files "$<TARGET_FILE_NAME:${plugin}>")
  endforeach()
  list(JOIN files "," files)
  target_compile_definitions(${target} PRIVATE "VOK_PLUGIN_FILES=\"${files}\"")
endfunction()

# vok_add_program(<name> SOURCES ... [LIBS ...])
function(vok_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vokframework vokplatform ${ARG_LIBS}
                        Qt6::Widgets Qt6::Network Qt6::SerialPort)
  vok_version_stamp(${name})
endfunction()
