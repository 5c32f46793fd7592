/*
 * Wraps POSIX calls for finding, listing, checking and copying files. resolvePath repairs a path
 * that differs only in letter case by walking it one component at a time and matching each missing
 * component against listDir of the folder built so far. normalPath turns a path into one spelling
 * and then hands it to resolvePath; openFile and gameFile build on those two. linkTarget follows
 * symbolic links by hand with lstat and readlink, up to kMaxLinks. privateCopy streams a file into
 * a mkostemp file and enforces a size bound both before and during the copy.
 */
#include "platform/Files.h"

#include "platform/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {
namespace {

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Splits on both '/' and '\\' and keeps empty parts, so "/a//b/" gives "", "a", "", "b", "". A
// leading empty part therefore marks an absolute path, and each caller decides what the other
// empty parts mean.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

} // namespace

std::string resolvePath(const std::string& path) {
    // An empty path, or one that stat finds, is returned untouched; the folder scans below run
    // only for paths that stat cannot find.
    if (path.empty() || exists(path))
        return path;
    std::vector<std::string> parts = splitPath(path);
    std::string built;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = (i == 0) ? part : built + "/" + part;
        // A leading empty part comes from a leading slash: built stays empty, so the next
        // candidate becomes "" + "/" + part, that is "/part".
        if (i == 0 && part.empty()) { // absolute path
            built = "";
            continue;
        }
        // Empty, "." and ".." parts, and parts that exist as spelled, are taken without a scan; an
        // empty part in the middle leaves a doubled slash in built.
        if (part.empty() || part == "." || part == ".." || exists(candidate)) {
            built = candidate;
            continue;
        }
        // The folder to scan is "." for a relative first part, "/" when only the root has been
        // built, and otherwise the path built so far.
        std::string folder = (i == 0) ? "." : (built.empty() ? "/" : built);
        bool found = false;
        for (const DirEntry& e : listDir(folder)) {
            // The first case-insensitive match in listDir's byte order wins. For "MAPS", with both
            // "Maps" and "maps" present, "Maps" is taken because 'M' sorts before 'm'.
            if (strcasecmp(e.name.c_str(), part.c_str()) == 0) {
                built = (i == 0) ? e.name : built + "/" + e.name;
                found = true;
                break;
            }
        }
        // One unmatched component gives up on the whole path, which is returned as given rather
        // than partly repaired.
        if (!found)
            return path;
    }
    return built;
}

std::string normalPath(const std::string& path) {
    if (path.empty())
        return path;
    std::vector<std::string> parts = splitPath(path);
    const bool absolute = parts.front().empty();
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        // ".." removes the last kept part unless that part is itself "..", so "a/../.." keeps
        // "..". In an absolute path, a ".." with nothing left to remove is dropped, since "/.." is
        // the root.
        if (part == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (part != ".." || !absolute)
            kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i)
        out += (i ? "/" : "") + kept[i];
    // An absolute path below the current folder becomes relative: run from "/game",
    // "/game/maps/x.cfg" becomes "maps/x.cfg". The trailing slash added to here stops "/gamex/y"
    // from matching, and the size test leaves "/game" itself absolute.
    if (absolute) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) {
            std::string here = cwd;
            if (here != "/")
                here += "/";
            if (out.size() > here.size() && out.compare(0, here.size(), here) == 0)
                out.erase(0, here.size());
        }
    }
    // A path whose parts all cancel, such as "./." or "/..", gives "." or "/".
    if (out.empty())
        out = absolute ? "/" : ".";
    return resolvePath(out);
}

FILE* openFile(const std::string& path, const char* mode) {
    // glibc reads the added "e" in the mode as O_CLOEXEC, so programs started by exec do not
    // inherit the stream's descriptor.
    return std::fopen(resolvePath(path).c_str(), (std::string(mode) + "e").c_str());
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string gameFile(const std::string& path, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why)
            *why = reason;
        return std::string();
    };
    // normalPath has already made any path below the current folder relative, so only paths that
    // still start with "/" or ".." need the realpath test.
    const std::string normal = normalPath(path);
    if (normal.empty())
        return refuse("not named");
    // Inside the folder as spelled (its own folders may be links to shared
    // data), or once every link is followed (/proc/self/cwd/...).
    std::string inside = normal;
    // Such paths are resolved through every link with realpath and accepted only when the result
    // lies strictly below the real current folder; the remainder after that folder is what is
    // checked and returned.
    if (normal[0] == '/' || normal == ".." || normal.compare(0, 3, "../") == 0) {
        char* real = ::realpath(normal.c_str(), nullptr);
        char* here = ::realpath(".", nullptr);
        const std::string file = real ? real : "";
        std::string folder = here ? here : "";
        std::free(real);
        std::free(here);
        // realpath also gives null for a path that does not exist, so a missing file is refused
        // here, before stat.
        if (file.empty() || folder.empty())
            return refuse("missing");
        if (folder != "/")
            folder += "/";
        // The size test refuses the folder itself, and the slash added to folder stops "/game2/x"
        // from matching "/game".
        if (file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0)
            return refuse("not a file of the game's folder");
        inside = file.substr(folder.size());
    }
    struct stat st;
    // stat follows links, so a relative path is accepted when it ends at a regular file, wherever
    // its links lead.
    if (::stat(inside.c_str(), &st) != 0)
        return refuse("missing");
    if (!S_ISREG(st.st_mode))
        return refuse("not a regular file");
    return inside;
}

std::vector<DirEntry> listDir(const std::string& folder) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return out;
    // readdir returns entries in no set order, hence the sort below. isDir comes from stat, so a
    // link to a folder counts as a folder and a broken link counts as none.
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        DirEntry entry;
        entry.name = e->d_name;
        struct stat st;
        std::string full = folder + "/" + entry.name;
        entry.isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out.push_back(entry);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

void stripLineEnd(char* line) {
    if (!line)
        return;
    size_t n = std::strlen(line);
    // Only a '\r' directly before the removed '\n' goes: "a\r" stays as it is, and "a\r\n" becomes
    // "a".
    if (n && line[n - 1] == '\n') {
        line[--n] = 0;
        if (n && line[n - 1] == '\r')
            line[--n] = 0;
    }
}

void stripLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
}

bool ensureDir(const std::string& folder) {
    struct stat st;
    // Something existing that is not a folder gives false without trying mkdir. Only the last
    // component is created, so mkdir fails when a parent is missing.
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    return ::mkdir(folder.c_str(), 0755) == 0;
}

bool isDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isReadOnlyFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // Folders and missing paths count as not read-only. A file counts as read-only by its mode
    // bits alone, or because access denies this process's real user the right to write it.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool isOtherThanFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", "b" gives ".", and "a/" gives "a".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string linkTarget(const std::string& path) {
    // The system's own lookup of the path says when too many links stand on
    // its way, its folders' links counted too: a path that leads nowhere.
    struct stat st;
    // The kernel's own lookup reports ELOOP for a loop anywhere in the path, including links among
    // its folders, which the loop below never follows.
    if (::stat(path.c_str(), &st) != 0 && errno == ELOOP)
        return std::string();
    std::string at = path;
    // The loop runs kMaxLinks + 1 times, so the path reached after kMaxLinks hops can still be
    // returned when it is not a link.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        // lstat also fails when a link's target is gone, so a dangling chain ends at where that
        // target would be.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        if (hops == kMaxLinks)
            break;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        // readlink adds no terminator, and a result that fills the buffer may be cut short, so the
        // chain stops at the current link.
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
            return at;
        const std::string to(buf, static_cast<size_t>(n));
        // A relative target is taken from the link's own folder: a link "d/l" that points to "x"
        // leads to "d/x".
        at = to[0] == '/' ? to : folderOf(at) + "/" + to;
    }
    // Links changed in between so that the chain grew past the limit.
    errno = ELOOP;
    return std::string();
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return std::string();
    std::string rest = path;
    // Only leading "./" parts go: "././a" gives "a", while "a/./b" stays as it is.
    while (rest.compare(0, 2, "./") == 0)
        rest.erase(0, 2);
    std::string folder = buf;
    if (rest.empty() || rest == ".")
        return folder;
    return folder == "/" ? "/" + rest : folder + "/" + rest;
}

std::string fullPath(const std::string& path) {
    const std::string full = path.empty() ? path : absolutePath(path);
    return full.empty() ? path : full;
}

std::string tooLargeText(long long size, long long maxBytes) {
    return "it holds " + std::to_string(size) + " bytes, more than a quest's file can (at most " +
           std::to_string(maxBytes) + ")";
}

std::string privateCopy(const std::string& path, long long maxBytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why + ": " + std::strerror(errno);
        return std::string();
    };
    const int in = openRegularFile(path.c_str(), O_RDONLY);
    if (in < 0)
        return fail("it cannot be read");
    struct stat st;
    // fstat on the open descriptor describes the very file that was opened, not whatever the path
    // names now.
    if (::fstat(in, &st) != 0) {
        // errno is saved across close so that fail reports the fstat error.
        const int e = errno;
        ::close(in);
        errno = e;
        return fail("it cannot be read");
    }
    if (st.st_size > maxBytes) {
        ::close(in);
        if (error)
            *error = tooLargeText(st.st_size, maxBytes);
        return std::string();
    }
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkostemp replaces the XXXXXX in place, so copy holds the
    // final name.
    std::string copy = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellrun-quest-XXXXXX";
    const int out = ::mkostemp(&copy[0], O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return fail("no copy of it can be made");
    }
    char buf[8192];
    bool ok = true;
    long long total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // Grown past the bound while it was copied: refused all the same.
        total += n;
        if (total > maxBytes) {
            ok = false;
            errno = EFBIG;
        }
        // Short writes are continued; a write of zero bytes counts as a failure, so the loop
        // cannot spin.
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    // The errno of the failing read or write is kept, since the closes below may change it.
    const int e = errno;
    ::close(in);
    // close can report write errors that were delayed, so its failure also discards the copy.
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(copy.c_str());
        errno = e;
        return fail("no copy of it can be made");
    }
    return copy;
}

std::string programFolder() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // An executable at "/prog" gives "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool changeDir(const std::string& folder) {
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

} // namespace vell
