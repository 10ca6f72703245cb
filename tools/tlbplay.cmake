# tlbplay, the example player for game makers: reader/tlb.h and Allegro 4,
# nothing of the editor.
add_executable(tlbplay ${CMAKE_CURRENT_LIST_DIR}/tlbplay.c)
set_target_properties(tlbplay PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_link_libraries(tlbplay PRIVATE morvek_reader PkgConfig::ALLEGRO)
