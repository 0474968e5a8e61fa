#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kit::test {

TempDir::TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Tests run in parallel processes: the process id keeps their directories apart.
    path_ = std::filesystem::temp_directory_path() /
            ("kit_io_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kit::test
