// The SIGBUS handler behind guarded pages. It is installed with the first
// guard and stays; a fault outside the guarded pages goes to the handler
// that was there before (or ends the process as it would have).
#include "platform/btrieve/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace btrieve {
namespace {

// One page per open data file of the process, a few to spare.
constexpr int kSlots = 1024;

struct Slot {
  std::atomic<uintptr_t> page{0};
  std::atomic<int> lost{0};
};

Slot g_slots[kSlots];
std::mutex g_slots_mutex;
struct sigaction g_before;
bool g_installed = false;

size_t page_size() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

void on_bus_error(int sig, siginfo_t* info, void* context) {
  uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Slot& s : g_slots) {
    uintptr_t page = s.page.load(std::memory_order_acquire);
    if (page == 0 || at - page >= page_size()) continue;
    // Zeros in place of the page that is gone: the access that faulted is
    // made again on them, and the owner learns that the page is lost.
    mmap(reinterpret_cast<void*>(page), page_size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
         -1, 0);
    s.lost.store(1, std::memory_order_release);
    return;
  }
  if ((g_before.sa_flags & SA_SIGINFO) && g_before.sa_sigaction) {
    g_before.sa_sigaction(sig, info, context);
    return;
  }
  if (!(g_before.sa_flags & SA_SIGINFO) && g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    g_before.sa_handler(sig);
    return;
  }
  // Not ours: the default action, when the access faults again.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGBUS, &dfl, nullptr);
}

}  // namespace

int guard_page(void* page) {
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  if (!g_installed) {
    struct sigaction sa = {};
    sa.sa_sigaction = on_bus_error;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGBUS, &sa, &g_before) != 0) return -1;
    g_installed = true;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].page.load(std::memory_order_relaxed) != 0) continue;
    g_slots[i].lost.store(0, std::memory_order_relaxed);
    g_slots[i].page.store(reinterpret_cast<uintptr_t>(page), std::memory_order_release);
    return i;
  }
  return -1;
}

bool page_lost(int slot) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return slot < 0 || g_slots[slot].lost.load(std::memory_order_acquire) != 0;
}

void unguard_page(int slot) {
  if (slot < 0) return;
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  g_slots[slot].page.store(0, std::memory_order_release);
  g_slots[slot].lost.store(0, std::memory_order_relaxed);
}

}  // namespace btrieve
