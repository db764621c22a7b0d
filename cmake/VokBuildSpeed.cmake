# What keeps a full build short as the plug-ins grow.
#
# Unity builds: a target's sources are compiled in batches, so the Qt headers
# they share are read once per batch instead of once per file (they cost more
# than the code itself). Precompiled headers were measured too: a precompiled
# set of the Qt headers comes to some 200 MB, and loading it in every unit cost
# more system time than it saved. Turn VOK_UNITY_BUILD off to compile file by
# file (a clearer error position while working on one file).
#
# Meta-object compiling: only targets with a Q_OBJECT (or gadget, namespace)
# class in their sources run moc; for the others moc would find nothing and
# still cost a compile unit.
option(VOK_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${VOK_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 24)

# True in out when one of target's sources (or the header beside a source)
# declares a class moc must see.
function(vok_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(found FALSE)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${srcdir}/${src}")
    endif()
    string(REGEX REPLACE "\\.(cpp|h)$" "" stem "${src}")
    foreach(file "${stem}.cpp" "${stem}.h")
      if(EXISTS "${file}")
        file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hits)
          set(found TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vok_tune_targets(<dir>): every target below dir runs moc only when it
# needs to.
function(vok_tune_targets dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    # A batch of one file saves nothing and only hides where an error is.
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 3)
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      vok_needs_moc(${t} needs)
      if(NOT needs)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vok_tune_targets("${sub}")
  endforeach()
endfunction()
