// fuzz_gl.h - the OpenGL stand-in as the fuzz harnesses see it.
//
// Two stand-ins define the gl* entry points the font library calls, and this small interface:
//   gl_checker.cpp    for the libFuzzer binaries: no log, only the state needed to catch misuse
//                     (unbalanced matrix or attribute stacks, calls inside glBegin/glEnd that GL
//                     refuses, nested lists) and a read of every byte a pointer argument promises,
//                     so it costs a few nanoseconds per call;
//   gl_recorder.cpp   for the replay drivers: the unit tests' call recorder (tests/support).
#ifndef QUILLBROOK_FUZZ_GL_H
#define QUILLBROOK_FUZZ_GL_H

#include <cstddef>

// Forgets every call and state change; call before each input.
void fuzzGlReset();
// Number of gl* calls since the last reset.
std::size_t fuzzGlCallCount();
// Aborts unless the state is back where a drawing operation found it: the modelview stack and
// the attribute stack at their reset depth, no glBegin and no list compilation open.
void fuzzGlExpectBalanced();
// Whether GL_BLEND reads as enabled (masked bitmap text asks).
void fuzzGlSetBlend(bool on);

#endif
