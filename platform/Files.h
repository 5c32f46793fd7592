// File access the game needs from the operating system: opening data files
// by a '/' path (falling back to a case-insensitive match of each component),
// sorted directory listings, and reading text lines without their line end.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vell {

// The path as given when it exists; otherwise the first path whose
// components match it ignoring case; otherwise the path as given.
std::string resolvePath(const std::string& path);

// One spelling for every path that names the same file: "." parts, empty
// parts and "name/.." dropped ('\\' counts as '/'), a path inside the
// current folder made relative to it, then resolvePath's case.
// "./maps//x.cfg" and "/game/maps/X.cfg" (run from /game) both give
// "maps/x.cfg" when that file exists. Leading ".." parts are kept.
std::string normalPath(const std::string& path);

// Whether two paths name the same file (the same device and inode), however
// spelled: through a symbolic or hard link, /proc/self/cwd, "..". False when
// either cannot be read.
bool sameFile(const std::string& a, const std::string& b);

// A data file named by something the game does not control (a map script):
// the path, after normalPath, must lie inside the current folder (the game
// folder), as spelled or once its links are followed, and name a regular
// file. Its spelling relative to that folder ("maps/x.cfg"); empty, with the
// reason in *why, for anything else (a device, a FIFO, a folder, a file
// elsewhere or missing), which is never opened.
std::string gameFile(const std::string& path, std::string* why);

// fopen() through resolvePath(), close-on-exec.
FILE* openFile(const std::string& path, const char* mode);

// Entries of a folder (no "." or ".."), sorted by name. Empty when the folder
// cannot be read.
struct DirEntry {
    std::string name;
    bool isDir = false;
};
std::vector<DirEntry> listDir(const std::string& folder);

// Strips one trailing "\r\n" or "\n" in place; nothing else.
void stripLineEnd(char* line);
void stripLineEnd(std::string& line);

// Creates the folder when it is missing; true when it exists afterwards.
bool ensureDir(const std::string& folder);

// True when the path names an existing folder.
bool isDir(const std::string& path);

// True when the path names an existing file marked read-only: no write
// permission bit is set, or the user may not write it.
bool isReadOnlyFile(const std::string& path);
// True when something that is not a regular file (a folder, a FIFO, a
// device) stands at the path, its links followed.
bool isOtherThanFile(const std::string& path);

// The folder part of a path: all before its last '/' ("/" for a file of the
// root, "." for a bare name).
std::string folderOf(const std::string& path);

// The links that one lookup of a path follows at most (Linux's limit, its
// folders' links counted too): the next one fails with ELOOP.
constexpr int kMaxLinks = 40;

// Where the path leads when it names a symbolic link: each link followed in
// turn (one given relative, from the folder of the link), to what is no
// link (or to nothing: a link whose target is gone leads to where its target
// would be); the path itself when it is no link. Empty, with errno ELOOP,
// when the system does not follow the path to its end: more than kMaxLinks
// links on its way, or a loop.
std::string linkTarget(const std::string& path);

// The path made absolute from the current folder ("./" parts in front
// dropped; nothing else is changed, no link followed); empty when the
// current folder cannot be named.
std::string absolutePath(const std::string& path);
// The path as a message names it: absolutePath, or the path as given when
// the current folder cannot be named.
std::string fullPath(const std::string& path);

// Why a file of `size` bytes is refused where at most maxBytes can be read.
std::string tooLargeText(long long size, long long maxBytes);

// A copy of the file's bytes in a new file of the temporary folder ($TMPDIR,
// else /tmp) that only this program knows; its path, or empty (with the
// reason in *error) when it cannot be made. A file of more than maxBytes is
// refused before anything of it is copied. The caller removes the copy.
std::string privateCopy(const std::string& path, long long maxBytes, std::string* error);

// The folder that holds the running program ("/proc/self/exe" without its
// last component); empty when it cannot be read.
std::string programFolder();

// Makes `folder` the current folder; true on success.
bool changeDir(const std::string& folder);

// Permission bits of every file the game creates.
constexpr int NEW_FILE_MODE = 0644;

} // namespace vell
