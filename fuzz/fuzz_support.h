// fuzz_support.h - what the fuzz targets share: the outcome of the last input for the replay
// driver. The font targets hand their bytes to the loaders' memory entry points, which read them
// exactly as a file's contents, so every platform fuzzes the same code.
#ifndef QUILLBROOK_FUZZ_SUPPORT_H
#define QUILLBROOK_FUZZ_SUPPORT_H

// Set by each harness for the replay driver: 1 when the last input loaded, 0 when it was refused.
extern int fuzzLastInputLoaded;

#endif
