// The shared table of top-level windows: its layout in the section, the
// process-shared robust lock, handle blocks and the reaping of entries of
// processes that have ended.
#include "platform/win/desktop_table.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/proc/liveness.h"
#include "platform/shm/section_lock.h"
#include "platform/shm/shared_section.h"
#include "platform/win/process_link.h"
#include "platform/win/text_util.h"

namespace platform::win::detail {
namespace {

// The layout's version is part of the section's name, so that programs of
// another build never read each other's bytes.
constexpr const char* kSectionName = "win-desktop-v2";
constexpr uint32_t kEntries = 1024;
constexpr size_t kClassBytes = 128;
constexpr size_t kTitleBytes = 256;
// Block b holds the handles b * 0x10000 + 2, + 4, ... Block 1 holds the
// desktop window and serves a process without the table; block 0 is never
// used, so that small numbers are no window.
constexpr uint32_t kBlocks = 4096;
constexpr uint32_t kFirstBlock = 2;
constexpr uint32_t kBlockShift = 16;
constexpr HWND kLocalFirst = 0x00010002;
constexpr int kLockWaitMs = 2000;

struct SharedEntry {
  int32_t pid;
  uint64_t started;
  uint32_t nonce;
  uint32_t owner;
  uint32_t style;
  uint32_t ex_style;
  int64_t z;
  uint16_t class_len;
  uint16_t title_len;
  uint8_t title_cut;
  uint8_t unused[7];
  char class_name[kClassBytes];
  char title[kTitleBytes];
};

struct SharedBlock {
  int32_t pid;  // 0: free
  uint32_t unused;
  uint64_t started;
};

struct Layout {
  platform::shm::SectionLock lock;
  uint32_t cursor;  // the next block to try
  uint32_t unused;
  int64_t z_front;
  int64_t z_back;
  SharedBlock blocks[kBlocks];
  // The handle of each entry (0: free) apart from the rest, so that a
  // look-up by handle reads 4 KB, not the whole table.
  uint32_t handles[kEntries];
  SharedEntry entries[kEntries];
};

// This process's view of the table; guarded by `mutex`, which is taken
// before the shared lock.
struct Local {
  std::mutex mutex;
  pid_t pid = 0;  // the process this state was set up for (a fork changes it)
  uint64_t started = 0;
  Layout* layout = nullptr;
  bool opened = false;
  std::set<uint32_t> blocks;  // own blocks
  HWND next = 0;              // the next handle to hand out; 0: take a block
  HWND local_next = kLocalFirst;
  std::unordered_map<HWND, uint32_t> slots;  // own window -> entry index
};

Local& local() {
  static Local l;
  return l;
}

// Maps the section and waits for whoever sets it up first.
Layout* open_layout() {
  auto* l = static_cast<Layout*>(platform::shm::map_section(kSectionName, sizeof(Layout)));
  return l && platform::shm::ready_section_lock(&l->lock, kLockWaitMs) ? l : nullptr;
}

// Sets the local state up for this process: once, and again in the child
// of a fork, which shares the table but owns none of its parent's blocks
// or entries.
Local& ready() {
  Local& l = local();
  pid_t pid = getpid();
  if (l.pid != pid) {
    l.pid = pid;
    l.started = platform::proc::process_start_time(pid).value_or(0);
    l.blocks.clear();
    l.slots.clear();
    l.next = 0;
  }
  if (!l.opened) {
    l.opened = true;
    l.layout = open_layout();
  }
  return l;
}

// Holds the shared lock; a holder that died leaves the table usable (its
// half-written entry, if any, belongs to a dead process and is reaped).
class SharedLock : public platform::shm::SectionGuard {
 public:
  explicit SharedLock(Layout* layout) : SectionGuard(layout ? &layout->lock : nullptr, kLockWaitMs) {}
};

// Liveness of the processes met in one pass over the table.
class Liveness {
 public:
  explicit Liveness(const Local& l) : m_own(l.pid), m_started(l.started) {}
  bool alive(pid_t pid, uint64_t started) {
    if (pid == m_own) return started == m_started;
    auto key = std::make_pair(pid, started);
    auto it = m_seen.find(key);
    if (it == m_seen.end()) it = m_seen.emplace(key, platform::proc::process_alive(pid, started)).first;
    return it->second;
  }

 private:
  pid_t m_own;
  uint64_t m_started;
  std::map<std::pair<pid_t, uint64_t>, bool> m_seen;
};

// A used entry whose process is alive; reaps it otherwise.
bool live_entry(Layout* t, uint32_t i, Liveness& live) {
  if (!t->handles[i]) return false;
  if (live.alive(t->entries[i].pid, t->entries[i].started)) return true;
  t->handles[i] = 0;
  return false;
}

// Entry i belongs to this process.
bool own_entry(const Layout* t, uint32_t i, const Local& l) {
  return t->entries[i].pid == l.pid && t->entries[i].started == l.started;
}

DesktopEntry to_entry(const Layout* t, uint32_t i) {
  const SharedEntry& e = t->entries[i];
  DesktopEntry d;
  d.handle = t->handles[i];
  d.pid = e.pid;
  d.started = e.started;
  d.nonce = e.nonce;
  d.owner = e.owner;
  d.style = e.style;
  d.ex_style = e.ex_style;
  d.z = e.z;
  d.class_name.assign(e.class_name, std::min<size_t>(e.class_len, kClassBytes - 1));
  d.title.assign(e.title, std::min<size_t>(e.title_len, kTitleBytes - 1));
  d.title_cut = e.title_cut != 0;
  return d;
}

// Copies text into a fixed field, cut at a whole character.
size_t put_text(char* field, size_t size, const std::string& text) {
  size_t n = 0;
  while (n < text.size()) {
    size_t step = char_size_at(text, n);
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
  return n;
}

// Claims a free block (never used, or its process has ended). Under both locks.
uint32_t claim_block(Local& l) {
  Layout* t = l.layout;
  Liveness live(l);
  const uint32_t span = kBlocks - kFirstBlock;
  for (uint32_t i = 0; i < span; ++i) {
    uint32_t b = kFirstBlock + (t->cursor + i) % span;
    SharedBlock& blk = t->blocks[b];
    if (blk.pid && live.alive(blk.pid, blk.started)) continue;
    blk.pid = l.pid;
    blk.started = l.started;
    t->cursor = (b - kFirstBlock + 1) % span;
    return b;
  }
  return 0;
}

}  // namespace

pid_t own_pid() {
  std::lock_guard lock(local().mutex);
  return ready().pid;
}

HWND allocate_window_handle() {
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  if (l.layout) {
    if (!l.next || (l.next & 0xFFFF) == 0) {
      l.next = 0;
      SharedLock shared(l.layout);
      if (shared) {
        if (uint32_t b = claim_block(l)) {
          l.blocks.insert(b);
          l.next = (b << kBlockShift) + 2;
        }
      }
    }
    if (l.next) {
      HWND h = l.next;
      l.next += 2;
      return h;
    }
  }
  // No table, or no block left: handles of this process alone.
  HWND h = l.local_next;
  l.local_next += 2;
  return h;
}

bool own_handle(HWND handle) {
  std::lock_guard lock(local().mutex);
  return ready().blocks.count(handle >> kBlockShift) != 0;
}

bool publish_entry(DesktopEntry entry, ZMove move, HWND after) {
  uint32_t nonce = link_nonce();  // before the lock: it may open the socket
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  if (!l.layout || !l.blocks.count(entry.handle >> kBlockShift)) return false;
  SharedLock shared(l.layout);
  if (!shared) return false;
  Layout* t = l.layout;
  uint32_t slot = kEntries;
  if (auto it = l.slots.find(entry.handle); it != l.slots.end())
    if (t->handles[it->second] == entry.handle && own_entry(t, it->second, l)) slot = it->second;
  if (slot == kEntries) {
    Liveness live(l);
    for (uint32_t i = 0; i < kEntries && slot == kEntries; ++i)
      if (!t->handles[i]) slot = i;
    for (uint32_t i = 0; i < kEntries && slot == kEntries; ++i)
      if (!live_entry(t, i, live)) slot = i;
    if (slot == kEntries) return false;
    l.slots[entry.handle] = slot;
    t->handles[slot] = 0;
    t->entries[slot].z = ++t->z_front;
  }
  SharedEntry* e = &t->entries[slot];
  switch (move) {
    case ZMove::Keep: break;
    case ZMove::Front: e->z = ++t->z_front; break;
    case ZMove::Back: e->z = --t->z_back; break;
    case ZMove::Below: {
      // Behind a window of this process: level with it, as the owning
      // process orders its own windows; in front when it is unknown.
      const SharedEntry* mate = nullptr;
      for (uint32_t i = 0; i < kEntries; ++i)
        if (t->handles[i] == after && own_entry(t, i, l)) mate = &t->entries[i];
      e->z = mate ? mate->z : ++t->z_front;
      break;
    }
  }
  e->pid = l.pid;
  e->started = l.started;
  e->nonce = nonce;
  e->owner = entry.owner;
  e->style = entry.style;
  e->ex_style = entry.ex_style;
  e->class_len = static_cast<uint16_t>(put_text(e->class_name, kClassBytes, entry.class_name));
  e->title_len = static_cast<uint16_t>(put_text(e->title, kTitleBytes, entry.title));
  e->title_cut = e->title_len < entry.title.size();
  // The handle last: a holder of the lock that dies half-way leaves a free
  // entry or one of a dead process, never a wrong one of a live process.
  t->handles[slot] = entry.handle;
  return true;
}

void withdraw_entry(HWND handle) {
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  auto it = l.slots.find(handle);
  if (it == l.slots.end()) return;
  uint32_t slot = it->second;
  l.slots.erase(it);
  SharedLock shared(l.layout);
  if (!shared) return;
  if (l.layout->handles[slot] == handle && own_entry(l.layout, slot, l)) l.layout->handles[slot] = 0;
}

void withdraw_own_entries() {
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  l.slots.clear();
  if (!l.layout) return;
  SharedLock shared(l.layout);
  if (!shared) return;
  for (uint32_t i = 0; i < kEntries; ++i)
    if (l.layout->handles[i] && own_entry(l.layout, i, l)) l.layout->handles[i] = 0;
}

std::vector<DesktopEntry> desktop_entries() {
  std::vector<DesktopEntry> out;
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  if (!l.layout) return out;
  {
    SharedLock shared(l.layout);
    if (!shared) return out;
    Liveness live(l);
    for (uint32_t i = 0; i < kEntries; ++i)
      if (live_entry(l.layout, i, live)) out.push_back(to_entry(l.layout, i));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.z > b.z; });
  return out;
}

std::optional<DesktopEntry> foreign_entry(HWND handle) {
  // Numbers outside the blocks, and this process's own, are never another's.
  const uint32_t block = handle >> kBlockShift;
  if (block < kFirstBlock || block >= kBlocks) return std::nullopt;
  std::lock_guard lock(local().mutex);
  Local& l = ready();
  if (!l.layout || l.blocks.count(block)) return std::nullopt;
  SharedLock shared(l.layout);
  if (!shared) return std::nullopt;
  Liveness live(l);
  for (uint32_t i = 0; i < kEntries; ++i) {
    if (l.layout->handles[i] != handle || l.layout->entries[i].pid == l.pid) continue;
    if (live_entry(l.layout, i, live)) return to_entry(l.layout, i);
  }
  return std::nullopt;
}

}  // namespace platform::win::detail
