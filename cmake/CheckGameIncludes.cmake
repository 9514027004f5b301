# cmake -DLIST=game_files.txt -P CheckGameIncludes.cmake (the file holds a list of sources): fails when a game source includes an
# operating-system, SDL, windowing or third-party header; those belong to src/platform.
set(forbidden "SDL|windows|win[a-z0-9]*|ws2[a-z0-9]*|mmsystem|sys/|unistd|fcntl|poll|netdb|netinet/|arpa/|pthread|dlfcn|signal\\.h|fontconfig/|X11/|stb|[a-z]*intrin")
file(READ ${LIST} FILES)
set(bad "")
foreach(file ${FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*[<\"](${forbidden})")
      string(APPEND bad "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Game sources may include only the standard library and the project's "
    "own headers; the system's are reached through src/platform:${bad}")
endif()
