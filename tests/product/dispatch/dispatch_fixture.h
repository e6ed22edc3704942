// Shared set-up of the dispatcher and set-up tests that meet the server: a
// private shared section and drive table per test process, a role with a
// schema of its own on the test cluster, the shared state aimed at it, and
// scripted message boxes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "product/setup/session_state.h"
#include "tests/product/dispatch/product_server.h"
#include "tests/support/pg_env.h"
#include "tests/support/private_sections.h"
#include "tests/support/scripted_boxes.h"

namespace dispatchtest {

// Each test process gets its own SharedSession, removed again at exit.
inline const bool kPrivateSection = [] {
  return testsupport::use_private_sections("setuptest");
}();

// A text field as read back: texts come back at their full width, padded
// with blanks (ASCII or full-width), as their stored form keeps them.
inline std::string trimmed(const char* field) {
  std::string s(field);
  for (;;) {
    if (!s.empty() && s.back() == ' ') {
      s.pop_back();
    } else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\x81\x40") == 0) {
      s.resize(s.size() - 2);
    } else {
      return s;
    }
  }
}

inline productdb::Server test_server() {
  const auto& env = testsupport::pg_env();
  return {env.host, env.port};
}

// A machine of the test's own: a fresh SharedSession, no setting overrides
// but the computer name "T05", and a temporary drive table.
class MachineTest : public ::testing::Test {
 protected:
  explicit MachineTest(std::string drive_spec = "A:removable;C:fixed") : m_drive_spec(std::move(drive_spec)) {}
  void SetUp() override {
    // The section outlives a test when the program runs whole: each test
    // starts with it as the first process finds it, zero-filled.
    setup::shared_session() = SharedSession{};
    platform::settings::clear_overrides();
    platform::settings::set_override("ComputerName", "T05");
    drives = std::make_unique<platform::fs::TempDrives>(m_drive_spec);
  }
  void TearDown() override {
    drives.reset();
    platform::settings::clear_overrides();
  }

  std::unique_ptr<platform::fs::TempDrives> drives;

 private:
  std::string m_drive_spec;
};

// The machine, a role with a schema of its own on the test cluster, the
// shared state aimed at it, and scripted boxes.
class ServerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    role = std::make_unique<productdb::OwnRole>(test_server(), "r77140_setup");
    productdb::aim_session(*role, 0);
    boxes = std::make_unique<testsupport::ScriptedBoxes>();
  }
  void TearDown() override {
    boxes.reset();
    role.reset();
    MachineTest::TearDown();
  }

  // The first value of a query in the role's schema.
  std::string value(const std::string& sql) const { return role->value(sql); }
  // Creates table `file` through the dispatcher on a work area's connection.
  static void create_table(const productdb::WorkArea& work, int file) {
    ASSERT_EQ(work.call(rec::B_CREATE, file), 0) << "table " << file;
  }

  std::unique_ptr<productdb::OwnRole> role;
  std::unique_ptr<testsupport::ScriptedBoxes> boxes;
};

}  // namespace dispatchtest
