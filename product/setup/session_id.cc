// Drawing the SessionId.
#include "product/setup/session_id.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace setup {
namespace {

uint32_t random_word() {
  uint32_t value = 0;
  for (;;) {
    ssize_t n = getrandom(&value, sizeof value, 0);
    if (n == static_cast<ssize_t>(sizeof value)) return value;
    if (n < 0 && errno != EINTR) break;
  }
  // No getrandom: the library's own device source.
  std::random_device device;
  return static_cast<uint32_t>(device());
}

}  // namespace

uint32_t draw_session_id() {
  uint32_t id;
  do {
    id = random_word();
  } while (id <= 1);
  return id;
}

}  // namespace setup
