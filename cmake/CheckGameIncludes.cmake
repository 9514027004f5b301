# cmake -DLIST=game_files.txt -P CheckGameIncludes.cmake (the file holds a list of sources): fails
# when a game source includes a backend's header (anything under platform/sdl/ or platform/win32/),
# an operating-system, SDL, windowing or third-party header, or anything through a macro, whose
# header no text check can see. Names are compared without regard to case, as Windows and mingw
# find <Windows.h> as <windows.h>. The race and the flyers (race/, flyer/) talk to the rest only
# through their door: they include nothing of the shell, the screens or the network.
cmake_minimum_required(VERSION 3.20)
set(forbidden "sdl|windows|win[a-z0-9]*|ws2[a-z0-9]*|mmsystem|sys/|unistd|fcntl|poll|netdb|netinet/|arpa/|pthread|dlfcn|signal\\.h|fontconfig/|x11/|stb|[a-z]*intrin")
file(READ ${LIST} FILES)
set(bad "")
foreach(file ${FILES})
  string(TOLOWER "${file}" lower_file)
  set(inner OFF)
  if(lower_file MATCHES "(^|/)(race|flyer)/[^/]+$")
    set(inner ON)
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(include|include_next|import)")
  foreach(line ${lines})
    string(TOLOWER "${line}" lower)
    if(NOT lower MATCHES "^[ \t]*#[ \t]*(include|include_next|import)[ \t]*([<\"])([^>\"]*)")
      string(APPEND bad "\n  ${file}: ${line} (an include through a macro)")
    else()
      set(header "${CMAKE_MATCH_3}")
      if(header MATCHES "(^|/)platform/(sdl|win32)/")
        string(APPEND bad "\n  ${file}: ${line} (a backend's own header)")
      elseif(header MATCHES "^(${forbidden})")
        string(APPEND bad "\n  ${file}: ${line} (a system header)")
      elseif(inner AND header MATCHES "(^|/)(shell|screens|net)/")
        string(APPEND bad "\n  ${file}: ${line} (the race reaching past its door)")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Game sources may include only the standard library and the project's "
    "own headers; the system's are reached through src/platform:${bad}")
endif()
