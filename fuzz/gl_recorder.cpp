// gl_recorder.cpp - the fuzz harnesses' view of the unit tests' call recorder, for the replay
// drivers (slow, but every call is kept and display lists are replayed).
#include <cstdlib>

#include "fake_gl.h"
#include "fuzz_gl.h"

void fuzzGlReset() { fakegl::reset(); }
std::size_t fuzzGlCallCount() { return fakegl::calls().size(); }
void fuzzGlExpectBalanced() {
    if (fakegl::modelviewDepth() != 1) std::abort();
}
void fuzzGlSetBlend(bool on) { fakegl::setEnabled(GL_BLEND, on); }
