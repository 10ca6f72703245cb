# What `cmake --install` puts in place: the two programs, the desktop entry,
# the icon (drawn at build time by desktop/icon.cpp at each installed size),
# the manual pages and the licence; and `cpack -G DEB`, a Debian package of
# the same files that declares the runtime packages it needs.
include(GNUInstallDirs)

install(TARGETS morvek tlbtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/desktop/morvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/docs/morvek.1 ${CMAKE_SOURCE_DIR}/docs/tlbtool.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvek RENAME copyright)

add_executable(morvek_icon ${CMAKE_SOURCE_DIR}/desktop/icon.cpp ${CMAKE_SOURCE_DIR}/gfx/icon.cpp)
target_include_directories(morvek_icon PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(morvek_icon PRIVATE PNG::PNG)
set(morvek_icons)
foreach(size 48 128)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/morvek.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:morvek_icon> ${size} ${icon}
    DEPENDS morvek_icon
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND morvek_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(morvek_icon_files ALL DEPENDS ${morvek_icons})

set(CPACK_PACKAGE_NAME morvek)
set(CPACK_PACKAGE_VENDOR "Morvek developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for tile libraries of 256-colour games")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvek builds tile libraries (*.tlb): animation frames cut from PNG and PCX pictures, stored in encodings \
made for planar 256-colour screens, with the library's colours and colour-cycling ranges. The editor plays the \
library and cycles its colours in a window scaled by whole numbers; tlbtool builds, inspects, checks and exports \
libraries from the command line.")
set(CPACK_PACKAGE_CONTACT "Morvek developers <morvek@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The named runtime packages, and whatever else the programs link to, as dpkg-shlibdeps finds it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "liballegro4.4, libpng16-16, zlib1g, libgif7")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
