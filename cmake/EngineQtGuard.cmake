# The engine is standard C++ only. Refuse to configure when one of its sources
# includes a Qt header; tests/engine_no_qt.cmake runs the same scan under CTest.
function(brisolt_check_engine_has_no_qt dir)
    file(GLOB_RECURSE engine_sources CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
    foreach(source IN LISTS engine_sources)
        file(STRINGS "${source}" qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt)")
        if(qt_includes)
            message(FATAL_ERROR "${source} includes a Qt header; the engine must stay free of Qt:\n${qt_includes}")
        endif()
    endforeach()
endfunction()
