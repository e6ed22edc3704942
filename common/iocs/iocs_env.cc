// The system's services for the keyed-file record layer.
#include "common/iocs/iocs_env.h"

#include <time.h>

#include <cstring>
#include <mutex>

#include "common/dbms/check_interval.h"
#include "common/dbms/network_check.h"
#include "common/util/runtime/memory_block.h"
#include "common/util/runtime/message_pump.h"
#include "platform/btrieve/btrieve.h"
#include "platform/settings/settings.h"

namespace iocs {
namespace {

// Connects the record layer to the running system: SystemEnv forwards each service to the record
// manager's client, the network check, the timer, the memory helpers or the settings. The layer
// reaches it through env(), which creates a SystemEnv on first use unless set_env() has installed
// another. Both functions take the mutex, which guards the pointer but not the calls made through
// it.
std::mutex g_env_mutex;
std::shared_ptr<Env> g_env;

constexpr WORD kMoveable = 2;

}  // namespace

int16_t SystemEnv::btr_call(uint16_t op, void* pos, void* data, uint32_t* length, void* key, uint8_t key_length,
                            int8_t key_no) {
  return BTRCALL(op, pos, data, length, key, key_length, key_no);
}

int16_t SystemEnv::btr_init(const char* options) { return WBTRVINIT(options); }

int16_t SystemEnv::btr_stop() { return WBTRVSTOP(); }

bool SystemEnv::check_interval_elapsed() { return dbms::CheckIntervalElapsed(); }

void SystemEnv::network_check(HWND owner, const char* caption, char* msg, uint8_t drive, const char* path) {
  NetworkCheck(owner, caption, msg, drive, path);
}

void SystemEnv::wait(HWND owner, const char* caption, char* msg_buf, uint16_t ms) {
  // The pumped window-timer wait needs a window; without one, a plain sleep.
  if (owner) {
    Timer(owner, caption, msg_buf, ms);
    return;
  }
  // Split because the nanosecond part must stay below one second: 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

uint8_t* SystemEnv::alloc_block(HWND owner, const char* caption, uint32_t size, const char* name, HGLOBAL* handle) {
  void* p = GMemoryAlloc(owner, caption, kMoveable, size, name, handle);
  if (p) std::memset(p, 0, size);  // the layer relies on empty blocks
  return static_cast<uint8_t*>(p);
}

void SystemEnv::free_block(HWND owner, const char* caption, HGLOBAL* handle, const char* name) {
  GMemoryFree(owner, caption, handle, name);
}

std::string SystemEnv::owner_name() { return platform::settings::get_or_empty("OwnerName"); }

// The reference does not keep the object alive. After a set_env(), it stays valid only while
// someone holds the pointer that call returned.
Env& env() {
  std::lock_guard lock(g_env_mutex);
  if (!g_env) g_env = std::make_shared<SystemEnv>();
  return *g_env;
}

// After a null, the next env() builds a fresh SystemEnv. The result is null when no environment
// had been created yet.
std::shared_ptr<Env> set_env(std::shared_ptr<Env> e) {
  std::lock_guard lock(g_env_mutex);
  std::shared_ptr<Env> previous = g_env;
  g_env = std::move(e);
  return previous;
}

}  // namespace iocs
