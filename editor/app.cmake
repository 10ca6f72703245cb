# The editor application: screens, commands and cycling over the data core,
# the toolkit and the graphics layer; and the program itself.
add_library(morvek_app STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/editor_resources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/startup.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/display.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cycle.cpp)
target_link_libraries(morvek_app PUBLIC morvek_core morvek_toolkit morvek_gfx)

add_executable(morvek ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(morvek PRIVATE morvek_app)
set_target_properties(morvek PROPERTIES OUTPUT_NAME morvek)
# the command line (how the window shows the screen, help, version)
target_sources(morvek_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/options.cpp)
