# -DKESTREL_SANITIZE=address,undefined builds everything with those sanitizers.
set(KESTREL_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address,undefined,...)")
if(KESTREL_SANITIZE)
    add_compile_options(-fsanitize=${KESTREL_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KESTREL_SANITIZE})
endif()
