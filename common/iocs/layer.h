// The keyed-file record layer inside YORB32: one function per operation
// group, called by the thin exports with the seven words of the call.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/win/types.h"
#include "shared/iocs_block.h"

namespace iocs {

struct Call {
  HWND owner = 0;
  const char* caption = nullptr;
  char* msg = nullptr;
  IocsBlock* b = nullptr;
  int32_t fn = 0;
  int16_t file = 0;
  int8_t key = 0;
  int slot() const { return iocs_slot(file); }
};

// Operations.
int32_t open(Call& c);
int32_t close(Call& c);
int32_t create(Call& c);
int32_t stat(Call& c);
int32_t set_owner(Call& c);
int32_t clear_owner(Call& c);
int32_t insert_or_update(Call& c);
int32_t insert_extended(Call& c);
int32_t remove(Call& c);
int32_t unlock(Call& c);
int32_t transaction(Call& c);
// Keyed reads that send the caller's key value: equal (accepts 4) and the
// greater/less family (accepts 9).
int32_t keyed_read(Call& c, bool equal);
// First, last, next, previous: the key buffer as the last operation left it.
int32_t path_read(Call& c);
int32_t get_direct(Call& c);
int32_t get_position(Call& c);
int32_t step(Call& c);
int32_t extended_read(Call& c, bool accepts_filter_limit);
int32_t reset_or_stop(Call& c);
int32_t initiate(Call& c);
int32_t stop_client(Call& c);
int32_t terminate(Call& c);
// The error report of the block's Status; the full one does not return.
void report(const Call& c);

// The call routine: one manager call from the block's call members, once
// more after a network check when the file could not be reached.
int16_t btr_call(Call& c, int32_t op);

// How a function treats busy statuses: A waits until free, B (open) and C
// (reads without a wait lock) let the user cancel.
enum class BusyForm { kA, kB, kC };
struct BusyOutcome {
  int16_t status = 0;
  bool cancelled = false;
};
// Repeats `attempt` while it ends busy: five calls at once, then the busy
// message and a 2-second wait (or Cancel).
BusyOutcome retry_busy(Call& c, BusyForm form, bool wait_asked, const std::function<int16_t()>& attempt);

// Sets the members of the call being made.
void set_call(IocsBlock& b, void* pos, void* data, uint32_t length, bool with_length, void* key, int8_t key_no);

// A read's operation code: wait locks become no-wait ones (the layer waits
// itself). `wait_asked` tells whether one was.
int32_t no_wait_code(int32_t fn, bool& wait_asked);

// Frees the extended-read blocks of a file slot (both handles become 0).
void free_blocks(Call& c, int slot);

// Checks of the call against the block's limits; each reports (and ends
// the program) when the call cannot be made safely.
bool check_file(Call& c);
bool check_record(Call& c);
bool check_key(Call& c);
int16_t record_length(const IocsBlock& b, int slot);
int16_t page_size(const IocsBlock& b, int slot);

}  // namespace iocs
