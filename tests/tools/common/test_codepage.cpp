// Code pages read from iconv: known bytes of several code pages, undefined bytes, names that are
// no code page, and UTF-8 texts encoded through a page or refused with the character named.
#include "codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CodePage load(const char* name) {
    CodePage page;
    std::string error;
    EXPECT_TRUE(codepageLoad(name, &page, &error)) << name << ": " << error;
    return page;
}

TEST(CodePage, KnownBytesMeanTheirCharacters) {
    const struct {
        const char* name;
        int byte;
        std::int32_t character;
    } cases[] = {
        {"CP1251", 0xC0, 0x0410},      // А
        {"CP1251", 0xFF, 0x044F},      // я
        {"CP1251", 0xA8, 0x0401},      // Ё
        {"KOI8-R", 0xC1, 0x0430},      // а
        {"KOI8-U", 0xA4, 0x0454},      // є
        {"ISO-8859-7", 0xC1, 0x0391},  // Α
        {"ISO-8859-1", 0xE9, 0x00E9},  // é
        {"ISO-8859-2", 0xB1, 0x0105},  // ą
        {"ISO-8859-15", 0xA4, 0x20AC},
        {"CP1252", 0x80, 0x20AC},
        {"CP1250", 0x8A, 0x0160},  // Š
        {"cp1251", 0x41, 0x0041},  // names in any case
        {"CP1253", 0xAA, CODEPAGE_UNDEFINED},
        {"CP1252", 0x81, CODEPAGE_UNDEFINED},
        {"ISO-8859-7", 0xFF, CODEPAGE_UNDEFINED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " byte " + std::to_string(c.byte));
        EXPECT_EQ(load(c.name).character[c.byte], c.character);
    }
}

// The default table, built without iconv, is the one iconv gives for that name.
TEST(CodePage, Latin1IsIconvsIsoLatin1) {
    const CodePage fromIconv = load(CODEPAGE_DEFAULT);
    const CodePage builtIn = codepageLatin1();
    for (int b = 0; b < CODEPAGE_BYTES; ++b)
        EXPECT_EQ(fromIconv.character[b], builtIn.character[b]);
}

TEST(CodePage, NamesThatAreNoEightBitCodePageAreRefused) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"NO-SUCH-PAGE", "unknown encoding 'NO-SUCH-PAGE'"},
        {"", "unknown encoding ''"},
        {"CP1251//TRANSLIT", "unknown encoding"},
        {"UTF-8", "'UTF-8' is not an 8-bit code page"},
        {"UTF-16", "is not an 8-bit code page"},
        {"SHIFT_JIS", "is not an 8-bit code page"},
        {"CP949", "is not an 8-bit code page"},
        {"ISO-2022-KR", "is not an 8-bit code page"},
        {"UTF-7", "is not an 8-bit code page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodePage page = codepageLatin1();
        std::string error;
        EXPECT_FALSE(codepageLoad(c.name, &page, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(page.name, CODEPAGE_DEFAULT) << "a failed load changed the page";
    }
}

TEST(CodePage, Utf8TextsAreEncodedOrRefusedNamingTheCharacter) {
    const CodePage cp1251 = load("CP1251");
    const CodePage latin1 = codepageLatin1();
    const struct {
        const CodePage* page;
        std::string text;
        bool ok;
        std::string result;  // the bytes, or a part of the reason
    } cases[] = {
        {&cp1251, "Жук 1", true, "\xC6\xF3\xEA 1"},
        {&latin1, "héllo", true, "h\xE9llo"},
        {&latin1, "", true, ""},
        {&latin1, "жук", false, "the text has U+0436 'ж', which ISO-8859-1 lacks"},
        {&cp1251, "é", false, "U+00E9 'é', which CP1251 lacks"},
        {&latin1, "€", false, "U+20AC '€'"},
        {&latin1, "a\xE9", false, "not valid UTF-8 (byte 2)"},    // Latin-1 byte, not UTF-8
        {&latin1, "\xC3", false, "not valid UTF-8 (byte 1)"},     // cut short
        {&latin1, "\xC0\xAF", false, "not valid UTF-8"},          // overlong '/'
        {&latin1, "\xED\xA0\x80", false, "not valid UTF-8"},      // a surrogate
        {&latin1, "\xF4\x90\x80\x80", false, "not valid UTF-8"},  // past U+10FFFF
        {&latin1, "\xF0\x9F\x98\x80", false, "U+1F600"},          // valid, but not in the page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes = "untouched", error;
        ASSERT_EQ(codepageEncodeUtf8(*c.page, c.text, &bytes, &error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(bytes, c.result);
        else
            EXPECT_NE(error.find(c.result), std::string::npos) << error;
    }
}

TEST(CodePage, ByteOfFindsTheLowestByteForACharacter) {
    const CodePage koi8 = load("KOI8-R");
    EXPECT_EQ(codepageByteOf(koi8, 0x0430), 0xC1);
    EXPECT_EQ(codepageByteOf(koi8, 0x00E9), -1);
    EXPECT_EQ(codepageByteOf(koi8, CODEPAGE_UNDEFINED), -1);
}

}  // namespace
