// The record functions of the keyed-file layer: open, close, create, stat,
// owner, writes, locks, transactions, keyed and positional reads.
#include <cstring>

#include "common/iocs/iocs_env.h"
#include "common/iocs/layer.h"
#include "shared/record_codes.h"

namespace iocs {
namespace {

// Turns each operation into a record manager call: check the file, record or key, fill the block's
// call members with set_call, run btr_call, mostly under retry_busy, and judge the final status.
// Buffers are filled inside the attempt lambdas, because a busy repeat must not start from what
// the last answer left in them. A successful open gives the slot its two extended-read blocks and
// a successful close frees them. Most reads share one helper that copies the record from
// DataBuffer to the caller's image. PosBlock, KeyWork and CachedCount carry a slot's state from
// call to call.
constexpr uint32_t kOwnerLength = 5;  // four digits and a NUL
constexpr int8_t kOwnerEncrypted = 2;  // owner name needed for every access, data encrypted

// PathText is 255 bytes, a file path up to 260: keep what fits.
void path_to_text(IocsBlock& b, int slot) {
  // strncpy writes no NUL when the path fills the room, so the last byte is set by hand; of a
  // longer path the first 254 characters remain.
  std::strncpy(b.PathText, b.FilePath[slot], sizeof b.PathText - 1);
  b.PathText[sizeof b.PathText - 1] = '\0';
}

// Writes exactly five bytes and ends them with a NUL: a name of seven characters is cut to four,
// one of two is followed by three NULs.
void owner_into(uint8_t* out) {
  std::string name = env().owner_name();
  std::memset(out, 0, kOwnerLength);
  std::memcpy(out, name.data(), name.size() < kOwnerLength - 1 ? name.size() : kOwnerLength - 1);
}

// The stored length is signed, and a negative one would turn into a huge count here. Callers run
// check_record first, which admits only 1 up to the data buffer's size.
uint32_t reclen(const Call& c) { return static_cast<uint32_t>(record_length(*c.b, c.slot())); }

void to_image(Call& c) { std::memcpy(c.b->RecordPtr[c.slot()], c.b->DataBuffer, reclen(c)); }

// Returns a listed status quietly and reports any other. The report reads the block's Status, not
// s, so this must follow the btr_call that set it.
int32_t accept(Call& c, int16_t s, std::initializer_list<int16_t> accepted) {
  for (int16_t a : accepted) {
    if (s == a) return s;
  }
  report(c);
  return s;
}

void allocate_blocks(Call& c) {
  IocsBlock& b = *c.b;
  int s = c.slot();
  // A file opened again without a close keeps its blocks.
  if (b.hBDataBuf[s] && b.lpBDataBuf[s]) {
    std::memset(b.lpBDataBuf[s], 0, kIocsExtendedBlockSize);
  } else {
    b.lpBDataBuf[s] = env().alloc_block(c.owner, c.caption, kIocsExtendedBlockSize, "BDataBuf", &b.hBDataBuf[s]);
  }
  if (b.hIDataBuf[s] && b.lpIDataBuf[s]) {
    std::memset(b.lpIDataBuf[s], 0, kIocsExtendedBlockSize);
  } else {
    b.lpIDataBuf[s] = env().alloc_block(c.owner, c.caption, kIocsExtendedBlockSize, "IDataBuf", &b.hIDataBuf[s]);
  }
  // With a count left over, extended_read would take the zeroed buffer for an end marker and
  // answer end of file without a call.
  b.CachedCount[s] = 0;
}

}  // namespace

// May be called for a slot that holds nothing. The null pointers make a later extended operation
// answer B_FILE_NOT_OPEN instead of touching freed memory.
void free_blocks(Call& c, int slot) {
  IocsBlock& b = *c.b;
  if (b.hBDataBuf[slot]) env().free_block(c.owner, c.caption, &b.hBDataBuf[slot], "BDataBuf");
  if (b.hIDataBuf[slot]) env().free_block(c.owner, c.caption, &b.hIDataBuf[slot], "IDataBuf");
  b.lpBDataBuf[slot] = nullptr;
  b.lpIDataBuf[slot] = nullptr;
  b.CachedCount[slot] = 0;
}

int32_t open(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  BusyOutcome r = retry_busy(c, BusyForm::kB, false, [&] {
    path_to_text(b, s);
    owner_into(b.DataBuffer);
    // The path travels as the key and the owner name as the data. The key number is the open mode
    // here, so it goes out unchanged, not reduced by one.
    set_call(b, b.PosBlock[s], b.DataBuffer, kOwnerLength, true, b.PathText, c.key);
    return btr_call(c, c.fn);
  });
  if (r.status == 0) {
    allocate_blocks(c);
  } else if (!r.cancelled) {
    // A cancelled open is the user's decision: the busy status goes back without a report, and no
    // blocks are allocated.
    report(c);
  }
  return r.status;
}

// Neither waits on a busy file nor reports: whatever status comes back is left to the caller to
// judge.
int32_t create(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  path_to_text(b, s);
  // The position block is the caller's choice (the dispatcher sets the file's).
  set_call(b, b.lpPosBlock, b.FileSpec[s], kIocsFileSpecSize, true, b.PathText, 0);
  return btr_call(c, c.fn);
}

int32_t set_owner(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  owner_into(b.DataBuffer);
  owner_into(b.KeyWork[s]);
  // The manager expects the name in both the data and the key buffer, and the access mode in place
  // of a key number. The name overwrites the start of KeyWork.
  set_call(b, b.PosBlock[s], b.DataBuffer, kOwnerLength, true, b.KeyWork[s], kOwnerEncrypted);
  return accept(c, btr_call(c, c.fn), {0});
}

int32_t clear_owner(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  set_call(b, b.PosBlock[c.slot()], nullptr, 0, false, nullptr, 0);
  return accept(c, btr_call(c, c.fn), {0});
}

int32_t stat(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  uint8_t reply[kIocsStatSize];
  // btr_call looks at PathText to decide on a network check, so this file's path is put there
  // first.
  path_to_text(b, s);
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    std::memset(reply, 0, sizeof reply);
    set_call(b, b.PosBlock[s], reply, kIocsStatSize, true, b.KeyWork[s], c.key);
    return btr_call(c, c.fn);
  });
  b.lpData = nullptr;  // the reply buffer was this call's own
  // The reply goes to a local buffer first, so a failed call leaves the slot's earlier StatBuf as
  // it was.
  if (r.status == 0) std::memcpy(b.StatBuf[s], reply, sizeof reply);
  return accept(c, r.status, {0, rec::B_FILE_NOT_OPEN});
}

int32_t insert_or_update(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    std::memcpy(b.DataBuffer, b.RecordPtr[s], reclen(c));
    // Keys count from 1 in the call and from 0 at the manager: key 1 is sent as 0, and key 0 as
    // -1.
    set_call(b, b.PosBlock[s], b.DataBuffer, reclen(c), true, b.KeyWork[s], static_cast<int8_t>(c.key - 1));
    return btr_call(c, c.fn);
  });
  return accept(c, r.status, {0});
}

int32_t insert_extended(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  // A count word, then a length word before each record: 10 records of 100 bytes give 2 + 10 * 102
  // = 1022 bytes. CachedCount here is the number of records the caller has laid into the block.
  uint32_t length = 2 + static_cast<uint32_t>(b.CachedCount[s]) * (reclen(c) + 2);
  if (!b.lpBDataBuf[s] || length > kIocsExtendedBlockSize) {
    b.Status = b.lpBDataBuf[s] ? rec::B_DATA_BUFFER_ERROR : rec::B_FILE_NOT_OPEN;
    report(c);
    return b.Status;
  }
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    std::memcpy(b.lpBDataBuf[s], &b.CachedCount[s], 2);
    set_call(b, b.PosBlock[s], b.lpBDataBuf[s], length, true, b.KeyWork[s], static_cast<int8_t>(c.key - 1));
    return btr_call(c, c.fn);
  });
  return accept(c, r.status, {0});
}

int32_t remove(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    set_call(b, b.PosBlock[c.slot()], nullptr, 0, true, nullptr, 0);
    return btr_call(c, c.fn);
  });
  return accept(c, r.status, {0});
}

int32_t unlock(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    // The manager reads the first four bytes: a position for key -1.
    std::memcpy(b.DataBuffer, b.RecordPtr[s], reclen(c));
    // The key number is passed as it stands, since reducing it by one would turn the -1 into
    // another value.
    set_call(b, b.PosBlock[s], b.DataBuffer, 4, true, nullptr, c.key);
    return btr_call(c, c.fn);
  });
  return accept(c, r.status, {0});
}

int32_t close(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    set_call(b, b.PosBlock[c.slot()], nullptr, 0, true, nullptr, c.key);
    return btr_call(c, c.fn);
  });
  // The blocks go only after the manager has closed the file; a file that stays open keeps its
  // waiting records.
  if (r.status == 0) free_blocks(c, c.slot());
  return accept(c, r.status, {0, rec::B_FILE_NOT_OPEN});
}

// Needs no file check: no slot is used, and the call carries no position block, data or key.
int32_t transaction(Call& c) {
  IocsBlock& b = *c.b;
  BusyOutcome r = retry_busy(c, BusyForm::kA, false, [&] {
    set_call(b, nullptr, nullptr, 0, false, nullptr, 0);
    return btr_call(c, c.fn);
  });
  return accept(c, r.status, {0});
}

namespace {

// A read of form C: wait locks are waited for here, other busy answers
// may be cancelled; Cancel hands out the data buffer as it stands.
int32_t read(Call& c, bool empties_cache, std::initializer_list<int16_t> accepted,
             const std::function<void()>& prepare) {
  IocsBlock& b = *c.b;
  int s = c.slot();
  bool wait_asked = false;
  // Only op is changed; c.fn keeps the caller's code, so an error report shows the operation that
  // was asked for.
  int32_t op = no_wait_code(c.fn, wait_asked);
  BusyOutcome r = retry_busy(c, BusyForm::kC, wait_asked, [&] {
    prepare();
    return btr_call(c, op);
  });
  bool ok = r.cancelled;
  for (int16_t a : accepted) ok = ok || r.status == a;
  if (!ok) {
    report(c);
    return r.status;
  }
  // Also runs for accepted statuses other than 0, so after an end of file or a key not found the
  // image holds whatever DataBuffer does.
  to_image(c);
  // Waiting records of an extended read belong to the earlier position; dropping them makes the
  // next extended read call the manager. A step read keeps them.
  if (empties_cache) b.CachedCount[s] = 0;
  return r.status;
}

}  // namespace

int32_t keyed_read(Call& c, bool equal) {
  if (!check_key(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot(), k = c.key - 1;
  return read(c, true, {0, equal ? rec::B_KEY_NOT_FOUND : rec::B_END_OF_FILE}, [&] {
    // Behind the key nothing of an earlier call may stay: a file whose key
    // is longer than its buffer would be searched for that as well.
    std::memset(b.KeyWork[s], 0, sizeof b.KeyWork[s]);
    // check_key has already confirmed that the pointer exists and that the length fits KeyWork, so
    // the copy cannot run over.
    std::memcpy(b.KeyWork[s], b.KeyPtr[s][k], b.KeyLength[s][k]);
    set_call(b, b.PosBlock[s], b.DataBuffer, reclen(c), true, b.KeyWork[s], static_cast<int8_t>(c.key - 1));
  });
}

int32_t path_read(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  return read(c, true, {0, rec::B_END_OF_FILE}, [&] {
    // KeyWork is deliberately not filled, unlike in keyed_read: it still holds the key from which
    // the manager goes on.
    set_call(b, b.PosBlock[s], b.DataBuffer, reclen(c), true, b.KeyWork[s], static_cast<int8_t>(c.key - 1));
  });
}

int32_t get_direct(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  return read(c, true, {0, rec::B_END_OF_FILE}, [&] {
    // The position shares its buffer with the reply, so each attempt must write it again. It is
    // the value get_position stored.
    std::memcpy(b.DataBuffer, &b.Position, 4);
    set_call(b, b.PosBlock[s], b.DataBuffer, reclen(c), true, b.KeyWork[s], static_cast<int8_t>(c.key - 1));
  });
}

int32_t step(Call& c) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  return read(c, false, {0, rec::B_END_OF_FILE},
              [&] { set_call(b, b.PosBlock[s], b.DataBuffer, reclen(c), true, nullptr, 0); });
}

int32_t get_position(Call& c) {
  if (!check_file(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  set_call(b, b.PosBlock[c.slot()], b.DataBuffer, 4, true, nullptr, 0);
  int16_t s = btr_call(c, c.fn);
  // Position changes only on success, so a failed call does not spoil the one get_direct would
  // use.
  if (s == 0) std::memcpy(&b.Position, b.DataBuffer, 4);
  return accept(c, s, {0});
}

int32_t reset_or_stop(Call& c) {
  IocsBlock& b = *c.b;
  set_call(b, nullptr, nullptr, 0, true, nullptr, 0);
  // A failed B_STOP gets the short report and its status is returned; a failed reset ends in the
  // full report, which does not return.
  return accept(c, btr_call(c, c.fn), {0});
}

}  // namespace iocs
