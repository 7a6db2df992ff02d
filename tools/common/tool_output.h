// tool_output.h - writes a tool's output without harming what the path named before.
//
// A regular file is replaced atomically: the bytes go to a temporary file in the same folder,
// which takes the old file's permission bits and is then renamed over it. A symbolic link is
// followed and its target written the same way, so the link stays a link. A FIFO, a device,
// "-" (standard output) or any path naming the file standard output goes to (/dev/stdout under
// ">> log") is written directly, never renamed over, truncated or removed. After a failure only
// the temporary file is removed, and so it is when SIGINT, SIGTERM or SIGHUP stops the tool while
// it writes (the signal then ends the tool as it would have). A target or folder without any
// write permission bit counts as read-only even for root, whom the kernel would let write it.
#ifndef QUILLBROOK_TOOLS_TOOL_OUTPUT_H
#define QUILLBROOK_TOOLS_TOOL_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <string>

// Writes `size` bytes to `path` by the rules above. Returns false with a short reason
// ("read-only file", "no space left on the device", ...) when the bytes could not all be written.
bool toolWriteOutput(const char* path, const void* data, std::size_t size, std::string* reason);

// The same for bytes made piece by piece, so that a large output never has to be in memory
// whole: each call of `fill` writes the next bytes into `buffer` (at most `capacity`, a few
// hundred kilobytes) and returns how many, 0 after the last.
using ToolFill = std::size_t (*)(void* user, unsigned char* buffer, std::size_t capacity);
bool toolWriteOutputBy(const char* path, ToolFill fill, void* user, std::string* reason);

// Whether writing `outputPath` would write into the file `inputPath` names: the same file (device
// and inode) by any spelling, through symbolic or hard links, or standard output ("-", or a path
// naming it) when that goes to the input. A tool refuses such an output before writing anything.
bool toolOutputIsInput(const char* outputPath, const char* inputPath);

// Where the tool's summary goes: standard error when the output itself goes to standard output,
// so that the summary never mixes into the bytes written; otherwise standard output.
std::FILE* toolSummaryStream(const char* outputPath);

#endif
