# Build flags as INTERFACE targets that the real targets link.
add_library(brisolt_warnings INTERFACE)
target_compile_options(brisolt_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(BRISOLT_WERROR)
    target_compile_options(brisolt_warnings INTERFACE -Werror)
endif()

add_library(brisolt_sanitizers INTERFACE)
if(BRISOLT_SANITIZE)
    target_compile_options(brisolt_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(brisolt_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(BRISOLT_TSAN)
    target_compile_options(brisolt_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(brisolt_sanitizers INTERFACE -fsanitize=thread)
endif()
