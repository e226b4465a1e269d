# Manual pages, compressed as the system's manual expects.
set(man_files)
foreach(page brisolt-files.1 brisolt-scan.1)
    set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/data/man/${page} ${gz}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}
        VERBATIM)
    list(APPEND man_files ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(man_pages ALL DEPENDS ${man_files})
