// codepage.cpp - code page tables from iconv and UTF-8 text encoded through them.
#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// What one byte decodes to, on its own, from a freshly reset converter.
enum class ByteMeaning { Character, Undefined, Incomplete, NoOutput, Failed };

// Classifies one byte without regard to the bytes tried before it, which is why the shared
// converter is reset first. *character is set only for Character and *failure only for Failed, so
// the caller must choose by the result.
ByteMeaning decodeByte(iconv_t cd, unsigned char byte, std::int32_t* character, int* failure) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    char in[1] = {static_cast<char>(byte)};
    // Room for 16 UTF-32 characters, so a byte that decodes to a short sequence is recognised by
    // its length and does not fail for lack of space.
    unsigned char out[64];
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
        // EILSEQ means that the byte stands for nothing, which a code page may have. EINVAL means
        // that the input ended inside a character, the sign of a multi-byte encoding.
        if (errno == EILSEQ) return ByteMeaning::Undefined;
        if (errno == EINVAL) return ByteMeaning::Incomplete;
        *failure = errno;
        return ByteMeaning::Failed;
    }
    // Some converters hold a character back until they see what follows (to combine accents).
    if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {
        *failure = errno;
        return ByteMeaning::Failed;
    }
    // outLeft has been lowered by both calls, so held-back output is included. One UTF-32
    // character is 4 bytes; a base letter with a separate accent would be 8.
    const size_t produced = sizeof out - outLeft;
    if (produced == 0) return ByteMeaning::NoOutput;
    // A byte that stands for a sequence of characters is no single character's code.
    if (produced != 4) return ByteMeaning::Undefined;
    *character = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(out[0]) | static_cast<std::uint32_t>(out[1]) << 8 |
        static_cast<std::uint32_t>(out[2]) << 16 | static_cast<std::uint32_t>(out[3]) << 24);
    return ByteMeaning::Character;
}

}  // namespace

// Expects a code point in range and does not check it; a negative value would take the one-byte
// branch. Surrogates are not refused either, so callers filter them.
void codepageAppendUtf8(std::string* out, std::int32_t c) {
    const auto put = [out](std::int32_t v) { out->push_back(static_cast<char>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        // U+0416 gives 0xC0 | 0x10 = D0, then 0x80 | 0x16 = 96.
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives E2, 82, AC: the top four bits, then two groups of six.
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// The caller must keep *at below text.size(), as the loop in codepageEncodeUtf8 does. *at moves
// only once the whole sequence has been accepted, so after a failure it still points at the lead
// byte.
std::int32_t codepageNextUtf8(const std::string& text, size_t* at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    if (lead < 0x80) return text[(*at)++];
    int length;
    std::int32_t c, least;
    // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they fall
    // to the last branch together with stray continuation bytes. least is the smallest value that
    // needs this length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    // Comparing with the bytes that remain stops a sequence cut off by the end of the text before
    // its missing bytes are read.
    if (text.size() - *at < static_cast<size_t>(length)) return -1;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(*at + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) return -1;
        c = c << 6 | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below its least of 0x800, and is refused as overlong; F4 90 80 80
    // gives 0x110000, past the last code point.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    *at += static_cast<size_t>(length);
    return c;
}

CodePage codepageLatin1() {
    CodePage page;
    page.name = CODEPAGE_DEFAULT;
    for (int b = 0; b < CODEPAGE_BYTES; ++b) page.character[b] = b;
    return page;
}

// The table is built in a local and copied only when complete, so *page is unchanged on failure.
bool codepageLoad(const char* name, CodePage* page, std::string* error) {
    const std::string quoted = std::string("'") + name + "'";
    // iconv reads "//" suffixes as options; a code page's name never has a slash.
    if (*name == '\0' || std::strchr(name, '/') != nullptr) {
        *error = "unknown encoding " + quoted;
        return false;
    }
    // Naming the byte order keeps iconv from putting a byte order mark before the character and
    // matches decodeByte, which takes the lowest byte first.
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *error = "unknown encoding " + quoted + ": iconv does not know it";
        return false;
    }
    CodePage result;
    result.name = name;
    bool ok = true;
    // The first byte that rules out an 8-bit code page ends the loop. In UTF-8, 0x80 to 0xC1
    // merely come out undefined; 0xC2, the first valid lead byte, is Incomplete and stops it.
    for (int b = 0; b < CODEPAGE_BYTES && ok; ++b) {
        std::int32_t character = CODEPAGE_UNDEFINED;
        int failure = 0;
        switch (decodeByte(cd, static_cast<unsigned char>(b), &character, &failure)) {
            case ByteMeaning::Character: break;
            case ByteMeaning::Undefined: character = CODEPAGE_UNDEFINED; break;
            case ByteMeaning::Incomplete:
                *error =
                    quoted + " is not an 8-bit code page: it spends several bytes on a character";
                ok = false;
                break;
            case ByteMeaning::NoOutput:
                *error = quoted + " is not an 8-bit code page: some bytes shift its state";
                ok = false;
                break;
            case ByteMeaning::Failed:
                *error = "iconv cannot decode " + quoted + ": " + std::strerror(failure);
                ok = false;
                break;
        }
        result.character[b] = character;
    }
    // The loop ends through ok instead of returning, so the converter is closed on success and
    // failure alike.
    iconv_close(cd);
    if (ok) *page = result;
    return ok;
}

int codepageByteOf(const CodePage& page, std::int32_t character) {
    // Without this test, -1 would match the first undefined entry and return its byte.
    if (character < 0) return -1;
    for (int b = 0; b < CODEPAGE_BYTES; ++b)
        if (page.character[b] == character) return b;
    return -1;
}

bool codepageIsControl(std::int32_t c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c < 0xA0); }

bool codepageIsSpace(std::int32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string codepageDescribe(std::int32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    std::string described = text;
    // Control codes would disturb the message, and surrogates or values out of range have no valid
    // UTF-8 form, so these show the number alone.
    if (character >= 0 && character <= 0x10FFFF && !codepageIsControl(character) &&
        !(character >= 0xD800 && character <= 0xDFFF)) {
        described += " '";
        codepageAppendUtf8(&described, character);
        described += "'";
    }
    return described;
}

// *bytes is assigned only after the whole text has been encoded, so a failure leaves it as it was.
bool codepageEncodeUtf8(const CodePage& page, const std::string& text, std::string* bytes,
                        std::string* error) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const std::int32_t c = codepageNextUtf8(text, &at);
        if (c < 0) {
            *error = "the text is not valid UTF-8 (byte " + std::to_string(at + 1) + ")";
            return false;
        }
        // Byte 0 is a valid answer, for U+0000, so only a negative result means that the page
        // lacks the character.
        const int byte = codepageByteOf(page, c);
        if (byte < 0) {
            *error = "the text has " + codepageDescribe(c) + ", which " + page.name + " lacks";
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    *bytes = out;
    return true;
}
