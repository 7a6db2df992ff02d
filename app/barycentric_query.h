// barycentric_query.h - the pointer's barycentric coordinates over the placed triangle.
#ifndef QUILLBROOK_APP_BARYCENTRIC_QUERY_H
#define QUILLBROOK_APP_BARYCENTRIC_QUERY_H

// Needs triangleCount 3 and a fresh queryVector. Prints the inverse matrix and the labelled
// line, writes resultText (never past its capacity) and sets resultVisible. When the matrices
// cannot be allocated nothing is printed or changed.
void updateBarycentricResult();

#endif
