# What `cmake --install` puts in place: the three programs, the web player, the desktop entry,
# the tile library's MIME type, the thumbnailer entry, the AppStream metadata,
# the icon (drawn at build time by desktop/icon.cpp at each installed size),
# the manual pages (compressed at build time), the changelog and the licence;
# and `cpack -G DEB`, a Debian package of the same files, stripped, that
# declares the runtime packages dpkg-shlibdeps finds.
include(GNUInstallDirs)

set(MORVEK_APPSTREAM_ID invalid.morvek.Morvek)  # the project owns no domain; .invalid is reserved for that

install(TARGETS morvek tlbtool tlbplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/desktop/morvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/morvek-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME morvek.xml)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/morvek.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${MORVEK_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/docs/library.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The web player for pages of one's own, as its npm package holds it.
install(FILES ${MORVEK_WEB_PACKAGE}/tlb.wasm ${MORVEK_WEB_PACKAGE}/tlb-player.js ${MORVEK_WEB_PACKAGE}/tlb-player.d.ts
        ${MORVEK_WEB_PACKAGE}/README.md ${MORVEK_WEB_PACKAGE}/package.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/morvek/web)

# Manual pages and the changelog go in compressed, without a time stamp, as Debian wants them.
find_program(MORVEK_GZIP gzip REQUIRED)
set(morvek_compressed)
foreach(source docs/morvek.1 docs/tlbtool.1 docs/tlbplay.1 desktop/changelog)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${copy}
    COMMAND ${MORVEK_GZIP} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name}")
  list(APPEND morvek_compressed ${copy}.gz)
endforeach()
add_custom_target(morvek_compressed_files ALL DEPENDS ${morvek_compressed})
install(FILES ${CMAKE_BINARY_DIR}/compressed/morvek.1.gz ${CMAKE_BINARY_DIR}/compressed/tlbtool.1.gz
        ${CMAKE_BINARY_DIR}/compressed/tlbplay.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# Lines of at most 80 characters, as the package's description shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Morvek builds tile libraries (*.tlb): animation frames cut from PNG and PCX\n"
       "pictures, stored in encodings made for planar 256-colour screens, with the\n"
       "library's colours and colour-cycling ranges. The editor plays the library and\n"
       "cycles its colours in a window scaled by whole numbers; tlbtool builds,\n"
       "inspects, checks and exports libraries from the command line, and tlbplay\n"
       "plays them as a game would.")
set(CPACK_PACKAGE_CONTACT "Morvek developers <developers@morvek.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Every runtime package the programs link to (Allegro 4, libpng, giflib, zlib, X11, libc), each once, as
# dpkg-shlibdeps finds it with its lowest version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
