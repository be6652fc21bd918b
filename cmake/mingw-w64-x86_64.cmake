# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# Test programs run under wine64: ctest and test discovery start every Windows
# executable through CMAKE_CROSSCOMPILING_EMULATOR, with a wine prefix of the
# build's own so no state leaks between builds or into $HOME.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(INKBAND_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex, which the win32 model of
# Debian's mingw-w64 g++ 12 lacks. Its winpthread runtime is linked in statically
# like the rest (see below), so no DLL comes with it.
set(CMAKE_C_COMPILER ${INKBAND_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${INKBAND_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${INKBAND_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${INKBAND_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The AVX2 and AVX-512 kernels keep vectors in 32- and 64-byte stack slots
# when they run short of registers, and GCC may spill them with aligned moves
# (vmovdqa, vmovaps). The 64-bit Windows stack is only 16-byte aligned and
# mingw-w64 GCC cannot realign it, so such a move would fault. The assembler
# (binutils 2.38 and later) encodes every aligned move as its unaligned twin,
# which costs nothing on aligned data; tests/windows/check_vector_moves.sh
# checks the DLL for any that are left.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# The C and C++ runtimes are linked in, so every program and the DLL need only
# the DLLs that Windows itself ships (and wine finds no mingw DLLs anyway).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package puts its loader in /usr/lib/wine; the wine package
# adds a wrapper on the PATH.
find_program(INKBAND_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(INKBAND_WINE)
  # No mono or gecko installer runs when the prefix is created: nothing needs them.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${INKBAND_WINE})
endif()
