// Extended operations: get/step next/previous extended and insert extended.
#include <cstring>

#include "platform/btrieve/engine.h"
#include "platform/btrieve/extended_filter.h"
#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

using Logical = Currency::Logical;
using Physical = Currency::Physical;

// Appends the value's bytes in memory order and without padding, as the packed reply layout needs.
void put_u16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void put_u32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

int16_t Engine::get_extended(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  // The id outlives the pointer: the handle is looked up again by it after touch().
  uint32_t id = h->id;
  bool by_key = call.base == kGetNextExtended || call.base == kGetPreviousExtended;
  bool forward = call.base == kGetNextExtended || call.base == kStepNextExtended;
  // Biases 100 and 200 lock a single record and are refused, since one call can return many. 300,
  // 400 and no lock at all pass.
  if (call.lock && call.lock < kMultiWaitLock) return kIncompatibleLockType;
  ExtendedDescriptor d;
  if (int16_t s = parse_extended(call.data, *call.length, d)) return s;
  // A buffer too small for the reply is refused here, before the scan starts or a record is
  // locked.
  if (d.reply_capacity() > *call.length) return kDataMessageTooSmall;
  const FileDef& def = h->file->store.def();
  const KeyDef* kd = nullptr;
  // Stays -1 for the step operations, which scan in physical order and have no key definition.
  int key = -1;
  if (by_key) {
    key = call.key_no;
    if (key < 0 || key >= static_cast<int>(def.keys.size())) return kInvalidKeyNumber;
    kd = &def.keys[key];
    if (int16_t s = check_key_buffer(call, *kd)) return s;
  }
  find_limit_term(d, kd, forward);
  if (int16_t s = touch(*h, false, call.lock == kMultiWaitLock)) return s;
  h = m_c.handles.at(id).get();

  // Where the scan starts: behind the current record ("EG") or on it ("UC").
  Currency& c = h->cur;
  Seek how;
  std::string sort;
  int64_t from = 0;
  if (by_key) {
    if (c.logical == Logical::kNone) return kInvalidPositioning;
    if (c.key != key) return kDifferentKeyNumber;
    // The edge lying in the scan's direction means there is nothing left to read. The opposite
    // edge, tested next, starts from the first or last record.
    if (c.logical == (forward ? Logical::kAfterLast : Logical::kBeforeFirst)) return kEndOfFile;
    if (c.logical == (forward ? Logical::kBeforeFirst : Logical::kAfterLast)) {
      how = forward ? Seek::kFirst : Seek::kLast;
    } else {
      // The current record is included only when the descriptor asks for it and the cursor still
      // stands on it. Going forward, "UC" on a record gives kAtOrAfter, while "EG" gives kAfter.
      bool include = d.use_current && c.logical == Logical::kOn;
      how = forward ? (include ? Seek::kAtOrAfter : Seek::kAfter) : (include ? Seek::kAtOrBefore : Seek::kBefore);
      sort = c.sort;
      // A key position is the sort form together with `seq`; a physical one, below, is the record
      // position alone.
      from = c.seq;
    }
  } else {
    if (c.physical == Physical::kNone) return kInvalidPositioning;
    if (c.physical == (forward ? Physical::kAfterLast : Physical::kBeforeFirst)) return kEndOfFile;
    if (c.physical == (forward ? Physical::kBeforeFirst : Physical::kAfterLast)) {
      how = forward ? Seek::kFirst : Seek::kLast;
    } else {
      bool include = d.use_current && c.physical == Physical::kOn;
      how = forward ? (include ? Seek::kAtOrAfter : Seek::kAfter) : (include ? Seek::kAtOrBefore : Seek::kBefore);
      from = c.pos;
    }
  }

  Store& store = h->file->store;
  if (int16_t s = store.begin_scan(key, how, sort, from)) return s;
  std::string reply;
  // Holds the place of the record count, which is filled in after the scan.
  put_u16(reply, 0);
  uint16_t returned = 0;
  uint32_t rejected = 0;
  // This status remains when the scan runs out of records before another stop condition is met.
  int16_t status = kEndOfFile;
  bool examined = false;
  RowView last{};
  std::string last_sort, last_key;
  RowView row;
  for (;;) {
    int16_t s = store.next_scan(row);
    if (s == kEndOfFile) break;
    if (s != kOk) {
      status = s;
      break;
    }
    if (d.matches(row.data, row.size)) {
      bool fits = true;
      // All fields are checked before anything is appended, so the reply never holds part of an
      // entry. A record too short for a field ends the scan without becoming the position.
      for (const ExtractField& f : d.fields) fits = fits && static_cast<size_t>(f.offset) + f.length <= row.size;
      if (!fits) {
        status = kIncorrectFieldOffset;
        break;
      }
      if (call.lock) {
        bool taken = false;
        // A wait here would leave the scan open across the pause.
        s = lock_record(*h, row.pos, call.lock == kMultiWaitLock ? kMultiNoWaitLock : call.lock, taken);
        // The record that could not be locked is not marked as examined, so the position stays in
        // front of it.
        if (s != kOk) {
          status = s;
          break;
        }
      }
      // Each entry is a 6-byte head and the extracted bytes: fields of 4 and 10 bytes make an
      // entry of 20.
      put_u16(reply, static_cast<uint16_t>(d.extract_length));
      put_u32(reply, static_cast<uint32_t>(row.pos));
      for (const ExtractField& f : d.fields) reply.append(reinterpret_cast<const char*>(row.data + f.offset), f.length);
      ++returned;
    } else if (by_key && d.beyond_limit(row.data, row.size, forward)) {
      // The record that passes the limit counts neither as returned nor as rejected, but it still
      // becomes the position.
      status = kFilterLimitReached;
    } else {
      ++rejected;
    }
    examined = true;
    last = row;
    // The row only points at its bytes, so the sort form and key value are copied while the row is
    // current; they are needed after the scan has ended.
    if (row.sort) last_sort.assign(reinterpret_cast<const char*>(row.sort), row.sort_size);
    if (kd) kd->extract(row.data, last_key);
    if (status == kFilterLimitReached) break;
    if (returned == d.max_records) {
      status = kOk;
      break;
    }
    // A limit of 0 means no limit. Rejections add up over the whole call, not just in a row: with
    // 3, the third mismatch ends the scan.
    if (d.max_reject && rejected >= d.max_reject) {
      status = kRejectCountReached;
      break;
    }
  }
  // Every way out of the loop passes here, so the scan is closed before the cursor changes or the
  // call returns.
  store.end_scan();
  // With nothing returned, an error leaves the position and the caller's buffers as they were. If
  // records were already collected, they are handed out along with the error status.
  if (status != kOk && status != kEndOfFile && status != kRejectCountReached && status != kFilterLimitReached &&
      returned == 0) {
    return status;
  }
  // The position is the last record examined, so that the next call goes on.
  if (examined) {
    if (by_key) {
      c.logical = Logical::kOn;
      c.key = key;
      c.sort = last_sort;
      c.seq = last.seq;
      std::memcpy(call.key, last_key.data(), last_key.size());
    } else {
      // A step scan gives up the key position, so a following extended get by key reports
      // kInvalidPositioning until one is set again.
      c.logical = Logical::kNone;
    }
    c.physical = Physical::kOn;
    c.pos = last.pos;
    c.current = true;
    c.ver = last.ver;
  }
  std::memcpy(reply.data(), &returned, 2);
  // The reply overwrites the descriptor in the same buffer, which is why it is built aside first.
  // Without matches it is only the two-byte count of 0.
  std::memcpy(call.data, reply.data(), reply.size());
  *call.length = static_cast<uint32_t>(reply.size());
  return status;
}

int16_t Engine::insert_extended(Call& call) {
  int16_t status;
  Handle* h = writer_of(call, status);
  if (!h) return status;
  uint32_t length = *call.length;
  if (!call.data || length < 2) return kInvalidExtendedInsertBuffer;
  uint16_t count = 0;
  std::memcpy(&count, call.data, 2);
  std::vector<std::pair<size_t, uint16_t>> records;  // offset, length
  size_t at = 2;
  // The whole buffer is checked before the first insert, so a malformed one adds nothing. With
  // lengths 3 and 5 the records start at 4 and 9, and `at` ends at 14.
  for (uint16_t i = 0; i < count; ++i) {
    if (at + 2 > length) return kInvalidExtendedInsertBuffer;
    uint16_t n = 0;
    std::memcpy(&n, call.data + at, 2);
    if (at + 2 + n > length) return kInvalidExtendedInsertBuffer;
    records.emplace_back(at + 2, n);
    at += 2 + n;
  }
  const FileDef& def = h->file->store.def();
  int key;
  if ((status = write_path(call, def, key)) || (status = touch(*h, true, false))) return status;

  // Outside a transaction the batch is one storage transaction; what went
  // in before a failure stays in, as the records would one by one.
  Store& store = h->file->store;
  // Inside a transaction already open, the batch joins it and leaves the commit to whoever began
  // it.
  bool own_tx = !store.in_transaction();
  if (own_tx) {
    if (int16_t s = store.begin()) return s;
  }
  std::string copy(reinterpret_cast<const char*>(call.data), at);
  std::vector<uint32_t> positions;
  int64_t pos = 0, seq = 0;
  std::string sort;
  std::string last;
  for (auto [offset, n] : records) {
    // The first failure ends the batch and its status is kept for the return; later records are
    // not tried.
    if ((status = check_record_length(def, n))) break;
    std::string rec = copy.substr(offset, n);
    if ((status = insert_one(*h, reinterpret_cast<const uint8_t*>(rec.data()), n, key, pos, sort, seq))) break;
    positions.push_back(static_cast<uint32_t>(pos));
    last = std::move(rec);
  }
  if (own_tx) {
    // The commit also runs after a failed record, to keep those before it. If the commit itself
    // fails, no positions are reported.
    if (int16_t s = store.commit(); s != kOk) return s;
  }
  uint16_t done = static_cast<uint16_t>(positions.size());
  std::memcpy(call.data, &done, 2);
  // The reply replaces the input: three records put positions at 2, 6 and 10, for a length of 14.
  // After a failure the count tells how many went in.
  for (size_t i = 0; i < positions.size(); ++i) std::memcpy(call.data + 2 + 4 * i, &positions[i], 4);
  *call.length = static_cast<uint32_t>(2 + 4 * positions.size());
  // The cursor and key buffer follow the last record inserted. A negative key number leaves both
  // alone.
  if (!positions.empty() && key >= 0) {
    set_written(*h, key, sort, seq, pos);
    put_key(call, def.keys[key], reinterpret_cast<const uint8_t*>(last.data()));
  }
  return status;
}

}  // namespace btrieve
