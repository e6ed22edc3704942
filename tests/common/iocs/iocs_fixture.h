// A work area's keyed-file control block laid out as the product does at
// start, over a temporary data folder, with a scripted environment that
// can answer instead of the manager, counts calls and records waits.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/iocs/iocs.h"
#include "common/iocs/iocs_env.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/btrieve/btrieve.h"
#include "platform/btrieve/layouts.h"
#include "platform/settings/settings.h"
#include "tests/support/scripted_boxes.h"

namespace iocstest {

// For death tests: every box's text goes to stderr, then Cancel (which
// ends a fatal box).
class EchoCancel : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest& box) override {
    std::fprintf(stderr, "BOX<%s>\n", box.text.c_str());
    return platform::win::IDCANCEL;
  }
};

// Runs `body` with EchoCancel answering (inside a death test's child).
inline void with_echo(const std::function<void()>& body) {
  platform::win::set_answer_source(std::make_shared<EchoCancel>());
  body();
}

class ScriptedEnv : public iocs::SystemEnv {
 public:
  // Statuses handed back instead of calling the manager, in order.
  std::deque<int16_t> script;
  std::vector<uint16_t> ops;        // every operation code sent
  int manager_calls = 0;            // those that reached the manager
  std::vector<uint16_t> waits;
  std::function<void()> on_wait;
  bool interval_elapsed = false;
  std::vector<std::pair<uint8_t, std::string>> network_checks;

  int16_t btr_call(uint16_t op, void* pos, void* data, uint32_t* length, void* key, uint8_t key_length,
                   int8_t key_no) override {
    ops.push_back(op);
    EXPECT_EQ(key_length, 255);
    if (!script.empty()) {
      int16_t s = script.front();
      script.pop_front();
      return s;
    }
    ++manager_calls;
    return SystemEnv::btr_call(op, pos, data, length, key, key_length, key_no);
  }
  bool check_interval_elapsed() override { return interval_elapsed; }
  void network_check(HWND, const char*, char*, uint8_t drive, const char* path) override {
    network_checks.emplace_back(drive, path);
  }
  void wait(HWND, const char*, char*, uint16_t ms) override {
    waits.push_back(ms);
    if (on_wait) on_wait();
  }
};

// Records of file 3: a 4-byte code (key 1, unique), a 2-byte binary group
// (key 2, duplicates) and 10 bytes of text: 16 bytes in a 1024-byte page.
inline constexpr int kFile = 3;
inline constexpr int kSlot = kFile - 1;
inline constexpr int16_t kRecordLength = 16;
inline constexpr int16_t kPageSize = 1024;

inline std::string rec(const std::string& code, uint16_t group, const std::string& text) {
  std::string r(16, '\0');
  r.replace(0, 4, code);
  r[4] = static_cast<char>(group & 0xFF);
  r[5] = static_cast<char>(group >> 8);
  r.replace(6, text.size(), text);
  return r;
}

class IocsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/iocstest-XXXXXX";
    folder = mkdtemp(tmpl);
    platform::settings::set_override("OwnerName", "1234");
    env = std::make_shared<ScriptedEnv>();
    previous = iocs::set_env(env);
    b = std::make_unique<IocsBlock>();
    std::memset(b.get(), 0, sizeof(IocsBlock));
    std::snprintf(b->PathText, sizeof b->PathText, "/M:64 /P:4096 /B:16 /F:40 /L:20 /N:12 /T:%s/BTRIEVE.TRN",
                  folder.c_str());
    std::snprintf(b->FilePath[kSlot], sizeof b->FilePath[kSlot], "%s/F030.DBX", folder.c_str());
    lay_out_spec();
    b->RecordPtr[kSlot] = image;
    b->KeyPtr[kSlot][0] = key_values;
    b->KeyLength[kSlot][0] = 4;
    b->KeyPtr[kSlot][1] = key_values + 4;
    b->KeyLength[kSlot][1] = 2;
    b->ExtendedCount[kSlot] = static_cast<uint16_t>((kPageSize - 2) / (kRecordLength + 6));
    ASSERT_EQ(call(IOCS_INITIATE, 41, 0, 0), 0);
  }
  void TearDown() override {
    env->script.clear();
    call(IOCS_TERMINATE, 42, 99, 0);
    iocs::set_env(previous);
    platform::settings::clear_overrides();
    std::filesystem::remove_all(folder);
  }

  void lay_out_spec() {
    using namespace btrieve;
    FileSpecHead head{};
    head.record_length = kRecordLength;
    head.page_size = kPageSize;
    head.key_count = 2;
    KeySegmentSpec k1{}, k2{};
    k1.position = 1;
    k1.length = 4;
    k2.position = 5;
    k2.length = 2;
    k2.flags = kKeyBinary | kKeyDuplicates | kKeyModifiable;
    std::memcpy(b->FileSpec[kSlot], &head, 16);
    std::memcpy(b->FileSpec[kSlot] + 16, &k1, 16);
    std::memcpy(b->FileSpec[kSlot] + 32, &k2, 16);
  }

  using Export = int32_t (*)(HWND, const char*, char*, IocsBlock*, int32_t, int16_t, int8_t);
  int32_t call(Export f, int32_t fn, int16_t file = kFile, int8_t key = 1) {
    return f(0, "R7714070", msg, b.get(), fn, file, key);
  }

  // The create sequence of the product: create, open, owner, close.
  void create_file() {
    b->lpPosBlock = b->PosBlock[kSlot];
    ASSERT_EQ(call(IOCS_CREATE, 14, kFile, 0), 0);
    ASSERT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
    ASSERT_EQ(call(IOCS_SET_OWNER, 29, kFile, 0), 0);
    ASSERT_EQ(call(IOCS_CLOSE, 1, kFile, 0), 0);
  }
  // A created, opened file holding `records`; calls counted from here.
  void open_with(std::initializer_list<std::string> records) {
    create_file();
    ASSERT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
    for (const std::string& r : records) insert(r);
    env->ops.clear();
    env->manager_calls = 0;
  }
  void insert(const std::string& r) {
    std::memcpy(image, r.data(), 16);
    ASSERT_EQ(call(IOCS_INSERT, 2), 0);
  }
  void set_key(const std::string& code) { std::memcpy(key_values, code.data(), code.size()); }
  std::string image_text() const { return std::string(reinterpret_cast<const char*>(image), 16); }
  std::string code() const { return std::string(reinterpret_cast<const char*>(image), 4); }

  // The extended-read descriptor the table conversion writes.
  void lay_descriptor(uint16_t records) {
    uint8_t* d = b->lpBDataBuf[kSlot];
    uint16_t words[8] = {16, 0, 65535, 0, records, 1, static_cast<uint16_t>(kRecordLength), 0};
    std::memcpy(d, words, sizeof words);
    std::memcpy(d + 2, "EG", 2);
  }

  // A box no test scripted fails the test at once instead of waiting.
  testsupport::ScriptedBoxes no_boxes;
  std::string folder;
  std::shared_ptr<ScriptedEnv> env;
  std::shared_ptr<iocs::Env> previous;
  std::unique_ptr<IocsBlock> b;
  uint8_t image[16] = {};
  uint8_t key_values[8] = {};
  char msg[163840] = {};
};

}  // namespace iocstest
