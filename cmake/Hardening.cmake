# Debian's default hardening (what dpkg-buildflags prints), for every target of the project:
# position-independent executables, a stack protector, read-only relocations bound at start-up,
# and the checked variants of the C library's string and memory functions.
option(KESTREL_HARDENING "Build with Debian's default hardening flags" ON)

# True where _FORTIFY_SOURCE applies: glibc's checked functions need optimisation (at -O0 its
# headers warn, which -Werror turns into a failed build), and the sanitizers bring checks of
# their own that the checked functions would bypass. A generator expression, for tests too.
if(KESTREL_HARDENING AND NOT KESTREL_SANITIZE)
    set(KESTREL_FORTIFIED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
else()
    set(KESTREL_FORTIFIED "0")
endif()

if(KESTREL_HARDENING)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # A compiler that defines its own level (some distributions' do) would otherwise warn.
    add_compile_options("$<${KESTREL_FORTIFIED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# `cmake --install --strip` (and CPack's CPACK_STRIP_FILES) leave the compiler's .comment and
# .note sections in the program; this removes them from TARGET as installed in COMPONENT, as
# Debian's dh_strip does.
function(kestrel_install_strip_sections target component)
    set(installed
        "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    --remove-section=.note \"${installed}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT ${component})
endfunction()
