# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads
# flavour, which std::thread needs). scripts/windows passes the folder of
# the Windows libraries it built as TARVIK_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix)

set(TARVIK_WINDOWS_PREFIX "" CACHE PATH "Where scripts/windows installed the Windows libraries")
# Test compiles read this file again; they must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVIK_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${TARVIK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the Windows libraries' .pc files.
if(TARVIK_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${TARVIK_WINDOWS_PREFIX}/lib/pkgconfig")
endif()

# Tests run under Wine.
find_program(TARVIK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TARVIK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVIK_WINE64})
endif()
