# The data core shared by the editor and tlbtool: the library, encoders and
# decoders, picture import, library files and the frame command flows.
add_library(morvek_core STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/library.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/encode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/decode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/picture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/libfile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/flows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/listing.cpp)
target_link_libraries(morvek_core PUBLIC PNG::PNG ZLIB::ZLIB)
