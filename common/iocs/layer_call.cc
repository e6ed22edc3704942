// The call routine, busy retries and the checks every operation shares.
#include <cstdio>
#include <cstring>

#include "common/iocs/iocs_env.h"
#include "common/iocs/layer.h"
#include "common/util/message_box.h"
#include "platform/win/messages.h"
#include "shared/record_codes.h"

namespace iocs {
namespace {

constexpr int kCallsBeforeMessage = 5;
constexpr uint16_t kBusyWaitMs = 2000;
constexpr uint8_t kKeyLengthSent = 255;
// The longest busy text is far below this; the caller's buffer is larger.
constexpr size_t kMessageRoom = 256;

bool busy(int16_t s, BusyForm form) {
  if (form == BusyForm::kB) {
    return s == rec::B_RECORD_IN_USE || s == rec::B_FILE_IN_USE || s == rec::B_MODE_ERROR || s == rec::B_PERMISSION_ERROR;
  }
  return s == rec::B_ACCESS_DENIED || s == rec::B_RECORD_IN_USE || s == rec::B_FILE_IN_USE;
}

bool network_path(const IocsBlock& b) { return b.PathText[0] == '\\'; }

int16_t fail(Call& c, int16_t status) {
  c.b->Status = status;
  report(c);
  return status;
}

}  // namespace

void set_call(IocsBlock& b, void* pos, void* data, uint32_t length, bool with_length, void* key, int8_t key_no) {
  b.lpPosBlock = pos;
  b.lpData = data;
  b.DataLength = length;
  b.lpDataLength = with_length ? &b.DataLength : nullptr;
  b.lpKey = key;
  b.KeyNumber = key_no;
}

int16_t btr_call(Call& c, int32_t op) {
  IocsBlock& b = *c.b;
  Env& e = env();
  if (e.check_interval_elapsed() && network_path(b)) {
    e.network_check(c.owner, c.caption, c.msg, b.NetCheckDrive, b.PathText);
  }
  // The block is packed, so its DataLength may sit at any address: the
  // record manager gets an aligned copy and the answer is copied back.
  auto once = [&] {
    uint32_t length = 0;
    uint32_t* sent = nullptr;
    if (b.lpDataLength) {
      std::memcpy(&length, b.lpDataLength, sizeof length);
      sent = &length;
    }
    int16_t status = e.btr_call(static_cast<uint16_t>(op), b.lpPosBlock, b.lpData, sent, b.lpKey, kKeyLengthSent,
                                b.KeyNumber);
    if (sent) std::memcpy(b.lpDataLength, &length, sizeof length);
    return status;
  };
  b.Status = once();
  if (b.Status == rec::B_IO_ERROR || b.Status == rec::B_INVALID_FILE_NAME) {
    if (network_path(b)) e.network_check(c.owner, c.caption, c.msg, b.NetCheckDrive, b.PathText);
    b.Status = once();
  }
  return b.Status;
}

BusyOutcome retry_busy(Call& c, BusyForm form, bool wait_asked, const std::function<int16_t()>& attempt) {
  for (;;) {
    int16_t s = 0;
    for (int i = 0; i < kCallsBeforeMessage; ++i) {
      s = attempt();
      if (!busy(s, form)) return {s, false};
    }
    std::snprintf(c.msg, kMessageRoom, "他のステーション(プログラム)が、使用中です。[%4d]\n暫らく、お待ち下さい。", s);
    if (form == BusyForm::kA || (form == BusyForm::kC && wait_asked)) {
      OkMessageBox(c.owner, c.caption, c.msg);
    } else if (OkCancelMessageBox(c.owner, c.caption, c.msg, 0) != platform::win::IDOK) {
      return {s, true};
    }
    env().wait(c.owner, c.caption, c.msg, kBusyWaitMs);
  }
}

int32_t no_wait_code(int32_t fn, bool& wait_asked) {
  int32_t code = fn;
  if (code >= rec::B_MULTI_WAIT_LOCK && code < rec::B_MULTI_NOWAIT_LOCK) code += 100;
  if (code >= rec::B_SINGLE_WAIT_LOCK && code < rec::B_SINGLE_NOWAIT_LOCK) code += 100;
  wait_asked = code != fn;
  return code;
}

int16_t record_length(const IocsBlock& b, int slot) {
  int16_t n;
  std::memcpy(&n, b.FileSpec[slot], 2);
  return n;
}

int16_t page_size(const IocsBlock& b, int slot) {
  int16_t n;
  std::memcpy(&n, b.FileSpec[slot] + 2, 2);
  return n;
}

// A file number without a slot: no such open file.
bool check_file(Call& c) {
  if (c.file >= 1 && c.file <= kIocsFileSlots) return true;
  fail(c, rec::B_FILE_NOT_OPEN);
  return false;
}

// The record moves through the 2,049-byte data buffer to the image.
bool check_record(Call& c) {
  if (!check_file(c)) return false;
  int16_t n = record_length(*c.b, c.slot());
  if (n >= 1 && static_cast<size_t>(n) <= kIocsDataBufferSize && c.b->RecordPtr[c.slot()]) return true;
  fail(c, rec::B_DATA_BUFFER_ERROR);
  return false;
}

// The key value must exist and fit the 65-byte key buffer.
bool check_key(Call& c) {
  if (!check_record(c)) return false;
  if (c.key < 1 || c.key > kIocsKeysPerFile) {
    fail(c, rec::B_INVALID_KEY_NUMBER);
    return false;
  }
  int k = c.key - 1;
  if (c.b->KeyPtr[c.slot()][k] && c.b->KeyLength[c.slot()][k] <= kIocsKeyWorkSize) return true;
  fail(c, rec::B_KEY_BUFFER_ERROR);
  return false;
}

}  // namespace iocs
