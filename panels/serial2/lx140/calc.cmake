# The LX-140's delay arithmetic: tables, conversions, limits and commands,
# without widgets, for the panel and its tests.
add_library(voklx140calc STATIC lx140delay.cpp lx140delay.h)
target_include_directories(voklx140calc PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(voklx140calc PUBLIC voklink Qt6::Core)
