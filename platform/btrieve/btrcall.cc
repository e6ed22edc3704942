// The client entry points: BTRCALL, WBTRVINIT and WBTRVSTOP, and the
// process's client with its start options.
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/btrieve/engine.h"
#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

ClientState* g_client = nullptr;

// A forked child must not use its parent's storage connections or lock
// descriptors (the parent's locks would then be the child's too): it
// forgets them and starts with an empty client.
void after_fork_in_child() {
  if (!g_client) return;
  for (auto& [id, file] : g_client->files) {
    file->store.abandon();
    file->locks_fd.close_inherited();
  }
  for (auto& f : g_client->tx.files) {
    f->store.abandon();
    f->locks_fd.close_inherited();
  }
  // The old state is left allocated: its destructors would roll back and
  // close what the parent still uses.
  Options options = g_client->options;
  g_client = new ClientState;
  g_client->options = options;
  g_client->pid = getpid();
}

bool parse_number(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  // A size may end in K (kilobytes), as the option strings allow.
  return end && (*end == '\0' || ((*end == 'K' || *end == 'k') && end[1] == '\0'));
}

int16_t parse_options(const char* text, Options& out) {
  Options o = out;
  std::string s = text ? text : "";
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = s.find_first_of(" \t", i);
    // The transaction file's path runs to the end: it may hold blanks.
    if (s.compare(i, 3, "/T:") == 0 || s.compare(i, 3, "/t:") == 0) end = std::string::npos;
    std::string token = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? s.size() : end;
    if (token.size() < 3 || (token[0] != '/' && token[0] != '-') || token[2] != ':') return kIncorrectParameter;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[1])));
    std::string value = token.substr(3);
    long n = 0;
    switch (letter) {
      case 'T':
        o.transaction_file = value;
        break;
      case 'P':
        if (!parse_number(value, n) || n < 512 || n > 16384 || n % 512 != 0) return kInvalidPageSizeParameter;
        o.max_page_size = static_cast<int>(n);
        break;
      case 'F':
        if (!parse_number(value, n) || n < 1 || n > 1024) return kInvalidFileParameter;
        o.max_files = static_cast<int>(n);
        break;
      case 'L':
        if (!parse_number(value, n) || n < 1 || n > 65535) return kInvalidLockParameter;
        o.max_locks = static_cast<int>(n);
        break;
      case 'N':
        if (!parse_number(value, n) || n < 1 || n > 18) return kFilesInTransactionOutOfRange;
        o.max_transaction_files = static_cast<int>(n);
        break;
      case 'M':
        if (!parse_number(value, n) || n < 1) return kInvalidMemoryParameter;
        break;
      default:
        // Cache, buffer, compression and the like: nothing to tune here.
        break;
    }
  }
  out = o;
  return kOk;
}

// A normal end closes every file, so that each is whole again without its
// log beside it, and rolls back a transaction that was not ended.
void stop_at_exit() {
  if (!g_client || !g_client->mutex.try_lock()) return;
  std::unique_lock lock(g_client->mutex, std::adopt_lock);
  Engine(*g_client, lock).reset();
}

}  // namespace

ClientState& client() {
  // Also at a quick end (the X server gone, other threads still running).
  static bool registered = (pthread_atfork(nullptr, nullptr, after_fork_in_child), std::atexit(stop_at_exit),
                            std::at_quick_exit(stop_at_exit), true);
  (void)registered;
  if (!g_client) {
    g_client = new ClientState;
    g_client->pid = getpid();
  }
  return *g_client;
}

bool decode_operation(uint16_t code, Call& call) {
  int n = code;
  if (n >= 1000) {
    call.concurrent = true;
    n -= 1000;
  }
  for (int bias : {400, 300, 200, 100}) {
    if (n >= bias) {
      call.lock = bias;
      n -= bias;
      break;
    }
  }
  if (n >= 50) {
    call.key_only = true;
    n -= 50;
  }
  call.base = n;
  if (n > kInsertExtended) return false;
  if (call.concurrent && n != kBeginTransaction) return false;
  bool lockable = (n >= kGetEqual && n <= kGetLast) || n == kGetDirect || n == kStepNext || n == kStepFirst ||
                  n == kStepLast || n == kStepPrevious || (n >= kGetNextExtended && n <= kStepPreviousExtended) ||
                  n == kBeginTransaction;
  if (call.lock && !lockable) return false;
  if (call.key_only && !(n >= kGetEqual && n <= kGetLast)) return false;
  return true;
}

}  // namespace btrieve

using namespace btrieve;

extern "C" int16_t BTRCALL(uint16_t operation, void* pos_block, void* data_buffer, uint32_t* data_length,
                           void* key_buffer, uint8_t key_length, int8_t key_number) {
  // The length often lies inside a caller's packed block, on any byte:
  // it is copied in and out, never read in place.
  uint32_t length = 0;
  if (data_length) std::memcpy(&length, data_length, sizeof length);
  Call call;
  call.pos = static_cast<uint8_t*>(pos_block);
  call.data = static_cast<uint8_t*>(data_buffer);
  call.length = &length;
  call.key = static_cast<uint8_t*>(key_buffer);
  call.key_length = key_length;
  call.key_no = key_number;
  if (!decode_operation(operation, call)) return kInvalidOperation;
  ClientState& c = client();
  std::unique_lock lock(c.mutex);
  Engine engine(c, lock);
  int16_t status = engine.run(call);
  if (data_length) std::memcpy(data_length, &length, sizeof length);
  return status;
}

extern "C" int16_t WBTRVINIT(const char* options) {
  ClientState& c = client();
  std::lock_guard lock(c.mutex);
  // A second start keeps the client as it is, with the new limits.
  return parse_options(options, c.options);
}

extern "C" int16_t BTRREPLACE(const char* new_file, const char* data_file) {
  if (!new_file || !data_file) return kInvalidFileName;
  ClientState& c = client();
  std::unique_lock lock(c.mutex);
  return Engine(c, lock).replace(new_file, data_file);
}

extern "C" int16_t WBTRVSTOP(void) {
  ClientState& c = client();
  std::unique_lock lock(c.mutex);
  Engine(c, lock).reset();
  return kOk;
}
