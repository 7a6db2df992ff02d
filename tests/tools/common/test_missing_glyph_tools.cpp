// The tools that take text, run as programs on fonts that lack a character, under each
// --missing policy: the character is named once on standard error, the exit status and the
// output follow the policy, and a box, where asked for, really is in the mesh and on the sheet,
// hollow and the size of the glyph it stands in for.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const std::string SOURCE = QB_SOURCE_DIR;
// The TrueType font the converters make the fixtures of a code page from.
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The font, the text and the code page of one fixture, and the line naming its missing
// character. The text holds that character twice, between two glyphs the font has.
struct Fixture {
    const char* name;
    std::string font;
    bool vector;
    std::vector<std::string> encoding;  // extra arguments
    std::string missing;                // the character, UTF-8
    std::string note;                   // what follows "TOOL: "
};

// 'Ж' is not in Latin-1 at all; U+E01E is code 240 of MACINTOSH, which DejaVu Sans has no
// glyph for, so the converters leave that code empty.
std::vector<Fixture> fixtures(const std::string& dir, bool withDejavu) {
    const std::string notInPage =
        "'Ж' (U+0416) has no glyph in this font: ISO-8859-1 has no code for it\n";
    const std::string noGlyph = "'\xee\x80\x9e' (U+E01E) has no glyph in this font\n";
    std::vector<Fixture> all = {
        {"garamond1.glf", SOURCE + "/fonts/garamond1.glf", true, {}, "Ж", notInPage},
        {"dejavusans24.bmf", SOURCE + "/fonts/dejavusans24.bmf", false, {}, "Ж", notInPage},
    };
    if (withDejavu) {
        const std::vector<std::string> mac = {"--encoding", "MACINTOSH"};
        all.push_back({"MACINTOSH .glf", dir + "/mac.glf", true, mac, "\xee\x80\x9e", noGlyph});
        all.push_back({"MACINTOSH .bmf", dir + "/mac.bmf", false, mac, "\xee\x80\x9e", noGlyph});
    }
    return all;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Panel {
    std::string name;
    Rect content;
    unsigned char background[3] = {0, 0, 0};
};

// The panels from fontsheet's --layout lines.
std::vector<Panel> parsePanels(const std::string& out) {
    std::vector<Panel> panels;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, word;
        Panel p;
        Rect skip;
        int r = 0, g = 0, b = 0;
        in >> kind;
        if (kind != "panel") continue;
        in >> p.name >> word >> skip.x >> skip.y >> skip.w >> skip.h >> word >> skip.x >> skip.y >>
            skip.w >> skip.h >> word >> p.content.x >> p.content.y >> p.content.w >> p.content.h >>
            word >> r >> g >> b;
        if (in.fail()) continue;
        p.background[0] = static_cast<unsigned char>(r);
        p.background[1] = static_cast<unsigned char>(g);
        p.background[2] = static_cast<unsigned char>(b);
        panels.push_back(p);
    }
    return panels;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
};

bool readPng(const std::string& file, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

// The pixels of a panel's content box that are not its background.
struct Ink {
    int count = 0;
    Rect box;
    std::vector<bool> at;  // over `box`, row by row
};

Ink inkIn(const Image& image, const Panel& panel) {
    const Rect& r = panel.content;
    const auto inked = [&](int x, int y) {
        const unsigned char* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
        return std::memcmp(p, panel.background, 3) != 0;
    };
    Ink ink;
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = -1, y1 = -1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (inked(x, y)) {
                ++ink.count;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (ink.count == 0) return ink;
    ink.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.at.push_back(inked(x, y));
    return ink;
}

// A hollow rectangle: its four sides inked along their length (a line loop may leave out a corner
// pixel or two), its middle not.
void expectHollowBox(const Ink& ink, const std::string& panel) {
    SCOPED_TRACE(panel);
    ASSERT_GT(ink.count, 0);
    const Rect& b = ink.box;
    ASSERT_GE(b.w, 6);
    ASSERT_GE(b.h, 6);
    const auto at = [&](int x, int y) { return ink.at[static_cast<std::size_t>(y * b.w + x)]; };
    int sides = 0;
    for (int x = 0; x < b.w; ++x) sides += at(x, 0) + at(x, b.h - 1);
    for (int y = 0; y < b.h; ++y) sides += at(0, y) + at(b.w - 1, y);
    EXPECT_GE(sides, 2 * (b.w + b.h) - 8);
    EXPECT_FALSE(at(b.w / 2, b.h / 2));
    // The middle third is empty.
    int middle = 0;
    for (int y = b.h / 3; y < 2 * b.h / 3; ++y)
        for (int x = b.w / 3; x < 2 * b.w / 3; ++x) middle += at(x, y);
    EXPECT_EQ(middle, 0);
}

// Triangles and x, y extents of a binary STL.
struct Stl {
    std::uint32_t triangles = 0;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
};

bool readStl(const std::string& path, Stl* stl) {
    const std::string bytes = slurp(path);
    if (bytes.size() < 84) return false;
    std::memcpy(&stl->triangles, bytes.data() + 80, 4);
    if (bytes.size() != 84 + 50ull * stl->triangles) return false;
    for (std::uint32_t t = 0; t < stl->triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            float p[3];
            std::memcpy(p, bytes.data() + 84 + 50ull * t + 12 + 12 * k, sizeof p);
            stl->minX = std::min(stl->minX, p[0]), stl->maxX = std::max(stl->maxX, p[0]);
            stl->minY = std::min(stl->minY, p[1]), stl->maxY = std::max(stl->maxY, p[1]);
        }
    return true;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class MissingGlyphTools : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qb_missing_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        haveDejavu_ = exists(DEJAVU);
        if (!haveDejavu_) {
            std::printf("SKIP: %s is not installed (fonts-dejavu-core): the MACINTOSH fixtures, "
                        "a code without a glyph, are not made\n",
                        DEJAVU.c_str());
            return;
        }
        for (const auto& [tool, out] : {std::pair{QB_GLFCONV, "/mac.glf"},
                                        std::pair{QB_BMFCONV, "/mac.bmf"}}) {
            const ToolRun made =
                runTool(tool, {DEJAVU, dir_ + out, "--encoding", "MACINTOSH"}, dir_);
            ASSERT_EQ(made.status, 0) << made.err;
        }
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }

    static std::string dir_;
    static bool haveDejavu_;
};

std::string MissingGlyphTools::dir_;
bool MissingGlyphTools::haveDejavu_ = false;

const char* const POLICIES[] = {"gap", "box", "fail"};

// Both tools, every fixture, the three policies: what is printed, the status, whether the
// output was written, and that a box adds geometry (a mesh's 32 triangles a box, a sheet's ink)
// while a gap adds none.
TEST_F(MissingGlyphTools, EachPolicyNamesTheCharacterAndActsOnIt) {
    for (const Fixture& f : fixtures(dir_, haveDejavu_)) {
        for (const char* tool : {"textmesh", "fontsheet"}) {
            if (std::string(tool) == "textmesh" && !f.vector) continue;
            const bool mesh = std::string(tool) == "textmesh";
            const std::string program = mesh ? QB_TEXTMESH : QB_FONTSHEET;
            const std::string extension = mesh ? ".stl" : ".png";
            const auto run = [&](const std::string& text, const std::string& out,
                                 const char* policy) {
                std::vector<std::string> args = {f.font, text, dir_ + "/" + out};
                args.insert(args.end(), f.encoding.begin(), f.encoding.end());
                if (!mesh) args.push_back("--layout");
                if (policy) args.push_back(std::string("--missing=") + policy);
                return runTool(program, args, dir_);
            };
            // The same text with the missing character left out altogether.
            const ToolRun plain = run("AB", "plain" + extension, nullptr);
            ASSERT_EQ(plain.status, 0) << plain.err;
            ASSERT_EQ(plain.err, "");
            for (const char* policy : POLICIES) {
                SCOPED_TRACE(std::string(tool) + " " + f.name + " --missing=" + policy);
                const std::string out = std::string(policy) + extension;
                std::remove((dir_ + "/" + out).c_str());
                const ToolRun r = run("A" + f.missing + "B" + f.missing, out, policy);
                const std::string note = std::string(tool) + ": " + f.note;
                EXPECT_EQ(occurrences(r.err, note), 1u) << r.err;
                const bool fails = std::string(policy) == "fail";
                EXPECT_EQ(r.status, fails ? 1 : 0) << r.err;
                EXPECT_EQ(exists(dir_ + "/" + out), !fails);
                if (fails) {
                    EXPECT_EQ(r.err, note + tool + ": nothing written: '" + dir_ + "/" + out +
                                         "': TEXT has characters without a glyph "
                                         "(--missing=fail)\n");
                    continue;
                }
                EXPECT_EQ(r.err, note);
                const bool boxed = std::string(policy) == "box";
                if (mesh) {
                    Stl got, without;
                    ASSERT_TRUE(readStl(dir_ + "/" + out, &got));
                    ASSERT_TRUE(readStl(dir_ + "/plain.stl", &without));
                    EXPECT_EQ(got.triangles, without.triangles + (boxed ? 64u : 0u));
                } else {
                    Image got, without;
                    ASSERT_TRUE(readPng(dir_ + "/" + out, &got));
                    ASSERT_TRUE(readPng(dir_ + "/plain.png", &without));
                    const std::vector<Panel> panels = parsePanels(r.out);
                    ASSERT_FALSE(panels.empty()) << r.out;
                    const Panel& first = panels.front();  // solid glyphs or plain bitmap text
                    const Panel& text = f.vector ? panels[1] : first;
                    const int ink = inkIn(got, text).count, inkWithout = inkIn(without, text).count;
                    if (boxed)
                        EXPECT_GT(ink, inkWithout + inkWithout / 4) << text.name;
                    else
                        EXPECT_LE(ink, inkWithout + inkWithout / 20) << text.name;
                }
            }
        }
    }
}

// The missing character alone: a gap leaves the vector sheet nothing to draw; a box is a hollow
// rectangle on the sheets, and in the mesh one closed frame of 32 triangles the size of the
// glyph '0'.
TEST_F(MissingGlyphTools, ABoxAloneIsAHollowFrameTheSizeOfADigit) {
    for (const Fixture& f : fixtures(dir_, haveDejavu_)) {
        SCOPED_TRACE(f.name);
        const auto args = [&](const std::string& text, const std::string& out) {
            std::vector<std::string> a = {f.font, text, dir_ + "/" + out};
            a.insert(a.end(), f.encoding.begin(), f.encoding.end());
            return a;
        };
        std::vector<std::string> gap = args(f.missing, "gap.png");
        const ToolRun nothing = runTool(QB_FONTSHEET, gap, dir_);
        EXPECT_EQ(nothing.err.rfind("fontsheet: " + f.note, 0), 0u) << nothing.err;
        if (f.vector) {
            EXPECT_EQ(nothing.status, 1);
            EXPECT_NE(nothing.err.find("nothing to show"), std::string::npos) << nothing.err;
        }

        std::vector<std::string> sheet = args(f.missing, "box.png");
        sheet.insert(sheet.end(), {"--missing=box", "--layout"});
        const ToolRun drawn = runTool(QB_FONTSHEET, sheet, dir_);
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        Image image;
        ASSERT_TRUE(readPng(dir_ + "/box.png", &image));
        for (const Panel& p : parsePanels(drawn.out)) {
            if (p.name == "wire" || p.name == "solid" || p.name == "left-to-right" ||
                p.name == "plain" || p.name == "masked-on-colour") {
                expectHollowBox(inkIn(image, p), p.name);
            } else if (p.name != "grid") {  // the grid draws its rows itself: a gap there
                EXPECT_GT(inkIn(image, p).count, 0) << p.name;
            }
        }
        if (!f.vector) continue;

        std::vector<std::string> box = args(f.missing, "box.stl");
        box.push_back("--missing=box");
        const ToolRun solid = runTool(QB_TEXTMESH, box, dir_);
        ASSERT_EQ(solid.status, 0) << solid.err;
        EXPECT_NE(solid.out.find("32 triangles, 16 vertices, 1 parts"), std::string::npos)
            << solid.out;
        const ToolRun digit = runTool(QB_TEXTMESH, args("0", "digit.stl"), dir_);
        ASSERT_EQ(digit.status, 0) << digit.err;
        Stl frame, zero;
        ASSERT_TRUE(readStl(dir_ + "/box.stl", &frame));
        ASSERT_TRUE(readStl(dir_ + "/digit.stl", &zero));
        EXPECT_NEAR(frame.minX, zero.minX, 1e-5);
        EXPECT_NEAR(frame.maxX, zero.maxX, 1e-5);
        EXPECT_NEAR(frame.minY, zero.minY, 1e-5);
        EXPECT_NEAR(frame.maxY, zero.maxY, 1e-5);
    }
}

}  // namespace
