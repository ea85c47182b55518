# Warning flags shared by every target of the project. Third-party headers (wxWidgets,
# GoogleTest, Google Benchmark, RapidJSON) come in as system include folders, so these flags
# see the project's own code only.
function(kestrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion
        -Wsign-conversion -Wold-style-cast -Wpedantic)
    if(KESTREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
