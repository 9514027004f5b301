# The platform line's checks, each made to fail on purpose by one way past it, in a probe tree of
# its own; the same checks pass a probe that keeps to the line.
#   cmake -DSOURCE=<project> -DWORK=<dir> -DCXX=<c++> -DAR=<ar> -DNM=<nm> -DPLATFORM=<lib> -P this
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# expect(NAME PASS|FAIL REASON command...): the command's outcome and, for a failure, its reason.
function(expect name outcome reason)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    set(failures "${failures}\n  ${name}: refused a probe that keeps to the line:\n${said}" PARENT_SCOPE)
  elseif(outcome STREQUAL "FAIL" AND result EQUAL 0)
    set(failures "${failures}\n  ${name}: let the probe through" PARENT_SCOPE)
  elseif(outcome STREQUAL "FAIL" AND NOT said MATCHES "${reason}")
    set(failures "${failures}\n  ${name}: refused it without saying \"${reason}\":\n${said}" PARENT_SCOPE)
  endif()
endfunction()

# The text: one probe source a case.
function(include_case name outcome reason text)
  file(WRITE ${WORK}/${name}.cpp "${text}\nint probe_${name}() { return 0; }\n")
  file(WRITE ${WORK}/${name}.txt "${WORK}/${name}.cpp")
  expect(${name} ${outcome} "${reason}" ${CMAKE_COMMAND} -DLIST=${WORK}/${name}.txt
    -P ${SOURCE}/cmake/CheckGameIncludes.cmake)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

include_case(backend_header FAIL "a backend's own header" "#include \"platform/sdl/Backend.h\"")
include_case(backend_other_case FAIL "a backend's own header" "#include \"Platform/Win32/Win32.h\"")
include_case(backend_spaced FAIL "a backend's own header" "  #  include <platform/sdl/X11Present.h>")
include_case(macro_include FAIL "through a macro"
  "#define BACKEND \"platform/sdl/Backend.h\"\n#include BACKEND")
include_case(capital_windows FAIL "a system header" "#include <Windows.h>")
include_case(sdl_header FAIL "a system header" "#include <SDL.h>")
include_case(socket_header FAIL "a system header" "#include <sys/socket.h>")
include_case(keeps_to_the_line PASS "" "#include <cstdint>\n#include <string>\n#include \"platform/Window.h\"")

# The race and the flyers reach the shell, the screens and the network only through their door.
function(inner_case name outcome reason dir text)
  file(MAKE_DIRECTORY ${WORK}/${dir})
  file(WRITE ${WORK}/${dir}/${name}.cpp "${text}\nint probe_${name}() { return 0; }\n")
  file(WRITE ${WORK}/${name}.txt "${WORK}/${dir}/${name}.cpp")
  expect(${name} ${outcome} "${reason}" ${CMAKE_COMMAND} -DLIST=${WORK}/${name}.txt
    -P ${SOURCE}/cmake/CheckGameIncludes.cmake)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

inner_case(race_shell FAIL "past its door" race "#include \"shell/ScreenState.h\"")
inner_case(race_screens FAIL "past its door" race "#include \"screens/MenuScreen.h\"")
inner_case(flyer_net FAIL "past its door" flyer "#include \"net/NetPeer.h\"")
inner_case(flyer_net_other_case FAIL "past its door" flyer "#  include \"Net/NetPeer.h\"")
inner_case(race_up_and_over FAIL "past its door" race "#include \"../shell/Globals.h\"")
inner_case(race_own_and_protocol PASS "" race
  "#include \"race/RaceDoor.h\"\n#include \"protocol/Protocol.h\"\n#include \"flyer/Flyer.h\"")
# The shell may include them all.
inner_case(shell_net PASS "" shell "#include \"net/NetPeer.h\"\n#include \"screens/MenuScreen.h\"")

# What the build made: a probe library with one hand-declared call each.
function(symbol_case name outcome reason text)
  file(WRITE ${WORK}/${name}_sym.cpp "${text}\n")
  execute_process(COMMAND ${CXX} -std=c++17 -O1 -I${SOURCE}/src -c ${WORK}/${name}_sym.cpp -o ${WORK}/${name}.o
    RESULT_VARIABLE compiled ERROR_VARIABLE err)
  if(NOT compiled EQUAL 0)
    set(failures "${failures}\n  ${name}: the probe did not compile:\n${err}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${AR} rcs ${WORK}/lib${name}.a ${WORK}/${name}.o)
  expect(${name} ${outcome} "${reason}" ${CMAKE_COMMAND} -DNM=${NM} -DGAME=${WORK}/lib${name}.a
    -DPLATFORM=${PLATFORM} -P ${SOURCE}/cmake/CheckGameSymbols.cmake)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

symbol_case(sdl_call FAIL "SDL_GetTicks" "#include <cstdint>
extern \"C\" uint32_t SDL_GetTicks(void);
uint32_t probeTicks() { return SDL_GetTicks(); }")
symbol_case(socket_call FAIL "connect" "struct sockaddr;
extern \"C\" int connect(int, const sockaddr*, unsigned);
int probeConnect(int s) { return connect(s, nullptr, 0); }")
symbol_case(x11_call FAIL "XOpenDisplay" "extern \"C\" void* XOpenDisplay(const char*);
void* probeDisplay() { return XOpenDisplay(nullptr); }")
# The Windows build's imports: the C runtime's through its DLL may be called, the Win32 API's and
# Winsock's not, whatever the import looks like.
symbol_case(win32_import FAIL "__imp_CreateWindowExA" "extern \"C\" void* __imp_CreateWindowExA;
void* probeWindow() { return __imp_CreateWindowExA; }")
symbol_case(winsock_import FAIL "__imp_connect" "extern \"C\" void* __imp_connect;
void* probeConnect() { return __imp_connect; }")
symbol_case(c_runtime_imports PASS "" "extern \"C\" void* __imp_tolower;
extern \"C\" void* __imp___acrt_iob_func;
extern \"C\" int __mingw_vsnprintf(char*, unsigned long, const char*, __builtin_va_list);
void* probeRuntime() { return __mingw_vsnprintf ? __imp_tolower : __imp___acrt_iob_func; }")
# The platform's own functions and the runtime are what a game file may call.
symbol_case(runtime_and_platform PASS "" "#include <cstdio>
#include <string>
#include \"platform/Surface.h\"
std::string probeName(const char* path) {
    Surface picture = loadPicture(path);
    std::printf(\"%d\\n\", picture.width);
    return std::string(path) + \".bmp\";
}")

if(failures)
  message(FATAL_ERROR "The platform line's checks:${failures}")
endif()
