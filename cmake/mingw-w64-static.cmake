# Read after project() in the Windows cross build (see mingw-w64.cmake): libraries found by name,
# pkg-config's among them, are the static ones, never the import libraries of DLLs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
