# The web build (emcmake, the "web" preset): every program becomes NAME.html +
# NAME.js + NAME.wasm, an ordinary function on the page's main thread that
# yields to the browser through ASYNCIFY. The data files come from one shared
# package (scripts/web-build), loaded by each page before its program.
set(UNCHAINED_WEB_DIR ${PROJECT_SOURCE_DIR}/platform/frontend/web)
set(CMAKE_EXECUTABLE_SUFFIX ".html")
# The run time ends programs with exceptions (ProgramExit). They are emscripten's
# JavaScript ones: this binaryen's ASYNCIFY cannot take -fwasm-exceptions.
add_compile_options(-fexceptions)
# ASYNCIFY stays whole-program: a page built without it ran the tours only 5-30%
# faster, and -flto or -msimd128 made them slower (measured against native headless).
add_link_options(
  -fexceptions
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['unchained_page_sleep']"
  -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=['_main','_unchained_picture','_malloc','_free']"
  --js-library ${UNCHAINED_WEB_DIR}/library.js
  --shell-file ${UNCHAINED_WEB_DIR}/shell.html)
