# The LX-180's reply decoding and setup-write building, free of widgets.
add_library(voklxq180calc STATIC
  lxq180status.cpp lxq180status.h
  lxq180writes.cpp lxq180writes.h)
target_include_directories(voklxq180calc PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(voklxq180calc PUBLIC Qt6::Core)
