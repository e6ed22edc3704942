// A machine for 4070 in the test process: a temporary drive table with the
// data folder and its PALETTE, the form controls registered in a store of
// the test's own, scripted message boxes, and the program's start-up run
// up to the idle frame.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.h"
#include "controls/module_exports.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/settings/settings.h"
#include "platform/win/reset.h"
#include "platform/win/system_metrics.h"
#include "tests/support/scripted_boxes.h"

namespace apptest {

namespace fs = std::filesystem;

// The sample palette's first 21 colours are the colour table.
inline const uint32_t kColors[21] = {0x000000, 0x800000, 0x008000, 0x000000, 0x000000, 0x800000, 0x000000,
                                     0x000000, 0xF0F0F0, 0x000000, 0xFFFFFF, 0xE0E0E0, 0xD8E4EC, 0xFFFFFF,
                                     0xFFFFFF, 0xF8F0E0, 0xFFFFFF, 0xC8F0F8, 0x000080, 0x008000, 0x800080};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::settings::clear_overrides();
    platform::settings::set_override("ComputerName", "T01");
    drives = std::make_unique<platform::fs::TempDrives>("A:removable;C:fixed");
    data = drives->folder('C') / "R77140" / "DATA";
    fs::create_directories(data);
    std::ofstream palette(data / "PALETTE", std::ios::binary);
    palette.write(reinterpret_cast<const char*>(kColors), sizeof kColors);
    palette.write(std::string(255 - sizeof kColors, '\0').data(), 255 - sizeof kColors);
    palette.close();
    store = std::make_shared<platform::registry::Store>(drives->root() / "REGISTRY.DAT");
    previous_store = platform::registry::set_store(store);
    ASSERT_EQ(DllRegisterServer(), 0);
    platform::win::set_screen_size(1280, 1024);
    boxes = std::make_unique<testsupport::ScriptedBoxes>();
  }
  void TearDown() override {
    app.reset();
    boxes.reset();
    platform::win::reset_window_system();
    platform::registry::set_store(previous_store);
    drives.reset();
    platform::settings::clear_overrides();
  }

  // Start-up as the program runs it; the frame is up and idle afterwards.
  void start() {
    app = std::make_unique<app4070::CApp>();
    ASSERT_TRUE(app->InitInstance());
    pcc = app->lpPCC;
    frame = app->frame();
  }

  std::unique_ptr<platform::fs::TempDrives> drives;
  fs::path data;
  std::shared_ptr<platform::registry::Store> store, previous_store;
  std::unique_ptr<testsupport::ScriptedBoxes> boxes;
  std::unique_ptr<app4070::CApp> app;
  PCC* pcc = nullptr;
  app4070::CMainFrame* frame = nullptr;
};

}  // namespace apptest
