// Chains of symbolic links (a quest kept behind links), and a look at every
// entry of a folder tree, links not followed: what a test compares before
// and after, to see that nothing was made, renamed or replaced.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

namespace linkchain {

// Makes `count` links: the first at `first`, the others in `folder` (made
// when missing) named 2 to count; each leads to the next, the last to
// `end`. All paths absolute; each link names its target by that full path
// when `absolute`, else relative to the link's own folder. False (a failure
// added) when a link cannot be made.
inline bool make(const std::string& first, const std::string& folder, int count, const std::string& end,
                 bool absolute) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto nameOf = [&](int i) { return i == 1 ? fs::path(first) : fs::path(folder) / std::to_string(i); };
    for (int i = 1; i <= count; ++i) {
        const fs::path link = nameOf(i);
        const fs::path to = i == count ? fs::path(end) : nameOf(i + 1);
        fs::create_symlink(absolute ? to : to.lexically_relative(link.parent_path()), link, ec);
        if (ec) {
            ADD_FAILURE() << "cannot make the link " << link << ": " << ec.message();
            return false;
        }
    }
    return true;
}

// Every entry under the folder, by its path relative to it, links not
// followed: a link's target, a regular file's inode and bytes, "folder",
// or "other" (a FIFO is never opened). With linksOnly, the links alone.
inline std::map<std::string, std::string> entries(const std::string& folder, bool linksOnly = false) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec, linkError;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.lexically_relative(folder).string();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0)
            out[name] = "gone while looked at";
        else if (S_ISLNK(st.st_mode))
            out[name] = "link to " + fs::read_symlink(p, linkError).string();
        else if (linksOnly)
            continue;
        else if (S_ISDIR(st.st_mode))
            out[name] = "folder";
        else if (S_ISREG(st.st_mode))
            out[name] = "file " + std::to_string(st.st_ino) + ": " + testfiles::readFile(p.string());
        else
            out[name] = "other";
    }
    if (ec)
        ADD_FAILURE() << "cannot list " << folder << ": " << ec.message();
    return out;
}

} // namespace linkchain
