/*
 * Creates a uniquely named folder under the test framework's temporary directory on construction
 * and deletes it with its contents on destruction.
 */
#pragma once
// A private folder for one test, removed with everything in it at the end.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace orvanta::testing_support {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "orvanta") {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern then holds the created
        // folder's name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        }
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace orvanta::testing_support
