# What makes the program a desktop application once installed: its menu entry, its icon in
# the icon theme (the SVG, and PNGs drawn from it at build time), the software-centre
# metadata.
set(BRISOLT_APP_ID app.brisolt.Files)

install(FILES data/${BRISOLT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${BRISOLT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/brisolt-logo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${BRISOLT_APP_ID}.svg)

add_executable(render-icon tools/render-icon/render_icon.cpp)
target_link_libraries(render-icon PRIVATE Qt6::Gui Qt6::Svg brisolt_warnings)
set(icon_files)
foreach(size 16 24 32 48 64 128 256)
    set(folder ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(png ${folder}/${BRISOLT_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND render-icon ${CMAKE_SOURCE_DIR}/resources/brisolt-logo.svg ${size} ${png}
        DEPENDS render-icon ${CMAKE_SOURCE_DIR}/resources/brisolt-logo.svg
        VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_target(desktop_files ALL DEPENDS ${icon_files})
