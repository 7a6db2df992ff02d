// bitmap_slots.h - what the whole font library's start (vfontInit) needs from the bitmap half,
// beyond its public interface.
#ifndef QUILLBROOK_FONT_BITMAP_SLOTS_H
#define QUILLBROOK_FONT_BITMAP_SLOTS_H

// Marks all 256 bitmap slots free and sets no current slot, releasing nothing.
void bfontResetSlots();

#endif
