# What `cmake --install` puts where, and the Debian package `cpack` makes of it: the two
# programs, the desktop entry, the icons (drawn by yarrow-tool at build time), the
# AppStream metadata and the manual pages. scripts/check_install validates the result.
include(GNUInstallDirs)

set(yarrow_icon_sizes 16 22 24 32 48 64 128 256)
set(yarrow_icons)
foreach(size IN LISTS yarrow_icon_sizes)
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/yarrow.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND yarrow-tool icon ${size} ${icon}
    DEPENDS yarrow-tool
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND yarrow_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(yarrow_icons ALL DEPENDS ${yarrow_icons})

# Manual pages go in compressed, as Debian's policy asks.
set(yarrow_manuals)
foreach(page yarrow.6 yarrow-tool.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/${page} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${page})
  list(APPEND yarrow_manuals ${compressed})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
set(changelog ${PROJECT_BINARY_DIR}/man/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(yarrow_manuals ALL DEPENDS ${yarrow_manuals} ${changelog})

# The player goes where Debian keeps games (PREFIX/games, on the PATH of every user
# there); the makers' tool with the other programs.
install(TARGETS yarrow RUNTIME DESTINATION games)
install(TARGETS yarrow-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/yarrow.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.morrowfen.Yarrow.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/yarrow)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yarrow)
set(CPACK_PACKAGE_VENDOR "Morrowfen")
set(CPACK_PACKAGE_CONTACT "Yarrow maintainers <yarrow@morrowfen.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for role-playing games made with a construction kit")
set(CPACK_PACKAGE_DESCRIPTION "Yarrow plays role-playing games made with a construction kit: tile maps,
event scripts, side-view battles, menus, shops, saves, MIDI music, wave and MP3
sound, from a game's folder or straight from its archive.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, xfonts-shinonome, xfonts-base, xfonts-efont-unicode, xfonts-wqy")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The install check, where its tools are (scripts/deps.sh installs them); not in the
# sanitizer build, whose programs are not the ones people install.
find_program(YARROW_LINTIAN lintian)
find_program(YARROW_APPSTREAMCLI appstreamcli)
find_program(YARROW_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(YARROW_MAN man)
if(YARROW_LINTIAN AND YARROW_APPSTREAMCLI AND YARROW_DESKTOP_FILE_VALIDATE AND YARROW_MAN AND NOT YARROW_SANITIZE)
  add_test(NAME check_install COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_install ${PROJECT_BINARY_DIR})
  set_tests_properties(check_install PROPERTIES LABELS install TIMEOUT 600)
endif()
