// tfont_utf8.cpp - UTF-8 decoding with U+FFFD for every maximal invalid subpart (the practice
// the Unicode standard recommends), so no byte is ever read twice or skipped unseen.
#include "tfont_internal.h"

void tfontDecodeUtf8(const char* text, std::size_t length, std::vector<std::uint32_t>* codePoints,
                     std::vector<std::uint32_t>* offsets) {
    codePoints->clear();
    offsets->clear();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        unsigned int c = s[i];
        std::size_t start = i;
        std::uint32_t cp = 0xFFFD;
        std::size_t need = 0;
        unsigned int lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            cp = 0xFFFD;
        }
        ++i;
        for (std::size_t k = 0; k < need; ++k) {
            unsigned int b = i < length ? s[i] : 0;
            unsigned int l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (i >= length || b < l || b > h) {
                cp = 0xFFFD;  // the bytes read so far form one maximal invalid subpart
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++i;
        }
        codePoints->push_back(cp);
        offsets->push_back(static_cast<std::uint32_t>(start));
    }
}
