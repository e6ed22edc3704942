// Lets another account write in a test's folder and reach it from the
// drives' root down.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/other_account.h"

namespace searchtest {

inline void open_folder_to_other(const std::filesystem::path& folder, const std::filesystem::path& root) {
  ASSERT_EQ(::chown(folder.c_str(), testsupport::other_uid(), testsupport::other_gid()), 0);
  for (std::filesystem::path p = folder.parent_path();; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | 0001);
    if (p == root || p == p.parent_path()) break;
  }
}

}  // namespace searchtest
