# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread model).
# Programs that run during the build (JUCE's code generator) come from the Linux
# install; headers and libraries come only from the MinGW sysroot and the folders
# added to CMAKE_FIND_ROOT_PATH.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (COBALT_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${COBALT_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${COBALT_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER  ${COBALT_MINGW_TRIPLE}-windres)

set (CMAKE_FIND_ROOT_PATH /usr/${COBALT_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Package configs are searched everywhere: JUCE's comes from the Linux install.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Executables and modules carry their own C and C++ runtimes, so nothing needs
# a MinGW DLL beside it.
set (CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
