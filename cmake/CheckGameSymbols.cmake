# cmake -DNM=nm -DGAME=libtalvrin_game.a -DPLATFORM=libtalvrin_platform.a [-DPROGRAM=names]
#   -P CheckGameSymbols.cmake
# Fails when the game library calls anything that neither it nor the platform library defines and
# that is not the C or C++ runtime: an SDL, X11, POSIX socket or Win32 call declared by hand in a
# game file shows here whatever its source looks like. PROGRAM names symbols the program itself
# defines for the library (a ;-list).
cmake_minimum_required(VERSION 3.20)
set(runtime_patterns
  # C++: the standard library, its ABI, operator new and delete, typeinfo and unwinding.
  "^_Z[NK]*S[tabsiod]" "^_ZS[tabsiod]" "^_ZN9__gnu_cxx" "^_ZN10__cxxabiv1" "^_ZTVN10__cxxabiv1" "^_ZT[ISV]St"
  "^_Zn[wa]" "^_Zd[la]" "^__cxa_" "^__gxx_personality" "^_Unwind_" "^__dso_handle$"
  "^_GLOBAL_OFFSET_TABLE_$" "^__stack_chk_fail$" "^__libc_single_threaded$" "^__tls_get_addr$"
  # What the sanitizer and coverage builds add.
  "^__(asan|ubsan|tsan|msan|lsan|sanitizer)_" "^__gcov_" "^__sancov_" "^__(start|stop)___sancov_"
  # The compiler's own helpers (libgcc, compiler-rt).
  "^__(u?div|u?mod|mul|popcount|clz|ctz)[a-z]*[sdt]i[0-9]$")
# The C library's own functions (ISO C), as glibc names them, and nothing of POSIX.
set(c_functions
  memcmp memcpy memmove memset memchr strlen strcmp strncmp strchr strrchr strstr strcpy strncpy
  strtol strtoll strtoul strtoull strtod strtof atoi atol abs labs llabs
  fopen fclose fflush fread fwrite fprintf printf puts fputs fputc putchar snprintf vsnprintf
  sprintf sscanf fgets fgetc getc ungetc feof ferror fseek ftell rewind remove rename
  getenv isalnum isalpha isdigit isspace isupper islower isxdigit ispunct isprint tolower toupper
  malloc free calloc realloc qsort bsearch time clock abort exit atexit rand srand
  stdout stderr stdin __errno_location __assert_fail __isoc99_sscanf __isoc23_strtol __isoc23_strtoll
  __printf_chk __fprintf_chk __snprintf_chk __vsnprintf_chk __sprintf_chk __memcpy_chk
  __memmove_chk __memset_chk __fread_chk __fgets_chk __strcpy_chk
  sqrt sqrtf floor floorf ceil ceilf round roundf lround pow powf fabs fabsf fmod exp log sin cos)
# The Windows cross build (mingw-w64): the C runtime's own names in msvcrt and ucrt (the standard
# streams, errno, the stack probe and mingw's C99 printf family), and a C function called through
# the runtime DLL's import, __imp_<name>. Nothing of the Win32 API or Winsock: their imports
# (__imp_CreateWindowExA, __imp_connect) are refused like any unknown name.
set(windows_c_runtime
  __acrt_iob_func __iob_func _errno ___chkstk_ms __chkstk __local_stdio_printf_options
  __local_stdio_scanf_options __mingw_vfprintf __mingw_vsnprintf __mingw_vsprintf __mingw_vprintf
  __mingw_vsscanf __mingw_printf __mingw_fprintf __mingw_snprintf __mingw_sprintf __mingw_sscanf
  __stdio_common_vfprintf __stdio_common_vsprintf __stdio_common_vsscanf _assert _wassert)

function(symbols_of library option out)
  execute_process(COMMAND ${NM} ${option} ${library} OUTPUT_VARIABLE text RESULT_VARIABLE failed
    ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(names "")
  foreach(line ${lines})
    # "<address> T name", "                 U name", and "file.o:" headers, which have no space.
    if(line MATCHES "^[0-9a-fA-F ]* [A-Za-z] ([^ ]+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

symbols_of(${GAME} --undefined-only needed)
symbols_of(${GAME} --defined-only own)
symbols_of(${PLATFORM} --defined-only platform)
set(bad "")
foreach(name ${needed})
  if(name IN_LIST own OR name IN_LIST platform OR name IN_LIST c_functions OR name IN_LIST PROGRAM)
    continue()
  endif()
  set(imported "${name}")
  if(name MATCHES "^__imp_(.+)$")
    set(imported "${CMAKE_MATCH_1}")
  endif()
  if(imported IN_LIST c_functions OR imported IN_LIST windows_c_runtime)
    continue()
  endif()
  set(allowed OFF)
  foreach(pattern ${runtime_patterns})
    if(name MATCHES "${pattern}")
      set(allowed ON)
      break()
    endif()
  endforeach()
  if(NOT allowed)
    string(APPEND bad "\n  ${name}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "The game library calls what only src/platform may call (neither the game "
    "nor the platform library defines it, and it is not the C or C++ runtime):${bad}")
endif()
