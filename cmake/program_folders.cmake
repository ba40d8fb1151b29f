# Each folder of DIR with a main.cpp is one program, named after the folder
# and built into build/bin beside the demos: the examples and the user's programs.
include_guard(GLOBAL)

function(unchained_program_folders dir)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/main.cpp)
      get_filename_component(name ${entry} NAME)
      file(GLOB sources CONFIGURE_DEPENDS ${entry}/*.cpp)
      add_executable(${name} ${sources})
      target_link_libraries(${name} PRIVATE unchained_toolkit unchained_platform)
      unchained_warnings(${name})
    endif()
  endforeach()
endfunction()
