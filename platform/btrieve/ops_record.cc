// Record operations: keyed gets, steps, direct reads and positions,
// insert, update, delete.
#include <cstring>

#include "platform/btrieve/engine.h"
#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

using Logical = Currency::Logical;
using Physical = Currency::Physical;

// Upper bound for fixed and variable records alike, applied in check_record_length before anything
// reaches the store.
constexpr uint32_t kMaxRecordSize = 65535;

// The reads hand this answer to touch along with the handle; insert, update and remove pass false
// there.
bool waits(int lock_bias) { return lock_bias == kSingleWaitLock || lock_bias == kMultiWaitLock; }

}  // namespace

// A null key pointer gets the same status as a short buffer. put_key copies without a check of its
// own, so this has to pass before a call gets that far.
int16_t Engine::check_key_buffer(Call& call, const KeyDef& key) {
  return call.key && call.key_length >= key.length ? kOk : kKeyBufferTooShort;
}

void Engine::put_key(Call& call, const KeyDef& key, const uint8_t* record) {
  // Only the key's own length: callers pass a longer length than their buffer.
  std::string value;
  key.extract(record, value);
  std::memcpy(call.key, value.data(), value.size());
}

// A record that does not fit is cut, not refused: with a capacity of 100 and a record of 120
// bytes, the first 100 are copied, *call.length stays 100 and the status tells of the cut. The
// callers have set the position by then, so a cut read still moves the handle.
int16_t Engine::put_record(Call& call, const RowView& row) {
  if (!call.data) return kDataBufferTooShort;
  uint32_t capacity = *call.length;
  if (row.size > capacity) {
    std::memcpy(call.data, row.data, capacity);
    return kDataBufferTooShort;
  }
  std::memcpy(call.data, row.data, row.size);
  *call.length = static_cast<uint32_t>(row.size);
  return kOk;
}

// Returns null with the reason in status, or the handle with kOk. With needs_record the handle
// must also stand on a record it has read: after a delete (kGap), a key-only get or a damaged row,
// update and remove get kInvalidPositioning.
Handle* Engine::writer_of(Call& call, int16_t& status, bool needs_record) {
  Handle* h = handle_of(call.pos);
  status = !h ? kFileNotOpen : h->read_only ? kAccessDenied : kOk;
  if (status == kOk && needs_record && (!h->cur.current || h->cur.physical != Physical::kOn)) {
    status = kInvalidPositioning;
  }
  return status == kOk ? h : nullptr;
}

// The key path of a write: -1 (position unchanged) or a key whose value
// fits the key buffer.
int16_t Engine::write_path(Call& call, const FileDef& def, int& key) {
  // A file without keys takes any key number as -1, so key is safe as an index into def.keys
  // whenever it is 0 or more.
  key = def.keys.empty() ? -1 : call.key_no;
  if (key < -1 || key >= static_cast<int>(def.keys.size())) return kInvalidKeyNumber;
  return key >= 0 ? check_key_buffer(call, def.keys[key]) : kOk;
}

// An empty sort stands for a null key value: the record is then off the key's path and a get next
// on it is refused. The version is set to 1 without asking the store, so it must match what a new
// row carries, or the next update through this handle would answer kConflict.
void Engine::set_written(Handle& h, int key, const std::string& sort, int64_t seq, int64_t pos) {
  Currency& c = h.cur;
  c.logical = sort.empty() ? Logical::kNone : Logical::kOn;
  c.key = key;
  c.sort = sort;
  c.seq = seq;
  c.physical = Physical::kOn;
  c.pos = pos;
  c.current = true;
  c.ver = 1;
}

// The physical position is set in every case, the logical one just when the row came with its sort
// form for the key. A step after a get therefore ends the key walk: the following get next finds
// kNone and answers kInvalidPositioning.
void Engine::set_current(Handle& h, const RowView& row, int key) {
  Currency& c = h.cur;
  if (key >= 0 && row.sort) {
    c.logical = Logical::kOn;
    c.key = key;
    c.sort.assign(reinterpret_cast<const char*>(row.sort), row.sort_size);
    c.seq = row.seq;
  } else if (key >= 0) {
    c.logical = Logical::kNone;  // the record is not on this path (null key)
  } else {
    c.logical = Logical::kNone;  // steps keep no logical position
  }
  c.physical = Physical::kOn;
  c.pos = row.pos;
  c.current = true;
  c.ver = row.ver;
}

// A row whose record cannot be read answers its error, but the handle
// stands on it (with no current record), so that a walk can go on past it.
int16_t Engine::stand_on_damaged(Handle& h, const RowView& row, int key, int16_t status) {
  // When the row is not marked damaged, the error leaves the handle where it stood before the
  // call.
  if (!row.damaged) return status;
  set_current(h, row, key);
  h.cur.current = false;
  return status;
}

int16_t Engine::get(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  // The id outlives the pointer: each pass of the loop looks the handle up again by it, so nothing
  // taken from h before a pass is relied on afterwards.
  uint32_t id = h->id;
  const FileDef& def = h->file->store.def();
  int key = call.key_no;
  if (key < 0 || key >= static_cast<int>(def.keys.size())) return kInvalidKeyNumber;
  const KeyDef& kd = def.keys[key];
  if (int16_t s = check_key_buffer(call, kd)) return s;
  if (int16_t s = touch(*h, false, waits(call.lock))) return s;

  // A second pass comes about just when a record was gone, or off this key, once its lock was
  // held. The position has not been changed by then, so the search starts again from the same
  // place.
  for (;;) {
    h = m_c.handles.at(id).get();
    Currency& c = h->cur;
    Seek how = Seek::kFirst;
    std::string sort;
    int64_t seq = 0;
    switch (call.base) {
      case kGetEqual:
        // A null value is not looked up at all, since records with a null key are not on the path.
        if (kd.is_null(call.key)) return kKeyNotFound;
        [[fallthrough]];
      case kGetGreater:
      case kGetGreaterOrEqual:
      case kGetLessThan:
      case kGetLessThanOrEqual:
        kd.sort_form(call.key, sort);
        how = call.base == kGetEqual             ? Seek::kEqual
              : call.base == kGetGreater         ? Seek::kGreater
              : call.base == kGetGreaterOrEqual  ? Seek::kGreaterOrEqual
              : call.base == kGetLessThan        ? Seek::kLess
                                                 : Seek::kLessOrEqual;
        break;
      case kGetFirst:
        how = Seek::kFirst;
        break;
      case kGetLast:
        how = Seek::kLast;
        break;
      case kGetNext:
      case kGetPrevious: {
        bool next = call.base == kGetNext;
        // The walk needs a logical position made on the same key. From kBeforeFirst, next takes
        // the first record; from kAfterLast it ends at once without a search. Previous mirrors
        // this.
        if (c.logical == Logical::kNone) return kInvalidPositioning;
        if (c.key != key) return kDifferentKeyNumber;
        if (c.logical == (next ? Logical::kAfterLast : Logical::kBeforeFirst)) return kEndOfFile;
        if (c.logical == (next ? Logical::kBeforeFirst : Logical::kAfterLast)) {
          how = next ? Seek::kFirst : Seek::kLast;
        } else {
          // Covers kOn and also kGap, where the record has been deleted but its sort and seq are
          // still kept. Both are passed on, because records with equal key values have the same
          // sort.
          how = next ? Seek::kAfter : Seek::kBefore;
          sort = c.sort;
          seq = c.seq;
        }
        break;
      }
    }
    RowView row;
    int16_t s = h->file->store.seek(key, how, sort, seq, row);
    // Running off the end is remembered: after next has passed the last record, another next
    // answers kEndOfFile again, while previous returns the last record. The other gets leave the
    // old position untouched when they find nothing.
    if (s == kEndOfFile) {
      if (call.base == kGetNext || call.base == kGetPrevious) {
        c.logical = call.base == kGetNext ? Logical::kAfterLast : Logical::kBeforeFirst;
        c.current = false;
      }
      return call.base == kGetEqual ? kKeyNotFound : kEndOfFile;
    }
    if (s != kOk) return stand_on_damaged(*h, row, key, s);
    if (call.lock) {
      bool taken = false;
      // Kept apart from row, which the second read below fills anew.
      int64_t pos = row.pos;
      // A refused lock returns before set_current, so the handle stays where it was and the caller
      // can repeat the same get.
      if ((s = lock_record(*h, pos, call.lock, taken))) return s;
      if (taken) {
        // Others may have had the record between the read and the lock:
        // read it again, or look again from the same place when it went
        // away.
        s = h->file->store.by_position(pos, key, row);
        // A missing sort means the record still exists but its value for this key has become null,
        // so for this path it counts as gone.
        if (s == kEndOfFile || (s == kOk && !row.sort)) {
          // The lock just taken is given back in the file and struck from both of the handle's own
          // notes, as it may be a single or a multiple one. A single_lock of 0 means none.
          release_record(*h->file, pos);
          if (h->single_lock == pos) h->single_lock = 0;
          h->multi_locks.erase(pos);
          continue;
        }
        if (s != kOk) return s;
      }
    }
    set_current(*h, row, key);
    // The handle stands on the record, so get next and get_position go on working, but with
    // current false writer_of refuses an update or delete of a record whose data the caller has
    // not seen.
    if (call.key_only) {
      h->cur.current = false;
      put_key(call, kd, row.data);
      return kOk;
    }
    s = put_record(call, row);
    put_key(call, kd, row.data);
    return s;
  }
}

// Walks the file by physical position, without a key. It follows the same pattern as get: find,
// lock, read again, and look once more from the old position if the record went away meanwhile.
int16_t Engine::step(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  uint32_t id = h->id;
  if (int16_t s = touch(*h, false, waits(call.lock))) return s;
  for (;;) {
    h = m_c.handles.at(id).get();
    Currency& c = h->cur;
    // Step first has no branch of its own and keeps this value.
    Seek how = Seek::kFirst;
    if (call.base == kStepLast) {
      how = Seek::kLast;
    } else if (call.base == kStepNext || call.base == kStepPrevious) {
      bool next = call.base == kStepNext;
      if (c.physical == Physical::kNone) return kInvalidPositioning;
      if (c.physical == (next ? Physical::kAfterLast : Physical::kBeforeFirst)) return kEndOfFile;
      if (c.physical == (next ? Physical::kBeforeFirst : Physical::kAfterLast)) {
        how = next ? Seek::kFirst : Seek::kLast;
      } else {
        // After a delete (kGap) c.pos still holds the deleted record's position, and the search
        // goes on from there in either direction.
        how = next ? Seek::kAfter : Seek::kBefore;
      }
    }
    RowView row;
    int16_t s = h->file->store.step(how, c.pos, row);
    if (s == kEndOfFile) {
      if (call.base == kStepNext) c.physical = Physical::kAfterLast;
      if (call.base == kStepPrevious) c.physical = Physical::kBeforeFirst;
      if (call.base == kStepNext || call.base == kStepPrevious) c.current = false;
      return kEndOfFile;
    }
    if (s != kOk) return stand_on_damaged(*h, row, -1, s);
    if (call.lock) {
      bool taken = false;
      int64_t pos = row.pos;
      if ((s = lock_record(*h, pos, call.lock, taken))) return s;
      // A record whose lock was not newly taken is not read again. Without a key there is no sort
      // to test, so kEndOfFile alone means that it went away.
      if (taken && (s = h->file->store.by_position(pos, -1, row)) != kOk) {
        if (s != kEndOfFile) return s;
        release_record(*h->file, pos);
        if (h->single_lock == pos) h->single_lock = 0;
        h->multi_locks.erase(pos);
        continue;
      }
    }
    set_current(*h, row, -1);
    return put_record(call, row);
  }
}

// The data buffer serves both ways: its first four bytes bring the wanted position, and the record
// is then written over them. The position must therefore be copied out before put_record runs.
int16_t Engine::get_direct(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  if (!call.data || *call.length < 4) return kDataBufferTooShort;
  const FileDef& def = h->file->store.def();
  int key = call.key_no;
  if (key < 0 || key >= static_cast<int>(def.keys.size())) return kInvalidKeyNumber;
  const KeyDef& kd = def.keys[key];
  if (int16_t s = check_key_buffer(call, kd)) return s;
  if (int16_t s = touch(*h, false, waits(call.lock))) return s;
  uint32_t pos = 0;
  std::memcpy(&pos, call.data, 4);
  RowView row;
  int16_t s = h->file->store.by_position(pos, key, row);
  if (s == kEndOfFile) return kInvalidRecordAddress;
  if (s != kOk) return s;
  // The record exists but has a null value in the chosen key, so no logical position could be set
  // on it; this is settled before a lock is asked for.
  if (!row.sort) return kNullKeyPath;
  if (call.lock) {
    bool taken = false;
    if ((s = lock_record(*h, pos, call.lock, taken))) return s;
    if (taken) {
      s = h->file->store.by_position(pos, key, row);
      if (s == kEndOfFile) return kInvalidRecordAddress;
      if (s != kOk) return s;
    }
  }
  set_current(*h, row, key);
  s = put_record(call, row);
  put_key(call, kd, row.data);
  return s;
}

// Needs the physical position alone, so it also works after a key-only get, but not after a
// delete. The four bytes it writes are in the form get_direct reads.
int16_t Engine::get_position(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  if (h->cur.physical != Physical::kOn) return kInvalidPositioning;
  if (!call.data || *call.length < 4) return kDataBufferTooShort;
  uint32_t pos = static_cast<uint32_t>(h->cur.pos);
  std::memcpy(call.data, &pos, 4);
  *call.length = 4;
  return kOk;
}

// With a record_length of 100, a fixed-length file takes exactly 100 bytes and a variable one 100
// to 65535. Lengths that are too long get the same status as those too short.
int16_t Engine::check_record_length(const FileDef& def, uint32_t length) {
  if (length < def.record_length) return kDataBufferTooShort;
  if (!def.variable_length() && length > def.record_length) return kDataBufferTooShort;
  if (length > kMaxRecordSize) return kDataBufferTooShort;
  return kOk;
}

// Fills one column per key, at the key's own index. A null key gets no sort form; the callers pass
// a new vector, so its sort stays empty, which set_written reads as "not on the path". The record
// must be long enough for every key segment.
int16_t Engine::build_keys(SharedFile& f, const uint8_t* record, std::vector<KeyColumn>& keys) {
  const FileDef& def = f.store.def();
  keys.resize(def.keys.size());
  std::string value;
  for (size_t k = 0; k < def.keys.size(); ++k) {
    def.keys[k].extract(record, value);
    keys[k].null = def.keys[k].is_null(reinterpret_cast<const uint8_t*>(value.data()));
    if (!keys[k].null) def.keys[k].sort_form(reinterpret_cast<const uint8_t*>(value.data()), keys[k].sort);
  }
  return kOk;
}

namespace {

// The one-segment autoincrement keys whose field may get a number.
bool is_autoincrement(const KeyDef& kd) {
  if (kd.segments.size() != 1) return false;
  const Segment& seg = kd.segments[0];
  // The type is looked at just when the extended-type flag is set; without the flag the field is
  // left alone.
  return (seg.flags & kKeyExtendedType) && seg.type == kTypeAutoIncrement;
}

bool numbers_records(const FileDef& def) {
  for (const KeyDef& kd : def.keys)
    if (is_autoincrement(kd)) return true;
  return false;
}

}  // namespace

// An autoincrement field holding 0 gets the key's highest value plus one.
int16_t Engine::assign_autoincrement(SharedFile& f, std::string& record) {
  const FileDef& def = f.store.def();
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const KeyDef& kd = def.keys[k];
    if (!is_autoincrement(kd)) continue;
    const Segment& seg = kd.segments[0];
    uint8_t* field = reinterpret_cast<uint8_t*>(record.data()) + seg.offset;
    bool zero = true;
    for (uint16_t i = 0; i < seg.length; ++i) zero = zero && field[i] == 0;
    // A single byte other than 0 means the caller chose the number, and it is kept.
    if (!zero) continue;
    RowView last;
    int64_t value = 0;
    // The highest value sits at the end of an ascending key and at the start of a descending one.
    // An empty key answers kEndOfFile, which leaves value at 0 and makes the first number 1.
    int16_t s = f.store.seek(static_cast<int>(k), (seg.flags & kKeyDescending) ? Seek::kFirst : Seek::kLast, {}, 0,
                             last);
    if (s != kOk && s != kEndOfFile) return s;
    if (s == kOk && last.size >= static_cast<size_t>(seg.offset + seg.length)) {
      uint64_t raw = 0;
      // The field is read low byte first: the bytes 2C 01 give 300, and the new record gets 301,
      // written back as 2D 01.
      for (uint16_t i = 0; i < seg.length; ++i) raw |= static_cast<uint64_t>(last.data[seg.offset + i]) << (8 * i);
      // Extends the sign of a shorter field: FF FF in two bytes becomes -1, which counts as 0
      // below, so the next number is 1. Eight-byte fields are left out, as a shift by 64 bits is
      // undefined.
      if (seg.length < 8 && (raw >> (8 * seg.length - 1)) & 1) raw |= ~uint64_t{0} << (8 * seg.length);
      value = static_cast<int64_t>(raw);
    }
    uint64_t next = static_cast<uint64_t>(value < 0 ? 0 : value) + 1;
    for (uint16_t i = 0; i < seg.length; ++i) field[i] = static_cast<uint8_t>(next >> (8 * i));
  }
  return kOk;
}

int16_t Engine::insert_one(Handle& h, const uint8_t* data, uint32_t length, int key_no, int64_t& pos,
                           std::string& key_sort, int64_t& key_seq) {
  SharedFile& f = *h.file;
  // Only an autoincrement key may change the record: the copy is made for it.
  const uint8_t* record = data;
  std::string numbered;
  if (numbers_records(f.store.def())) {
    numbered.assign(reinterpret_cast<const char*>(data), length);
    if (int16_t s = assign_autoincrement(f, numbered)) return s;
    record = reinterpret_cast<const uint8_t*>(numbered.data());
  }
  std::vector<KeyColumn> keys;
  // Has to come after the numbering, or the key columns would hold the 0 instead of the assigned
  // number.
  build_keys(f, record, keys);
  std::vector<int64_t> seqs;
  if (int16_t s = f.store.insert(record, length, keys, pos, seqs)) return s;
  if (f.in_transaction) f.touched.insert(pos);
  if (record != data && std::memcmp(record, data, length) != 0) {
    // Writes through the const pointer, so callers must pass a writable buffer. insert relies on
    // this when it fills the key buffer from call.data afterwards.
    std::memcpy(const_cast<uint8_t*>(data), record, length);  // the assigned number goes back
  }
  if (key_no >= 0) {
    key_sort = keys[key_no].null ? std::string() : keys[key_no].sort;
    key_seq = seqs[key_no];
  }
  return kOk;
}

int16_t Engine::insert(Call& call) {
  int16_t s;
  Handle* h = writer_of(call, s);
  if (!h) return s;
  const FileDef& def = h->file->store.def();
  if (!call.data) return kDataBufferTooShort;
  int key;
  // The chain stops at the first status that is not kOk and leaves it in s. touch stands last, so
  // a call with a bad length or key number is turned down before it.
  if ((s = check_record_length(def, *call.length)) || (s = write_path(call, def, key)) || (s = touch(*h, true, false))) {
    return s;
  }
  int64_t pos = 0, seq = 0;
  std::string sort;
  if ((s = insert_one(*h, call.data, *call.length, key, pos, sort, seq))) return s;
  if (key < 0) return kOk;  // key number -1: the position stays where it was
  set_written(*h, key, sort, seq, pos);
  put_key(call, def.keys[key], call.data);
  return kOk;
}

// Works on the version the handle last read: a record that has been deleted or changed since then
// answers kConflict and is not overwritten. The store is given the expected version as well.
int16_t Engine::update(Call& call) {
  int16_t s;
  Handle* h = writer_of(call, s, true);
  if (!h) return s;
  Currency& c = h->cur;
  SharedFile& f = *h->file;
  const FileDef& def = f.store.def();
  if (!call.data) return kDataBufferTooShort;
  int key;
  if ((s = check_record_length(def, *call.length)) || (s = write_path(call, def, key)) || (s = touch(*h, true, false))) {
    return s;
  }
  if (locked_by_other(*h, c.pos)) return kRecordInUse;

  RowView old;
  s = f.store.by_position(c.pos, -1, old);
  if (s == kEndOfFile) return kConflict;
  if (s != kOk) return s;
  if (old.ver != c.ver) return kConflict;
  std::vector<KeyColumn> keys;
  build_keys(f, call.data, keys);
  std::string before, after;
  for (const KeyDef& kd : def.keys) {
    // Keys that may not change are compared by their raw bytes in the old and new record; one
    // difference refuses the whole update before anything is written.
    if (kd.modifiable()) continue;
    kd.extract(old.data, before);
    kd.extract(call.data, after);
    if (before != after) return kModifiableKeyChanged;
  }
  int64_t ver = 0;
  std::vector<int64_t> seqs;
  if ((s = f.store.update(c.pos, c.ver, call.data, *call.length, keys, ver, seqs))) return s;
  if (f.in_transaction) f.touched.insert(c.pos);
  // Without the new version, a second update through this handle would take its own first one for
  // a conflict.
  c.ver = ver;
  // A single lock ends with the update; multiple locks stay until they are unlocked.
  if (h->single_lock == c.pos) {
    release_written(f, c.pos);
    h->single_lock = 0;
  }
  // Decides where the walk goes on. If an update changes a key value from B to M, get next
  // continues after M when the key number is given; with -1 the old sort is kept and it continues
  // after B.
  if (key >= 0) {
    c.key = key;
    c.logical = keys[key].null ? Logical::kNone : Logical::kOn;
    c.sort = keys[key].sort;
    c.seq = seqs[key];
    put_key(call, def.keys[key], call.data);
  }
  return kOk;
}

int16_t Engine::remove(Call& call) {
  int16_t status;
  Handle* h = writer_of(call, status, true);
  if (!h) return status;
  Currency& c = h->cur;
  if (int16_t s = touch(*h, true, false)) return s;
  if (locked_by_other(*h, c.pos)) return kRecordInUse;
  if (int16_t s = h->file->store.remove(c.pos, c.ver)) return s;
  if (h->file->in_transaction) h->file->touched.insert(c.pos);
  if (h->single_lock == c.pos) h->single_lock = 0;
  // The erase stands first so that the handle's own note goes in any case; the file's lock table
  // is asked just when no multiple lock was noted.
  if (h->multi_locks.erase(c.pos) || h->file->locks.count(c.pos)) release_written(*h->file, c.pos);
  // Next and previous go on from where the record stood.
  c.physical = Physical::kGap;
  // A handle without a logical position must not gain one here, so just kOn turns into kGap. sort
  // and seq are kept for the next search.
  if (c.logical == Logical::kOn) c.logical = Logical::kGap;
  c.current = false;
  return kOk;
}

// The key number picks the kind: 0 or more frees the single lock, -1 the multiple lock at the
// position in the data buffer, -2 all multiple locks. Other values answer kLockError.
int16_t Engine::unlock(Call& call) {
  Handle* h = handle_of(call.pos);
  if (!h) return kFileNotOpen;
  SharedFile& f = *h->file;
  if (call.key_no >= 0) {
    if (h->single_lock) {
      release_record(f, h->single_lock);
      h->single_lock = 0;
      return kOk;
    }
    // With nothing locked the call succeeds; holding multiple locks alone makes it an error, as
    // they need -1 or -2.
    return h->multi_locks.empty() ? kOk : kLockError;
  }
  if (call.key_no == -1) {
    if (!call.data || *call.length < 4) return kDataBufferTooShort;
    uint32_t pos = 0;
    std::memcpy(&pos, call.data, 4);
    // Checked against this handle's own locks first, so a position locked through another handle
    // is not released.
    if (!h->multi_locks.erase(pos)) return kLockError;
    release_record(f, pos);
    return kOk;
  }
  if (call.key_no == -2) {
    for (int64_t pos : h->multi_locks) release_record(f, pos);
    h->multi_locks.clear();
    return kOk;
  }
  return kLockError;
}

}  // namespace btrieve
