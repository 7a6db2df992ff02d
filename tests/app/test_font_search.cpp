// Where the demonstrator looks for its font, and what it says when none loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "font_search.h"
#include <quillbrook/vfont.h>

namespace {

using List = std::vector<std::string>;
const std::string F = "garamond1.glf";

struct Case {
    const char* exe;
    const char* installed;
    List want;
};

TEST(FontSearch, WorkingFolderThenInstalledCopyThenBesideTheProgram) {
    const Case cases[] = {
        // Installed at /usr: the copy beside the program is the installed one, tried once.
        {"/usr/bin/quillbrook",
         "/usr/share/quillbrook/fonts/garamond1.glf",
         {"fonts/" + F, "/usr/share/quillbrook/fonts/" + F, "/usr/bin/fonts/" + F}},
        // An installed tree moved elsewhere: its own share folder after the compiled-in path.
        {"/opt/qb/bin/quillbrook",
         "/usr/local/share/quillbrook/fonts/garamond1.glf",
         {"fonts/" + F, "/usr/local/share/quillbrook/fonts/" + F,
          "/opt/qb/share/quillbrook/fonts/" + F, "/opt/qb/bin/fonts/" + F}},
        // Relative program paths (argv[0] where the system gives no link to the program).
        {"build/app/quillbrook",
         "",
         {"fonts/" + F, "build/share/quillbrook/fonts/" + F, "build/app/fonts/" + F}},
        {"../bin/quillbrook",
         "",
         {"fonts/" + F, "../share/quillbrook/fonts/" + F, "../bin/fonts/" + F}},
        {"./quillbrook", "", {"fonts/" + F, "./../share/quillbrook/fonts/" + F, "./fonts/" + F}},
        {"/quillbrook", "", {"fonts/" + F, "/../share/quillbrook/fonts/" + F, "/fonts/" + F}},
        // Nowhere known: the working folder and the installed copy only.
        {"",
         "/usr/share/quillbrook/fonts/garamond1.glf",
         {"fonts/" + F, "/usr/share/quillbrook/fonts/" + F}},
        {"", "", {"fonts/" + F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontCandidates(c.exe, c.installed), c.want) << c.exe << " / " << c.installed;
}

TEST(FontSearch, TheProgramPathComesFromTheSystemNotFromArgv0) {
    const std::string self = executablePath("quillbrook");
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_EQ(access(self.c_str(), X_OK), 0) << self;
}

// With no font anywhere: -1, nothing loaded, and exactly one line on standard error naming
// every place tried. The installed copy is named by a path that cannot exist, so that a copy
// installed on this machine does not decide the result.
TEST(FontSearch, NoFontGivesOneLineOnStandardError) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const List places = fontCandidates(executablePath("quillbrook"),
                                       "/nonexistent/share/quillbrook/fonts/garamond1.glf");
    vfontInit();
    testing::internal::CaptureStderr();
    const int slot = loadFirstFont(places);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(vfontGetCurrent(), -1);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(err.rfind("quillbrook: ", 0), 0u) << err;
    for (const std::string& path : places)
        EXPECT_NE(err.find(path), std::string::npos) << path << " missing from: " << err;
    vfontClose();
}

TEST(FontSearch, TheWorkingFolderFontLoadsSilently) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(QB_SOURCE_DIR), 0);
    vfontInit();
    testing::internal::CaptureStderr();
    const int slot = loadDemoFont("quillbrook");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(vfontGetCurrent(), 0);
    EXPECT_EQ(err, "");
    vfontClose();
}

}  // namespace
