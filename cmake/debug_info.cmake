# Debug information stays beside each object (a .dwo file) instead of being
# copied into every program and test that links the platform; gdb and the
# sanitizers' symbolizer find it there. Off for a build whose installed static
# libraries must carry their own debug information without this build tree.
# (A web build's debug information is the WebAssembly module's own.)
option(UNCHAINED_SPLIT_DWARF "keep debug information in .dwo files beside the objects" ON)
if(UNCHAINED_SPLIT_DWARF AND NOT EMSCRIPTEN)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
  # Split DWARF comes with name tables that GNU ld copies whole into each
  # program; lld folds them into one index that gdb reads at start.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld UNCHAINED_HAVE_LLD)
  if(UNCHAINED_HAVE_LLD)
    add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-fuse-ld=lld>
                     $<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--gdb-index>)
  endif()
endif()

# The tests' own code with line tables only: a failure's backtrace still names
# each file and line, the platform and toolkit under test keep their full
# debug information, and the tests compile a third faster.
function(unchained_test_debug_info target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endfunction()
