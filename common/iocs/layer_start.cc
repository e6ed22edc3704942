// Start and end of the layer: the client's start with its option string,
// its stop, and the end of the layer with the blocks it still holds.
#include <cstring>

#include "common/iocs/iocs_env.h"
#include "common/iocs/layer.h"
#include "shared/record_codes.h"

namespace iocs {
namespace {

// The transaction file's path: what follows "/T:" in the option string.
const char* transaction_path(const IocsBlock& b) {
  const char* t = std::strstr(b.PathText, "/T:");
  return t ? t + 3 : nullptr;
}

}  // namespace

int32_t initiate(Call& c) {
  IocsBlock& b = *c.b;
  Env& e = env();
  const char* tx = transaction_path(b);
  bool remote = tx && tx[0] == '\\';
  if (e.check_interval_elapsed() && remote) e.network_check(c.owner, c.caption, c.msg, b.NetCheckDrive, tx);
  b.Status = e.btr_init(b.PathText);
  if (b.Status == rec::B_IO_ERROR) {
    if (remote) e.network_check(c.owner, c.caption, c.msg, b.NetCheckDrive, tx);
    b.Status = e.btr_init(b.PathText);
  }
  return b.Status;
}

int32_t stop_client(Call& c) {
  IocsBlock& b = *c.b;
  Env& e = env();
  b.Status = e.btr_stop();
  if (b.Status == rec::B_IO_ERROR) {
    if (b.PathText[0] == '\\') e.network_check(c.owner, c.caption, c.msg, b.NetCheckDrive, b.PathText);
    b.Status = e.btr_stop();
  }
  if (b.Status != 0) {
    Call shortened = c;
    shortened.fn = rec::A_WBTRVSTOP;
    report(shortened);
  }
  return b.Status;
}

int32_t terminate(Call& c) {
  IocsBlock& b = *c.b;
  int files = c.file < kIocsFileSlots ? c.file : kIocsFileSlots;
  for (int n = 1; n <= files; ++n) {
    if (b.hBDataBuf[iocs_slot(n)]) free_blocks(c, iocs_slot(n));
  }
  Call reset{c.owner, c.caption, c.msg, c.b, rec::B_RESET, 0, 0};
  reset_or_stop(reset);
  Call stop{c.owner, c.caption, c.msg, c.b, rec::B_STOP, 0, 0};
  reset_or_stop(stop);
  return 1;
}

}  // namespace iocs
