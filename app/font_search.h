// font_search.h - where the demonstrator finds its vector font.
#ifndef QUILLBROOK_APP_FONT_SEARCH_H
#define QUILLBROOK_APP_FONT_SEARCH_H

#include <string>
#include <vector>

// The font files to try, in order, without duplicates: "fonts/garamond1.glf" in the working
// folder; installedPath (skipped when empty); then beside the executable at exePath,
// ../share/quillbrook/fonts/garamond1.glf and fonts/garamond1.glf (skipped when exePath is empty).
std::vector<std::string> fontCandidates(const std::string& exePath,
                                        const std::string& installedPath);

// The running program's path: the link /proc/self/exe where the system has one, else argv0 when
// it names a folder; "" when neither says where the program is.
std::string executablePath(const char* argv0);

// Loads the first font of `list` that the font library accepts and makes it current. Returns the
// slot, or -1 after printing one line on standard error that lists every path of `list`.
int loadFirstFont(const std::vector<std::string>& list);

// loadFirstFont over fontCandidates() for this program and the installed copy.
int loadDemoFont(const char* argv0);

#endif
