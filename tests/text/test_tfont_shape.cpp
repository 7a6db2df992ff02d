// Shaping against independent references: HarfBuzz's own hb-shape program (glyph ids, clusters,
// positions) and FriBiDi's fribidi program (the visual order of a mixed-direction line).
#include "text_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

using textfix::Context;
using textfix::run;

// Checks text layout against two command-line programs: the same text goes to the program through
// a temporary file and to the layout call directly, and the answers are compared. The shaping test
// reduces both sides to one record of glyph id, cluster and pen position, so a single vector
// comparison covers order, count and placement. The ordering test compares only code point
// indices, worked out from each glyph's byte cluster. Each test skips when its program is not
// installed.
struct Placed {
    unsigned int glyph, cluster;
    long x, y;
    bool operator==(const Placed& o) const {
        return glyph == o.glyph && cluster == o.cluster && x == o.x && y == o.y;
    }
};

// GoogleTest prints mismatching vectors through this operator, so a failure reads like hb-shape
// output: glyph 36 of cluster 0 at the origin shows as "36=0@0,0".
std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << p.glyph << "=" << p.cluster << "@" << p.x << "," << p.y;
}

std::string tempFileWith(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkstemp overwrites the six X's in place, so the
    // path must be a writable string and holds the real name afterwards.
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qb-text-XXXXXX";
    int fd = mkstemp(&path[0]);
    if (fd < 0) return "";
    // A short write counts as failure, so a program is not given the name of a truncated text. On
    // success the caller has to delete the file.
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok ? path : "";
}

// hb-shape's glyphs "[gid=cluster@dx,dy+advance|...]" turned into pen positions.
std::vector<Placed> hbShape(const char* font, const std::string& text) {
    std::string file = tempFileWith(text);
    // Numeric glyph ids are needed by the %u parsing below, and UTF-8 clusters are byte offsets,
    // the same unit the layout's clusters use.
    std::string out = run("hb-shape --no-glyph-names --utf8-clusters --text-file='" + file + "' '" + font + "'");
    std::remove(file.c_str());
    std::vector<Placed> glyphs;
    std::size_t a = out.find('['), b = out.rfind(']');
    // Without a bracketed list the result stays empty, which the calling test treats as a failure.
    if (a == std::string::npos || b == std::string::npos) return glyphs;
    std::stringstream ss(out.substr(a + 1, b - a - 1));
    std::string item;
    long pen = 0;
    while (std::getline(ss, item, '|')) {
        unsigned int gid = 0, cluster = 0;
        long dx = 0, dy = 0, adv = 0;
        // hb-shape leaves out "@dx,dy" when both offsets are zero. On "36=0+1401" this scan stops
        // after two fields, so the shorter format reads the advance instead.
        if (std::sscanf(item.c_str(), "%u=%u@%ld,%ld+%ld", &gid, &cluster, &dx, &dy, &adv) != 5) {
            dx = dy = 0;
            std::sscanf(item.c_str(), "%u=%u+%ld", &gid, &cluster, &adv);
        }
        // An offset shifts its own glyph only, while the advance moves the pen for those after it.
        // Items "5=0+600|7=1@-50,20+0|8=2+500" give x positions 0, 550 and 600.
        glyphs.push_back({gid, cluster, pen + dx, dy});
        pen += adv;
    }
    return glyphs;
}

std::vector<Placed> ours(TfontContext* ctx, int font, const std::string& text) {
    TfontMetrics m;
    tfontGetMetrics(ctx, font, &m);
    TfontStyle st;
    tfontStyleInit(&st);
    // The style points at this function's own parameter, so it must not be used after the function
    // returns.
    st.fonts = &font;
    st.fontCount = 1;
    st.size = static_cast<float>(m.unitsPerEm);  // output units are font units
    TfontLayout L;
    std::vector<Placed> glyphs;
    if (tfontLayoutText(ctx, text.data(), text.size(), &st, &L) != TFONT_OK) return glyphs;
    // Glyphs are copied out of the layout and rounded, because hb-shape prints whole font units
    // while the layout holds fractional types.
    for (unsigned int i = 0; i < L.glyphCount; ++i)
        glyphs.push_back({L.glyphs[i].glyph, L.glyphs[i].cluster, std::lround(L.glyphs[i].x),
                          std::lround(L.glyphs[i].y)});
    return glyphs;
}

TEST(TextShaping, GlyphsAndPositionsEqualHbShape) {
    // The shell's "command -v" prints something only when it finds the program, so empty output
    // means it is absent.
    if (run("command -v hb-shape").empty()) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) not installed";
    struct Case {
        const char* font;
        const char* text;
        const char* what;
    } cases[] = {
        {textfix::kDejaVu, "AVAWAY To Wa", "kerning pairs (GPOS)"},
        {textfix::kDejaVu, "office affluent", "ligatures"},
        {textfix::kDejaVu, "a\xCC\x81 e\xCC\x88\xCC\x81 A\xCC\x8A", "combining marks"},
        {textfix::kDejaVu, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", "Arabic joining"},
        {textfix::kArabic, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "Arabic, another face"},
        {textfix::kDejaVu, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "Hebrew"},
        {textfix::kDeva, "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE0\xA4\x95\xE0\xA4\xBF", "Devanagari reordering and conjuncts"},
        {textfix::kCjk, "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C", "CJK from a collection"},
        {textfix::kGaramondOtf, "Waffle Th fi", "CFF outlines, ligatures"},
        {textfix::kInter, "AVATAR fi", "variable font at its default instance"},
    };
    for (const Case& c : cases) {
        if (!textfix::exists(c.font)) {
            // A missing font fails the test but does not end it, so the remaining cases still run.
            ADD_FAILURE() << "font not installed (scripts/deps.sh installs it): " << c.font;
            continue;
        }
        Context t;
        int font = tfontAddFile(t.ctx, c.font, 0);
        ASSERT_GE(font, 0) << c.font;
        std::vector<Placed> want = hbShape(c.font, c.text), got = ours(t.ctx, font, c.text);
        // Two empty lists would compare equal, so an hb-shape run that gave nothing must fail
        // before the comparison.
        ASSERT_FALSE(want.empty()) << c.what;
        EXPECT_EQ(got, want) << c.what << ": " << c.text;
    }
}

// The visual order of a mixed line: the code points our glyphs stand for, left to right, against
// fribidi's visual-to-logical map of the same line (one glyph per code point in these lines).
TEST(TextShaping, MixedDirectionOrderEqualsFribidi) {
    if (run("command -v fribidi").empty()) GTEST_SKIP() << "fribidi (libfribidi-bin) not installed";
    const char* lines[] = {"abc \xD7\x90\xD7\x91\xD7\x92 123", "\xD7\x90\xD7\x91\xD7\x92 abc 123 def",
                           "one \xD7\xA9\xD7\xAA\xD7\x99\xD7\x99\xD7\x9D three",
                           "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 2027 \xD8\xA7"};
    for (const char* text : lines) {
        // The newline ends the line for fribidi only; the layout below gets the text without it.
        std::string file = tempFileWith(std::string(text) + "\n");
        std::string map = run("fribidi --novisual --vtol '" + file + "'");
        std::remove(file.c_str());
        std::vector<unsigned int> want;
        std::stringstream ss(map);
        // Reads numbers until the first thing that is not one. Each is the logical index of the
        // code point shown at that visual place.
        for (unsigned int v; ss >> v;) want.push_back(v);
        Context t;
        int font = tfontAddFile(t.ctx, textfix::kDejaVu, 0);
        TfontStyle st;
        // The size stays at its initial value, since only the order of glyphs is compared.
        tfontStyleInit(&st);
        st.fonts = &font;
        st.fontCount = 1;
        TfontLayout L;
        ASSERT_EQ(tfontLayoutText(t.ctx, text, std::strlen(text), &st, &L), TFONT_OK);
        std::vector<unsigned int> got;
        for (unsigned int i = 0; i < L.glyphCount; ++i) {
            unsigned int cp = 0;  // code points before the glyph's first byte
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others turns
            // a byte offset into a code point index. In "abc אבג 123" the letter ב starts at byte
            // 6, and the six bytes before it hold five code points, giving 5.
            for (unsigned int b = 0; b < L.glyphs[i].cluster; ++b)
                if ((static_cast<unsigned char>(text[b]) & 0xC0) != 0x80) ++cp;
            got.push_back(cp);
        }
        EXPECT_EQ(got, want) << text;
    }
}

}  // namespace
