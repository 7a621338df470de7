# 32-bit Linux: the product's pointer size, packing and record layout, run under qemu-i386. No extra
# instruction-set flags: like the mingw i686 compiler, Debian's i686 compiler targets a plain i686 (no SSE2,
# x87 floating point), so the scans take the same word-at-a-time paths as the DLL.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# ICU and PCRE2 come from Debian's i386 packages in the multiarch folders.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
