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
function(vok_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${VOK_MODULES_DIR}")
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

# vok_add_program(<name> SOURCES ... [LIBS ...])
function(vok_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vokframework vokplatform ${ARG_LIBS}
                        Qt6::Widgets Qt6::Network Qt6::SerialPort)
  vok_version_stamp(${name})
endfunction()
