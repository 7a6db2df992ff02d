// console.h - the demonstrator's console lines. The Korean text is written in the CP949 code
// page, byte for byte, and every message is flushed at once so that it shows up immediately
// even when standard output is a pipe or a file.
#ifndef QUILLBROOK_APP_CONSOLE_H
#define QUILLBROOK_APP_CONSOLE_H

// ordinal is the 1-based number of the point just placed; x and y its stored coordinates.
void printHermitePlacement(int ordinal, int x, int y);
void printTrianglePlacement(int ordinal, int x, int y);
void printSplinePlacement(int ordinal, int x, int y);

// The inverse matrix (three lines) and the labelled line with the query vector q.
void printBarycentricReport(const double inverse[3][3], const double q[3]);

#endif
