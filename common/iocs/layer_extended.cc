// Extended reads served from the file's record cache, one record per call.
//
// BDataBuf holds the manager's reply: a u16 count, then entries of a u16
// length, the u32 position and the record. Entries still to hand out lie
// at the front from byte 2 on; an entry of a zero length word alone marks
// the end of the file. CachedCount counts the entries, the marker included.
#include <cstring>

#include "common/iocs/layer.h"
#include "shared/record_codes.h"

namespace iocs {
namespace {

constexpr size_t kEntryHead = 6;

uint16_t u16_at(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Hands out the first waiting entry and moves the others (and a marker
// behind them) down over it.
void hand_out(Call& c, uint16_t waiting) {
  IocsBlock& b = *c.b;
  int s = c.slot();
  uint8_t* buf = b.lpBDataBuf[s];
  uint16_t length = u16_at(buf + 2);
  size_t image = static_cast<size_t>(record_length(b, s));
  // Never more than the image holds, whatever the reply says.
  std::memcpy(b.RecordPtr[s], buf + 2 + kEntryHead, length < image ? length : image);
  size_t entry = length + kEntryHead;
  size_t rest = static_cast<size_t>(waiting - 1) * entry;
  std::memmove(buf + 2, buf + 2 + entry, rest + 2);
}

}  // namespace

int32_t extended_read(Call& c, bool accepts_filter_limit) {
  if (!check_record(c)) return c.b->Status;
  IocsBlock& b = *c.b;
  int s = c.slot();
  uint8_t* buf = b.lpBDataBuf[s];
  uint8_t* saved = b.lpIDataBuf[s];
  int16_t page = page_size(b, s);
  if (!buf || !saved || page < 2) {
    b.Status = buf && saved ? rec::B_DATA_BUFFER_ERROR : rec::B_FILE_NOT_OPEN;
    report(c);
    return b.Status;
  }

  // Records of an earlier reply are waiting: no call.
  if (b.CachedCount[s] > 0) {
    if (u16_at(buf + 2) == 0) {
      b.Status = rec::B_END_OF_FILE;
      return b.Status;
    }
    hand_out(c, b.CachedCount[s]);
    b.CachedCount[s]--;
    b.Status = 0;
    return 0;
  }

  // The caller has laid a descriptor into the buffer; keep a copy, since
  // the reply overwrites it.
  uint32_t p = static_cast<uint32_t>(page);
  std::memcpy(saved, buf, p);
  uint16_t max_reject = u16_at(saved + 4);
  bool wait_asked = false;
  int32_t op = no_wait_code(c.fn, wait_asked);
  auto members = [&] { set_call(b, b.PosBlock[s], buf, p, true, b.KeyWork[s], static_cast<int8_t>(c.key - 1)); };
  members();
  // One try: a reject-count stop without records sends the descriptor again,
  // so the scan goes on past the rejected records.
  auto attempt = [&]() -> int16_t {
    int16_t st = btr_call(c, op);
    while (st == rec::B_REJECT_COUNT_REACHED && u16_at(buf) == 0 && max_reject != 1) {
      std::memcpy(buf, saved, p);
      members();
      st = btr_call(c, op);
    }
    return st;
  };
  BusyOutcome r = retry_busy(c, BusyForm::kC, wait_asked, attempt);
  if (r.cancelled) {
    b.CachedCount[s] = 0;
    return r.status;
  }
  int16_t st = r.status;
  bool accepted = st == 0 || st == rec::B_END_OF_FILE || st == rec::B_REJECT_COUNT_REACHED ||
                  (accepts_filter_limit && st == rec::B_FILTER_LIMIT_REACHED);
  if (!accepted) {
    report(c);
    return st;
  }
  uint16_t count = u16_at(buf);
  b.CachedCount[s] = count;
  if (count == 0) {
    b.Status = rec::B_END_OF_FILE;
    return b.Status;
  }
  uint16_t length = u16_at(buf + 2);
  if (2 + static_cast<size_t>(count) * (length + kEntryHead) > p) {
    b.Status = rec::B_DATA_BUFFER_ERROR;  // a reply larger than its buffer
    report(c);
    return b.Status;
  }
  hand_out(c, count);
  b.CachedCount[s]--;
  if (st == rec::B_END_OF_FILE) {
    // The last batch: an end marker behind the waiting entries.
    uint16_t zero = 0;
    std::memcpy(buf + 2 + static_cast<size_t>(b.CachedCount[s]) * (length + kEntryHead), &zero, 2);
    b.CachedCount[s]++;
    b.Status = 0;
  }
  return b.Status;
}

}  // namespace iocs
