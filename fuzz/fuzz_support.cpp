// fuzz_support.cpp - what the harnesses share.
#include "fuzz_support.h"

// Keeps one descriptor open for the life of the process, so every call refills the same file and
// returns the same path; a new call replaces the previous input.
int fuzzLastInputLoaded = 0;
