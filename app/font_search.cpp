// font_search.cpp - the demonstrator's font: the working folder first (as always), then the
// installed copy, then the copies beside the program, so that an installed or unpacked
// demonstrator started from any folder still draws its result line.
#include "font_search.h"

#include <unistd.h>

#include <cstdio>

#include <quillbrook/vfont.h>

#ifndef QB_INSTALLED_FONT
#define QB_INSTALLED_FONT ""
#endif

namespace {

const char* const FONT_NAME = "garamond1.glf";

void addOnce(std::vector<std::string>& list, const std::string& path) {
    for (const std::string& p : list)
        if (p == path) return;
    list.push_back(path);
}

// The folder of a file path, without its trailing slash ("" for the root, "." for a bare name).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The parent of a folder, by name where its last part is a plain name, so that an installed
// program's two spellings of one file (PREFIX/bin/../share, PREFIX/share) count once.
std::string parentOf(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return folder + "/..";
    return slash == std::string::npos ? "." : folder.substr(0, slash);
}

}  // namespace

std::vector<std::string> fontCandidates(const std::string& exePath,
                                        const std::string& installedPath) {
    std::vector<std::string> list;
    addOnce(list, std::string("fonts/") + FONT_NAME);
    if (!installedPath.empty()) addOnce(list, installedPath);
    if (exePath.empty()) return list;
    const std::string folder = folderOf(exePath);
    addOnce(list, parentOf(folder) + "/share/quillbrook/fonts/" + FONT_NAME);
    addOnce(list, folder + "/fonts/" + FONT_NAME);
    return list;
}

std::string executablePath(const char* argv0) {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // A result that fills the buffer may be cut short: then the link is not used.
    if (n > 0 && n < static_cast<ssize_t>(sizeof buffer - 1))
        return std::string(buffer, static_cast<std::size_t>(n));
    // Started through PATH, argv0 is a bare name that says nothing about the folder.
    if (argv0 != nullptr && std::string(argv0).find('/') != std::string::npos) return argv0;
    return "";
}

int loadFirstFont(const std::vector<std::string>& list) {
    for (const std::string& path : list) {
        const int slot = vfontLoad(path.c_str());
        if (slot >= 0) return slot;
    }
    std::string tried;
    for (const std::string& path : list) tried += (tried.empty() ? "" : ", ") + path;
    std::fprintf(stderr, "quillbrook: no usable font at %s; the result line stays empty\n",
                 tried.c_str());
    return -1;
}

int loadDemoFont(const char* argv0) {
    return loadFirstFont(fontCandidates(executablePath(argv0), QB_INSTALLED_FONT));
}
