// Helpers for the record manager's tests: create buffers, a temporary
// folder, and a file handle that calls BTRCALL the way the record layer
// does (key length 255, a 65-byte key buffer).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"
#include "platform/btrieve/layouts.h"

namespace btrtest {

// Packs key definitions into the bytes a create call reads, and wraps BTRCALL in a handle that
// keeps its position block, key buffer and data buffer from call to call. A test passes the spec
// from create_buffer to create, then opens the file before it reads or writes records. Every call
// replaces len and may replace buf, so record() has to be read right after the get or step that
// fetched it.
struct Seg {
  uint16_t position;  // from 1
  uint16_t length;
  uint16_t flags;
  uint8_t type = 0;
  uint8_t null_value = 0;
};

inline std::string create_buffer(uint16_t record_length, uint16_t page_size, uint16_t file_flags,
                                  const std::vector<std::vector<Seg>>& keys) {
  btrieve::FileSpecHead head{};
  head.record_length = record_length;
  head.page_size = page_size;
  // Counts keys, not segments: a two-segment key and a one-segment key give 2 here, with three
  // segment specs behind the head.
  head.key_count = static_cast<uint16_t>(keys.size());
  head.file_flags = file_flags;
  std::string out(reinterpret_cast<const char*>(&head), sizeof head);
  for (const auto& key : keys) {
    for (size_t i = 0; i < key.size(); ++i) {
      btrieve::KeySegmentSpec s{};
      s.position = key[i].position;
      s.length = key[i].length;
      // The flag says that the key goes on in the next spec, so the last segment must lack it.
      // With two segments, i = 0 gets it (1 < 2) and i = 1 does not.
      s.flags = static_cast<uint16_t>(key[i].flags | (i + 1 < key.size() ? btrieve::kKeySegmented : 0));
      s.type = key[i].type;
      s.null_value = key[i].null_value;
      out.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/btrtest-XXXXXX";
    m_path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(m_path); }
  std::string file(const std::string& name) const { return m_path + "/" + name; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

class BtrFile {
 public:
  uint8_t pos[128] = {};
  uint8_t key[65] = {};
  std::vector<uint8_t> buf = std::vector<uint8_t>(8192);
  uint32_t len = 0;

  BtrFile() = default;
  BtrFile(const BtrFile&) = delete;
  BtrFile& operator=(const BtrFile&) = delete;
  // A handle left open would keep its locks in the process's client.
  ~BtrFile() {
    // The position block starts out zeroed, so a handle that was never opened skips the close.
    if (pos[0]) close();
  }

  int16_t call(int op, int8_t key_no, uint32_t length) {
    // BTRCALL takes the length through a pointer and writes the returned length back, so it is set
    // anew for each call.
    len = length;
    return BTRCALL(static_cast<uint16_t>(op), pos, buf.data(), &len, key, 255, key_no);
  }
  int16_t call_with(int op, int8_t key_no, const std::string& data) {
    std::memcpy(buf.data(), data.data(), data.size());
    return call(op, key_no, static_cast<uint32_t>(data.size()));
  }
  int16_t create(const std::string& path, const std::string& spec, int8_t mode = 0) {
    // Create and open take the path where other calls take the key. A separate array leaves `key`
    // alone; path and terminator must fit in 255 bytes.
    uint8_t name[255] = {};
    std::memcpy(name, path.c_str(), path.size() + 1);
    std::memcpy(buf.data(), spec.data(), spec.size());
    len = static_cast<uint32_t>(spec.size());
    return BTRCALL(btrieve::kCreate, pos, buf.data(), &len, name, 255, mode);
  }
  int16_t open(const std::string& path, int8_t mode = 0, const std::string& owner = "") {
    uint8_t name[255] = {};
    std::memcpy(name, path.c_str(), path.size() + 1);
    std::memset(buf.data(), 0, 16);
    std::memcpy(buf.data(), owner.c_str(), owner.size() + 1);
    // The terminator counts: "4711" goes out with length 5, no owner as a single zero byte with
    // length 1.
    len = static_cast<uint32_t>(owner.size() + 1);
    return BTRCALL(btrieve::kOpen, pos, buf.data(), &len, name, 255, mode);
  }
  int16_t close() { return call(btrieve::kClose, 0, 0); }
  int16_t insert(const std::string& record, int8_t key_no = 0) { return call_with(btrieve::kInsert, key_no, record); }
  int16_t update(const std::string& record, int8_t key_no = 0) { return call_with(btrieve::kUpdate, key_no, record); }
  int16_t remove() { return call(btrieve::kDelete, 0, 0); }
  // A keyed read: the key value (when given) goes into the key buffer.
  int16_t get(int op, int8_t key_no, const std::string& key_value = {}) {
    // Only the value's own bytes are replaced. An empty value leaves the key buffer as it was.
    if (!key_value.empty()) std::memcpy(key, key_value.data(), key_value.size());
    return call(op, key_no, static_cast<uint32_t>(buf.size()));
  }
  int16_t step(int op) { return call(op, 0, static_cast<uint32_t>(buf.size())); }
  std::string record() const { return std::string(reinterpret_cast<const char*>(buf.data()), len); }
  std::string key_value(size_t n) const { return std::string(reinterpret_cast<const char*>(key), n); }
  uint32_t position() {
    // Overwrites the first four bytes of buf and sets len, so take record() first. A failed call
    // gives 0.
    if (call(btrieve::kGetPosition, 0, 4) != 0) return 0;
    uint32_t p;
    std::memcpy(&p, buf.data(), 4);
    return p;
  }
};

// A handle on each of `paths`, opened; empty when one does not open.
inline std::vector<std::unique_ptr<BtrFile>> open_all(const std::vector<std::string>& paths) {
  std::vector<std::unique_ptr<BtrFile>> files;
  for (const std::string& p : paths) {
    files.push_back(std::make_unique<BtrFile>());
    // The handle is already in the vector, so this early return destroys it along with those
    // opened before it, and their destructors close them.
    if (files.back()->open(p) != 0) return {};
  }
  return files;
}

}  // namespace btrtest
