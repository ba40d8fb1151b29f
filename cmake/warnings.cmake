# Every common warning on our own targets; errors only where UNCHAINED_WERROR asks
# (the presets and CI), so a compiler with new false positives still builds.
option(UNCHAINED_WERROR "treat warnings as errors" OFF)

function(unchained_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(UNCHAINED_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
