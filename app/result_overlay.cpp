// result_overlay.cpp - the barycentric result line. Drawn with the vector font library once it
// is linked in; until then the line appears on the console only.
#include "result_overlay.h"

void drawResultOverlay() {}
