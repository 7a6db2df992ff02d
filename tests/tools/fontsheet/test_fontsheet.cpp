// The fontsheet tool run as a program: on each shipped font its PNG has ink in every panel's
// caption and text box and nothing anywhere else, each panel shows what its name promises, and
// unreadable or foreign files end with a message and a non-zero status and leave no picture.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// Half-open box: the left and top edges belong to it, x + w and y + h do not. {10, 5, 3, 2} holds
// x 10 to 12 and y 5 to 6, and a box with zero width or height holds nothing.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;  // pixels, y from the top row
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

using Colour = std::array<int, 3>;

// One panel as the tool printed it. All boxes are in pixels of the whole sheet, not relative to
// the panel, so they can be passed straight to Image::at and inkIn.
struct PanelInfo {
    std::string name;
    Rect area, caption, content;
    Colour background{};
};

// The printed description of a sheet, filled by parseLayout. The panels keep the order in which
// they were printed, which the shipped-font test compares as well as the names.
struct Layout {
    int width = 0, height = 0;
    Colour backdrop{};
    std::vector<PanelInfo> panels;
    // The pointer goes into `panels`, so it holds only while this layout lives and the vector is
    // unchanged. An unknown name gives nullptr, which callers must assert on before using the
    // result.
    const PanelInfo* find(const std::string& name) const {
        for (const PanelInfo& p : panels)
            if (p.name == name) return &p;
        return nullptr;
    }
};

// Three bytes per pixel and no padding between rows, the layout readPng asks libpng for. In an
// image 100 wide, pixel (2, 1) starts at byte (100 + 2) * 3 = 306. There is no range check, so x
// and y must lie inside the image.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
    Colour at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Gives each test a temporary directory of its own, so the pictures and broken fonts of one test
// cannot be found by another.
class FontsheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qb_fontsheet_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The path passes through a shell and is therefore quoted. The exit status is dropped: a
    // failed clean-up does not fail the test.
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir_)).c_str()); }

    ToolRun fontsheet(const std::vector<std::string>& args) const {
        return runTool(QB_FONTSHEET, args, dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Asks only whether the name exists, so an empty or half-written picture counts as left behind
    // too.
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

    std::string dir_;
};

// Reads one keyword and four numbers. A wrong keyword is reported but does not stop the parse; a
// missing number leaves the stream failed, which parseLayout checks once per panel line.
Rect readRect(std::istringstream& in, const char* key) {
    std::string word;
    Rect r;
    in >> word >> r.x >> r.y >> r.w >> r.h;
    EXPECT_EQ(word, key);
    return r;
}

// Reads the text printed for --layout. The first word of a line picks the case, and lines starting
// with any other word are skipped. "sheet 640 480 w 10 20 30" gives a 640 by 480 sheet with
// backdrop {10, 20, 30}; the word before the colour is read past without a check.
Layout parseLayout(const std::string& text) {
    Layout layout;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, word;
        in >> kind;
        if (kind == "sheet") {
            in >> layout.width >> layout.height >> word >> layout.backdrop[0] >>
                layout.backdrop[1] >> layout.backdrop[2];
        } else if (kind == "panel") {
            PanelInfo p;
            in >> p.name;
            // The three boxes must be read in the order they are printed, since each call takes
            // the next five words from the same stream.
            p.area = readRect(in, "area");
            p.caption = readRect(in, "caption");
            p.content = readRect(in, "content");
            in >> word >> p.background[0] >> p.background[1] >> p.background[2];
            // One check covers the whole line: once an extraction fails, the stream stays failed
            // and later reads do nothing.
            EXPECT_FALSE(in.fail()) << line;
            layout.panels.push_back(p);
        }
    }
    return layout;
}

// Uses libpng's simplified API, whose steps depend on one another. The begin call fills in the
// size, the format set after it makes libpng convert to 8-bit RGB, and PNG_IMAGE_SIZE uses both,
// so the buffer can be sized only then.
bool readPng(const std::string& file, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    // The row stride of 0 asks for tightly packed rows with the top one first, which is what
    // Image::at computes its index from.
    return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

// Pixels of `r` that differ from `background`, and the box around them.
struct Ink {
    int count = 0;
    // Stays all zero when there is no ink, so a size comparison on an empty panel fails instead of
    // reading a made-up box.
    Rect box;
};

// Compares colours exactly, so a faint blended edge pixel is ink as much as a solid one. The box
// must lie inside the image.
Ink inkIn(const Image& image, const Rect& r, const Colour& background) {
    Ink ink;
    // The minimums start past the far edges and the maximums below zero, so the first ink pixel
    // replaces all four.
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = -1, y1 = -1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (image.at(x, y) != background) {
                ++ink.count;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // The extremes are inclusive, hence the + 1: ink from x 12 to x 15 is 4 pixels wide.
    if (ink.count > 0) ink.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return ink;
}

// Takes a plain function pointer, so a test can depend only on the pixel's colour and not on a
// particular panel's background.
int countWhere(const Image& image, const Rect& r, bool (*test)(const Colour&)) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += test(image.at(x, y)) ? 1 : 0;
    return n;
}

// The comparison with the printed names is of whole vectors, so a panel that is added, dropped or
// moved in the tool has to be changed here in the same place.
const std::vector<std::string> kVectorPanels = {
    "wire",          "solid",         "3d-wire",       "3d-solid", "left-to-right",
    "right-to-left", "bottom-to-top", "top-to-bottom", "bounds",   "grid"};
const std::vector<std::string> kBitmapPanels = {"plain", "plain-on-colour", "masked-on-colour"};

// Every font file shipped in fonts/, sorted.
std::vector<std::string> shippedFonts(const char* extension) {
    // The extension includes its dot and is matched exactly, case included.
    std::vector<std::string> fonts;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QB_SOURCE_DIR) + "/fonts"))
        if (entry.path().extension() == extension) fonts.push_back(entry.path().string());
    // directory_iterator gives no particular order; sorting makes the runs and their failure
    // messages come in the same order everywhere.
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// Renders each shipped font and checks the whole picture against the printed layout: outside
// the caption and content boxes every pixel is its panel's background (or the backdrop between
// panels), and every box has ink, spread over most of the box along the direction it was
// fitted in.
TEST_F(FontsheetTest, ShippedFontsHaveInkInEveryPanelAndNowhereElse) {
    struct FontCase {
        std::string font;
        // Points at one of the two lists above, which live as long as the program.
        const std::vector<std::string>* panels;
    };
    std::vector<FontCase> cases;
    const std::vector<std::string> vectorFonts = shippedFonts(".glf");
    const std::vector<std::string> bitmapFonts = shippedFonts(".bmf");
    // Without these two checks, a folder with no fonts of a kind would let the loop pass without
    // testing that kind.
    ASSERT_FALSE(vectorFonts.empty());
    ASSERT_FALSE(bitmapFonts.empty());
    for (const std::string& f : vectorFonts) cases.push_back({f, &kVectorPanels});
    for (const std::string& f : bitmapFonts) cases.push_back({f, &kBitmapPanels});
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.font);
        // Each font overwrites the same file. A failed run ends the test at the status check, so
        // the previous font's picture is never measured in its place.
        const std::string png = path("sheet.png");
        const ToolRun run = fontsheet({c.font, "Quillbrook", png, "--layout"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Layout layout = parseLayout(run.out);
        Image image;
        ASSERT_TRUE(readPng(png, &image));
        // Fatal, because the printed boxes mean nothing on a picture of another size.
        ASSERT_EQ(image.width, layout.width);
        ASSERT_EQ(image.height, layout.height);

        std::vector<std::string> names;
        for (const PanelInfo& p : layout.panels) names.push_back(p.name);
        EXPECT_EQ(names, *c.panels);

        int stray = 0;
        std::string firstStray;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // A pixel in no panel keeps this start value and allows no ink; one inside a panel
                // takes that panel's background, and only its two boxes lift the ban.
                Colour expected = layout.backdrop;
                bool inkAllowed = false;
                for (const PanelInfo& p : layout.panels)
                    if (p.area.contains(x, y)) {
                        expected = p.background;
                        inkAllowed = p.caption.contains(x, y) || p.content.contains(x, y);
                    }
                // The order of the conditions matters: stray is incremented only once the pixel is
                // known to be stray, and the comparison with 0 then picks out the first one for
                // the message.
                if (!inkAllowed && image.at(x, y) != expected && stray++ == 0)
                    firstStray = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(stray, 0) << "first stray pixel at " << firstStray;

        for (const PanelInfo& p : layout.panels) {
            SCOPED_TRACE(p.name);
            EXPECT_GT(inkIn(image, p.caption, p.background).count, 20);
            const Ink ink = inkIn(image, p.content, p.background);
            EXPECT_GT(ink.count, 200);
            // Text fills its box along one direction only, so the larger share counts. Ink of 180
            // by 30 in a 200 by 100 box gives 0.9 and 0.3 and passes; 80 by 40 gives 0.4 twice and
            // fails.
            const double wide = double(ink.box.w) / p.content.w;
            const double tall = double(ink.box.h) / p.content.h;
            EXPECT_GT(std::max(wide, tall), 0.45) << ink.box.w << "x" << ink.box.h;
        }
    }
}

// A range, so that slightly blended pixels of white text still count. The orange below cannot
// match, as its blue is only 40.
bool isBright(const Colour& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
// An exact match: pixels where the line blends with something else do not count as part of the
// box.
bool isOrange(const Colour& c) { return c == Colour{255, 150, 40}; }
bool isBlack(const Colour& c) { return c == Colour{0, 0, 0}; }

// What each vector panel promises: horizontal directions run wide and vertical ones tall, the
// lit 3D glyphs are shaded, and the bounds box encloses the string it was measured for.
TEST_F(FontsheetTest, VectorPanelsShowTheirDirectionShadingAndBounds) {
    const std::string png = path("g.png");
    const ToolRun run = fontsheet(
        {std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf", "Quillbrook", png, "--layout"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Layout layout = parseLayout(run.out);
    Image image;
    ASSERT_TRUE(readPng(png, &image));

    for (const char* name : {"left-to-right", "right-to-left", "bottom-to-top", "top-to-bottom"}) {
        const PanelInfo* p = layout.find(name);
        ASSERT_NE(p, nullptr) << name;
        const Ink ink = inkIn(image, p->content, p->background);
        // The first letter is enough to tell the four names apart: "bottom" and "top" are
        // vertical, "left" and "right" horizontal.
        const bool vertical = name[0] == 'b' || name[0] == 't';
        // The factor of 3 leaves no doubt about the direction: ink 20 wide must be more than 60
        // tall. A panel without ink fails as well, since 0 is not greater than 0.
        if (vertical)
            EXPECT_GT(ink.box.h, 3 * ink.box.w) << name;
        else
            EXPECT_GT(ink.box.w, 3 * ink.box.h) << name;
    }

    // Lighting spreads the one material colour over many brightness levels.
    const PanelInfo* lit = layout.find("3d-solid");
    ASSERT_NE(lit, nullptr);
    // Brightness as the sum of the channels, 0 to 765. Background pixels are left out, or their
    // single level would swamp the glyphs'.
    std::vector<int> levels;
    for (int y = lit->content.y; y < lit->content.y + lit->content.h; ++y)
        for (int x = lit->content.x; x < lit->content.x + lit->content.w; ++x) {
            const Colour c = image.at(x, y);
            if (c != lit->background) levels.push_back(c[0] + c[1] + c[2]);
        }
    ASSERT_FALSE(levels.empty());
    std::sort(levels.begin(), levels.end());
    // Compares the 90th with the 10th percentile, so a few extreme edge pixels cannot fake a
    // spread. With 1000 pixels these are entries 900 and 100; flat shading would put both at about
    // the same level.
    EXPECT_GT(levels[levels.size() * 9 / 10] - levels[levels.size() / 10], 120);

    const PanelInfo* bounds = layout.find("bounds");
    ASSERT_NE(bounds, nullptr);
    // Fatal, as the box's edges found below are real only if some orange pixel exists.
    ASSERT_GT(countWhere(image, bounds->content, isOrange), 100);
    // Only x and y of these two are used, as running minimums that start past the far corner. The
    // right and bottom edges are kept in x1, y1, tx1 and ty1.
    Rect box{bounds->content.x + bounds->content.w, bounds->content.y + bounds->content.h, 0, 0};
    Rect text = box;
    int x1 = -1, y1 = -1, tx1 = -1, ty1 = -1;
    for (int y = bounds->content.y; y < bounds->content.y + bounds->content.h; ++y)
        for (int x = bounds->content.x; x < bounds->content.x + bounds->content.w; ++x) {
            const Colour c = image.at(x, y);
            if (isOrange(c)) {
                box.x = std::min(box.x, x);
                box.y = std::min(box.y, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            } else if (isBright(c)) {
                text.x = std::min(text.x, x);
                text.y = std::min(text.y, y);
                tx1 = std::max(tx1, x);
                ty1 = std::max(ty1, y);
            }
        }
    // tx1 is still -1 if no bright pixel was seen, and the comparisons below would then work on
    // start values.
    ASSERT_GE(tx1, 0) << "no string in the bounds panel";
    EXPECT_GE(text.x, box.x);
    EXPECT_GE(text.y, box.y);
    EXPECT_LE(tx1, x1);
    EXPECT_LE(ty1, y1);
    // The box is the string's own: it touches the first glyph's left edge and the tallest
    // glyph's top, not some looser frame.
    EXPECT_LE(text.x - box.x, 2);
    // Together with the checks above, the gap at the left and at the top must be 0, 1 or 2 pixels.
    // The right and bottom edges only have to enclose the text.
    EXPECT_LE(text.y - box.y, 2);
}

// Plain bitmap text carries its black glyph cells onto the coloured background; masked text
// lets the colour show between and around the glyphs.
TEST_F(FontsheetTest, MaskedBitmapTextShowsTheBackgroundThroughItsCells) {
    const std::string png = path("b.png");
    const ToolRun run = fontsheet(
        {std::string(QB_SOURCE_DIR) + "/fonts/dejavusans24.bmf", "Quillbrook", png, "--layout"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Layout layout = parseLayout(run.out);
    Image image;
    ASSERT_TRUE(readPng(png, &image));
    const PanelInfo* plain = layout.find("plain-on-colour");
    const PanelInfo* masked = layout.find("masked-on-colour");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(masked, nullptr);
    // On a black background the black counts below could not tell a glyph cell from the panel. The
    // parentheses keep the macro from splitting its argument at the commas in the braces.
    EXPECT_NE(masked->background, (Colour{0, 0, 0}));

    const Ink plainInk = inkIn(image, plain->content, plain->background);
    const Ink maskedInk = inkIn(image, masked->content, masked->background);
    // The black cells differ from the background, so they count as ink and the box spans them. A
    // box of 300 by 30 needs more than 3000 black pixels.
    EXPECT_GT(countWhere(image, plainInk.box, isBlack), plainInk.box.w * plainInk.box.h / 3);
    EXPECT_EQ(countWhere(image, maskedInk.box, isBlack), 0);
    int showing = 0;
    // Counted by hand because the colour sought belongs to the panel, which a function passed to
    // countWhere could not know.
    for (int y = maskedInk.box.y; y < maskedInk.box.y + maskedInk.box.h; ++y)
        for (int x = maskedInk.box.x; x < maskedInk.box.x + maskedInk.box.w; ++x)
            showing += image.at(x, y) == masked->background ? 1 : 0;
    EXPECT_GT(showing, maskedInk.box.w * maskedInk.box.h / 3);
}

// Files the tool cannot use: each ends with status 1, one line naming the file and the reason,
// and no picture.
TEST_F(FontsheetTest, UnusableFontFilesFailWithAMessageAndNoPicture) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the tool opens it.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    };
    const std::string glf = slurp(std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf");
    // Messages are matched as substrings. Those starting with "': " follow directly on the quoted
    // file name. The last case keeps the real font's first 200 bytes, so its start is genuine and
    // the loading fails later, in the font library.
    const struct {
        std::string font;
        std::string message;
    } cases[] = {
        {path("missing.glf"), "cannot read font: '" + path("missing.glf") + "': no such file"},
        {dir_, "cannot read font: '" + dir_ + "': is a directory"},
        {write("empty.glf", ""), "': not a font"},
        {write("text.glf", "GLX this is not a vector font\n"), "': not a font"},
        {write("png.bmf", "\x89PNG\r\n\x1a\n"), "': not a font"},
        {write("short.glf", glf.substr(0, 200)), "vector font library cannot load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const ToolRun run = fontsheet({c.font, "Ab", path("out.png")});
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 tries only the start of the string, so this is a "begins with"
        // test.
        EXPECT_EQ(run.err.rfind("fontsheet: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(exists("out.png"));
    }
}

// Command lines and texts the tool cannot serve.
TEST_F(FontsheetTest, BadCommandLinesAndEmptyTextsAreRefused) {
    const std::string glf = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
    const std::string bmf = std::string(QB_SOURCE_DIR) + "/fonts/dejavusans24.bmf";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage: fontsheet"},
        {{glf, "Ab"}, 2, "usage: fontsheet"},
        {{glf, "Ab", path("out.png"), "extra"}, 2, "usage: fontsheet"},
        {{glf, "Ab", path("out.png"), "--bogus"}, 2, "usage: fontsheet"},
        {{glf, "Ab", path("out.png"), "--depth", "-1"}, 2, "depth must be"},
        {{glf, "Ab", path("out.png"), "--depth", "x"}, 2, "depth must be"},
        {{glf, std::string(1001, 'A'), path("out.png")}, 2, "longer than 1000 bytes"},
        {{glf, "", path("out.png")}, 1, "no character that this font can draw"},
        {{glf, "   ", path("out.png")}, 1, "no character that this font can draw"},
        {{bmf, "", path("out.png")}, 1, "the text is empty"},
        {{glf, "Ab", path("no/such/dir/out.png")}, 1, "cannot write"},
        {{glf, "Ab", path("out.png"), "--encoding", "NO-SUCH-PAGE"}, 2, "unknown encoding"},
        {{glf, "Ab", path("out.png"), "--encoding", "UTF-8"}, 2, "not an 8-bit code page"},
        {{glf, "Ab", path("out.png"), "--encoding"}, 2, "usage: fontsheet"},
        // TEXT is UTF-8: a character the code page lacks is named, never drawn as another
        {{glf, "жук", path("out.png")}, 1, "'ж' (U+0436) has no glyph in this font: ISO-8859-1"},
        {{bmf, "a€", path("out.png"), "--missing=fail"}, 1, "'€' (U+20AC) has no glyph"},
        {{glf, "Жук é", path("out.png"), "--encoding", "CP1251", "--missing", "fail"},
         1,
         "'é' (U+00E9) has no glyph in this font: CP1251 has no code for it"},
        {{glf, "Ab", path("out.png"), "--missing=boxes"}, 2, "not gap, box or fail"},
        {{glf, "Ab", path("out.png"), "--missing"}, 2, "--missing needs a policy"},
        {{glf, "h\xE9llo", path("out.png")}, 1, "not valid UTF-8 (byte 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = fontsheet(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(exists("out.png"));
    }
}

// TEXT is UTF-8 encoded into the font's code page: in CP1251 "Жж" is the bytes 0xC6 0xE6, which
// ISO-8859-1 reads as "Ææ", so both texts give the same picture; and in ISO-8859-1 the UTF-8
// "é" is the one code 0xE9, not the two codes of its UTF-8 bytes.
TEST_F(FontsheetTest, TextIsEncodedIntoTheCodePage) {
    const std::string font = std::string(QB_SOURCE_DIR) + "/fonts/dejavusans-cp1251.glf";
    const std::string latin = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
    // The second row adds that the encoding's name may be in lower case and that naming ISO-8859-1
    // equals leaving it out. In the third, "é" is the bytes 0xC3 0xA9 in UTF-8, which ISO-8859-1
    // reads as "Ã©": equal pictures would mean the bytes were drawn without decoding.
    const struct {
        std::vector<std::string> a, b;
        bool same;
    } cases[] = {
        {{font, "Жж", path("a.png"), "--encoding", "CP1251"}, {font, "Ææ", path("b.png")}, true},
        {{font, "Жж", path("a.png"), "--encoding", "cp1251"},
         {font, "Ææ", path("b.png"), "--encoding", "ISO-8859-1"},
         true},
        {{latin, "é", path("a.png")}, {latin, "Ã©", path("b.png")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a[1] + " and " + c.b[1]);
        const ToolRun a = fontsheet(c.a), b = fontsheet(c.b);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // Compares the files and not decoded pixels, so the tool must write the same bytes for the
        // same picture on every run.
        const std::string pictureA = slurp(path("a.png")), pictureB = slurp(path("b.png"));
        // Two empty strings would compare equal and let a case pass without any picture.
        ASSERT_FALSE(pictureA.empty());
        EXPECT_EQ(pictureA == pictureB, c.same);
    }
}

// Pixels of the picture that differ from their panel's background (or the backdrop) outside
// every caption and content box, and where the first of them is.
int strayInk(const Image& image, const Layout& layout, std::string* first) {
    int stray = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Colour expected = layout.backdrop;
            bool inkAllowed = false;
            for (const PanelInfo& p : layout.panels)
                if (p.area.contains(x, y)) {
                    expected = p.background;
                    inkAllowed = p.caption.contains(x, y) || p.content.contains(x, y);
                }
            if (!inkAllowed && image.at(x, y) != expected && stray++ == 0)
                *first = std::to_string(x) + "," + std::to_string(y);
        }
    return stray;
}

// A text far wider than a panel is scaled down into it on both sheets, gaps and stand-in boxes
// alike: nothing reaches past a content box, and the text spans the box's width.
TEST_F(FontsheetTest, LongTextsAreScaledIntoTheirPanelsOnBothSheets) {
    std::string text = "\xE2\x82\xAC";  // a euro sign, which ISO-8859-1 lacks, at both ends
    while (text.size() < 990) text += "The quick brown fox jumps over the lazy dog. ";
    text.resize(990);
    text += "\xE2\x82\xAC";
    const std::string glf = std::string(QB_SOURCE_DIR) + "/fonts/garamond1.glf";
    const std::string bmf = std::string(QB_SOURCE_DIR) + "/fonts/dejavusans24.bmf";
    const struct {
        std::string font, missing;
        bool bitmap;
    } cases[] = {{bmf, "gap", true}, {bmf, "box", true}, {glf, "gap", false}, {glf, "box", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + " --missing=" + c.missing);
        const std::string png = path("long.png");
        const ToolRun run = fontsheet({c.font, text, png, "--layout", "--missing=" + c.missing});
        ASSERT_EQ(run.status, 0) << run.err;
        const Layout layout = parseLayout(run.out);
        Image image;
        ASSERT_TRUE(readPng(png, &image));
        std::string first;
        EXPECT_EQ(strayInk(image, layout, &first), 0) << "first stray pixel at " << first;
        // Scaled into a panel, a line of 1000 characters is a pixel high: only the bitmap panels
        // and the vector wire lines are sure to leave pixels there.
        for (const PanelInfo& p : layout.panels) {
            if (!c.bitmap && p.name != "wire") continue;
            SCOPED_TRACE(p.name);
            const Ink ink = inkIn(image, p.content, p.background);
            EXPECT_GT(ink.count, 50);
            EXPECT_GT(ink.box.w, p.content.w * 9 / 10) << ink.box.w;
        }
    }
}

}  // namespace
