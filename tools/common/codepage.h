// codepage.h - the characters of an 8-bit code page as the C library's iconv knows them: which
// Unicode character each byte stands for, and the way back for a text given in UTF-8.
#ifndef QUILLBROOK_TOOLS_CODEPAGE_H
#define QUILLBROOK_TOOLS_CODEPAGE_H

#include <cstdint>
#include <string>

constexpr int CODEPAGE_BYTES = 256;
// The entry of a byte that the code page leaves undefined.
constexpr std::int32_t CODEPAGE_UNDEFINED = -1;
// The code page of fonts made without --encoding: byte c is the character U+00c.
constexpr const char* CODEPAGE_DEFAULT = "ISO-8859-1";

struct CodePage {
    std::string name;                        // as the user gave it
    std::int32_t character[CODEPAGE_BYTES];  // Unicode code point of each byte, or UNDEFINED
};

// ISO-8859-1 without asking iconv: every byte is the code point of the same number.
CodePage codepageLatin1();

// Reads the code page called `name` from iconv. Returns false with a one-line reason in `error`
// when iconv does not know the name, or when the encoding is not one byte per character (UTF-8,
// UTF-16, Shift JIS, the ISO-2022 family and other multi-byte or state-shifting encodings).
bool codepageLoad(const char* name, CodePage* page, std::string* error);

// The lowest byte that stands for `character` in the code page, or -1 when none does.
int codepageByteOf(const CodePage& page, std::int32_t character);

// C0 and C1 control characters and DEL: they have no glyph in any font.
bool codepageIsControl(std::int32_t character);
// Space characters: a glyph of theirs would be all advance and no ink.
bool codepageIsSpace(std::int32_t character);

// "U+0416 'Ж'": a character as messages name it (the quoted form only for printable ones).
std::string codepageDescribe(std::int32_t character);

// Decodes one character of strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF)
// at text[*at] and moves *at past it. Returns -1, *at unchanged, for an invalid sequence.
std::int32_t codepageNextUtf8(const std::string& text, size_t* at);
// Appends the UTF-8 form of the code point `c` (0..0x10FFFF).
void codepageAppendUtf8(std::string* out, std::int32_t c);

// Encodes the UTF-8 `text` into the code page's bytes. Returns false with a reason in `error`
// when the text is not valid UTF-8 or has a character the code page lacks (the first one is named).
bool codepageEncodeUtf8(const CodePage& page, const std::string& text, std::string* bytes,
                        std::string* error);

#endif
