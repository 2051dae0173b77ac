# Cross-compiles for 64-bit Windows with Debian's mingw-w64 tool chain
# (g++-mingw-w64-x86-64). Programs built with it run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vmk_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vmk_mingw}-gcc)
set(CMAKE_CXX_COMPILER ${_vmk_mingw}-g++)
set(CMAKE_RC_COMPILER ${_vmk_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_vmk_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# With wine, ctest and try_run can run the programs built here.
find_program(VMK_WINE_PROGRAM wine)
if(VMK_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VMK_WINE_PROGRAM})
endif()
