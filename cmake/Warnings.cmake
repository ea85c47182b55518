# Warning flags shared by every target of the project.
function(kestrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(KESTREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
