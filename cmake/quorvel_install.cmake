# What `make install` (cmake --install) puts under the prefix, and nothing
# else: the program in bin/, its data in share/quorvel/ (the bundled fonts and
# our own icons; themes, highlight queries and the other icons are compiled
# into the program), the Typst compiler it runs in libexec/quorvel/, and the
# desktop entry with its icon. The program finds them from its own path
# (platform/program_files.hpp), so the build tree stages the same folders.

# Our own icons, for drawings looked up by file rather than compiled in.
file(GLOB quorvel_own_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/icons/*.svg)
file(COPY ${quorvel_own_icons} DESTINATION ${QUORVEL_DATA_STAGE}/icons)

if(TARGET quorvel)
  install(TARGETS quorvel RUNTIME DESTINATION bin)
  install(DIRECTORY ${QUORVEL_DATA_STAGE}/ DESTINATION share/quorvel)
  if(EXISTS ${QUORVEL_TYPST_BINARY})
    install(PROGRAMS ${QUORVEL_TYPST_BINARY} DESTINATION libexec/quorvel)
  endif()
  # The marker that makes the installed tree one the update installer may
  # update (libs/org-update/include/org_update/install.hpp); the build tree has none.
  file(WRITE ${CMAKE_BINARY_DIR}/quorvel-install.json "{}\n")
  install(FILES ${CMAKE_BINARY_DIR}/quorvel-install.json DESTINATION share/quorvel)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorvel.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/app-icon.svg DESTINATION share/icons/hicolor/scalable/apps
          RENAME quorvel.svg)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/app-icon.png DESTINATION share/icons/hicolor/128x128/apps
          RENAME quorvel.png)
endif()
