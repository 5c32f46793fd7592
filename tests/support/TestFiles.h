// Whole-file reads and writes, an existence check and temporary paths for
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A path in the test program's own temporary folder (made on first use under
// the test temporary folder, removed when the program ends): two programs,
// or two runs of one, never share a file.
inline std::string tempPath(const std::string& name)
{
    static std::string dir;
    if (dir.empty()) {
        std::string tmpl = ::testing::TempDir() + "vell-test-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            ADD_FAILURE() << "cannot make a temporary folder " << tmpl;
            std::abort();
        }
        dir = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir + "/" + name;
}

} // namespace testfiles
