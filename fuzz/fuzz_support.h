// fuzz_support.h - what the fuzz targets share: hostile bytes as a file the loaders can open,
// and the outcome of the last input for the replay driver.
#ifndef QUILLBROOK_FUZZ_SUPPORT_H
#define QUILLBROOK_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>

// Replaces the contents of one in-memory file (made once per process) with the given bytes and
// returns a path that opens it ("/proc/self/fd/N"). Each open of the path starts at byte 0.
// Aborts when the file cannot be made or written: the run would test nothing.
const char* fuzzFilePath(const std::uint8_t* data, std::size_t size);

// Set by each harness for the replay driver: 1 when the last input loaded, 0 when it was refused.
extern int fuzzLastInputLoaded;

#endif
