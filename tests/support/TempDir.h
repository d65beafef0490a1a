// A new folder under the system's temp folder, removed with its contents.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Ties a uniquely named folder to an object's lifetime: the constructor creates it, and the
// destructor deletes whatever `path` names by then.
class TempDir {
public:
    explicit TempDir(const std::string& name = "flonkit") {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        // mkdtemp replaces the six X's in place, so `pattern` holds the real name only after this
        // call.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        path = pattern;
    }
    ~TempDir() {
        // Passing `ec` keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

}  // namespace testing_support
