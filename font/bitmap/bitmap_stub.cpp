// Placeholder for the bitmap half until its loader lands; replaced by the real slot table.
#include "bfont.h"
#include "bitmap_slots.h"

namespace {
unsigned char centering = 0;
}
void bfontResetSlots() {}
int bfontUnload(int) { return -1; }
void bfontSetCentering(unsigned char flag) { centering = flag; }
unsigned char bfontGetCentering() { return centering; }
