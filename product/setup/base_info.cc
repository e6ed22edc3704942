// Base information: BaseInf, document numbers under the record lock, and
// the record of a new installation.
//
// A number is taken as: read the record with a no-wait lock (the row's
// exflag becomes this work area's), read it again now that it is held,
// step the counter in the image, write the image back keeping the lock,
// then release it. Keeping the lock over the write means no other work
// area can take the record between the write and the release, so no
// number is handed out twice.
//
// The counters are int4 columns but single bytes in the image; a record
// whose stored counters the image cannot hold is never written back (the
// write would store the narrowed values), and a counter at 255 takes no
// further number: both are refused with a message.
#include "product/setup/base_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/message_box.h"
#include "common/util/text/trim_cut.h"
#include "platform/settings/settings.h"
#include "product/tables/dispatch/dbms_export.h"
#include "product/tables/row_to_rec.h"
#include "shared/record_codes.h"

namespace setup {
namespace {

constexpr int32_t kFile = 1;
constexpr int32_t kKey = 1;
constexpr int32_t kReadLocked = int32_t{rec::B_GET_EQUAL} + rec::B_SINGLE_NOWAIT_LOCK;
// A biased update writes this work area's SessionId into exflag: the row
// stays held until the release.
constexpr int32_t kWriteLocked = int32_t{rec::B_UPDATE} + rec::B_SINGLE_NOWAIT_LOCK;

int32_t dbms(PCC& pcc, HWND owner, int32_t function_no, int32_t file_no = kFile, int32_t key_no = kKey) {
  return DBMS(&pcc, owner, pcc.lpDbms1, function_no, file_no, key_no, 0);
}

F010Record& record(PCC& pcc) { return pcc.RecordArea1.File01.Record; }

void show(PCC& pcc, HWND owner, const char* text) {
  std::snprintf(pcc.MsgBuf, sizeof pcc.MsgBuf, "%s", text);
  OkMessageBox(owner, pcc.MsgCaption, pcc.MsgBuf);
}

// Reads the record with the lock. Statuses other than 0 are handled here
// as both number functions handle them; true when the caller goes on.
bool read_locked(PCC& pcc, HWND owner) {
  pcc.RecordArea1.File01.Key.f01001 = 1;
  int32_t status = dbms(pcc, owner, kReadLocked);
  switch (status) {
    case rec::B_NO_ERROR:
      return true;
    case rec::B_KEY_NOT_FOUND:
      show(pcc, owner, "基本情報が、有りません。");
      return false;
    case rec::B_ACCESS_DENIED:
    case rec::B_RECORD_IN_USE:
    case rec::B_FILE_IN_USE:
      return false;
    default:
      dbms(pcc, owner, rec::DB_UNLOCK_RECORD);
      return false;
  }
}

// The record as stored now, read again under the lock into the image: the
// read that took the lock may be older than a write another work area
// made and released in between. False when it cannot be read, or when a
// stored counter is beyond what the image's byte holds (the row
// conversion would narrow it, and writing the image back would store the
// narrowed value and make the numbers go backwards).
bool reread_under_lock(PCC& pcc, HWND owner) {
  DbmsBlock& block = *pcc.lpDbms1;
  std::snprintf(block.SqlBuffer, sizeof block.SqlBuffer, "SELECT * FROM %s WHERE f01001 = '1';",
                block.TableName[kFile]);
  if (dbms(pcc, owner, rec::DB_ROWS_AS_TEXT) != rec::B_NO_ERROR || block.SqlBuffer[0] == '\0') return false;
  for (const char* name : {"f01010", "f01011", "f01012"}) {
    std::string work;
    const char* value = tables::row_array_value(block, name, work);
    long long stored = value ? std::strtoll(value, nullptr, 10) : -1;
    if (stored < 0 || stored > static_cast<long long>(kMaxDocumentNumber)) {
      show(pcc, owner, "基本情報の伝票番号が、範囲(0～255)を超えています。");
      return false;
    }
  }
  tables::row_to_record({&block, &pcc.RecordArea1}, kFile);
  return true;
}

bool write_back(PCC& pcc, HWND owner) { return dbms(pcc, owner, kWriteLocked) == rec::B_NO_ERROR; }

template <std::size_t N>
void pad_text(char (&field)[N], const std::string& text) {
  // Blank-padded to the field's width, cut without splitting a character.
  CharaCut(0, "", text.c_str(), static_cast<WORD>(N - 1), field);
}

struct SeedAccount {
  std::string id;
  std::string password;
  uint32_t serial = 0;
};

}  // namespace

uint8_t* document_counter(F010Record& r, uint8_t kind) {
  switch (kind) {
    case 1:
      return &r.f01010;
    case 2:
      return &r.f01011;
    case 4:
      return &r.f01012;
    default:
      return nullptr;
  }
}

bool base_inf_get(PCC& pcc, HWND owner) {
  bool opened = false;
  if (pcc.lpDbms1->ConnStatus != 0) {
    if (dbms(pcc, owner, rec::B_OPEN, 0, 0) != rec::B_NO_ERROR) return false;
    opened = true;
  }
  F010Record& inf = base_inf(pcc.RecordArea1);
  inf.f01001 = 0;
  pcc.RecordArea1.File01.Key.f01001 = 1;
  bool loaded = dbms(pcc, owner, rec::B_GET_EQUAL) == rec::B_NO_ERROR;
  if (loaded) {
    inf = record(pcc);
    for (int i = 0; i < 30; ++i) {
      inf.f010id[i][sizeof inf.f010id[i] - 1] = '\0';
      inf.f010pw[i][sizeof inf.f010pw[i] - 1] = '\0';
      BlankCut(owner, pcc.MsgCaption, inf.f010id[i], inf.f010id[i], 2);
      BlankCut(owner, pcc.MsgCaption, inf.f010pw[i], inf.f010pw[i], 2);
    }
  }
  if (opened) {
    dbms(pcc, owner, rec::A_TERMINATE, 11, 0);
    pcc.lpDbms1->ConnStatus = 1;
  }
  return loaded;
}

uint32_t base_dno_update(PCC& pcc, HWND owner, uint8_t kind) {
  if (!read_locked(pcc, owner)) return 0;
  uint8_t* counter = document_counter(record(pcc), kind);
  uint32_t number = 0;
  if (counter && reread_under_lock(pcc, owner)) {
    if (*counter >= kMaxDocumentNumber) {
      std::snprintf(pcc.MsgBuf, sizeof pcc.MsgBuf, "伝票番号(%u)が、上限の%uに達しています。", *counter,
                    kMaxDocumentNumber);
      OkMessageBox(owner, pcc.MsgCaption, pcc.MsgBuf);
    } else {
      ++*counter;
      if (write_back(pcc, owner)) number = *counter;
    }
  }
  dbms(pcc, owner, rec::DB_UNLOCK_RECORD);
  return number;
}

bool base_dno_check(PCC& pcc, HWND owner, uint8_t kind, uint32_t number) {
  if (!read_locked(pcc, owner)) return false;
  uint8_t* counter = document_counter(record(pcc), kind);
  bool done = false;
  if (counter && reread_under_lock(pcc, owner)) {
    // Number 0 is never handed out; stepping a counter of 0 back would
    // wrap it to 255.
    if (number != 0 && *counter == number) {
      *counter = static_cast<uint8_t>(number - 1);
      done = write_back(pcc, owner);
    } else {
      done = true;
    }
  }
  dbms(pcc, owner, rec::DB_UNLOCK_RECORD);
  return done;
}

// SeedAccounts: "ID,PASSWORD,SERIAL;ID,PASSWORD,SERIAL" (the accounts of
// user slots 1 and 2; a missing part is empty, a missing serial 0). The
// delimiters lie below 0x40, so no Shift-JIS trail byte is taken for one.
void f010_set(PCC& pcc) {
  F010Record& r = record(pcc);
  r.f01001 = 1;
  r.f01002 = r.f01003 = 0;
  r.f01004 = 0;
  r.f01005 = 0;
  r.f01006 = r.f01007 = r.f01008 = r.f01009 = 0;
  r.f01010 = r.f01011 = r.f01012 = 0;
  for (int i = 0; i < 30; ++i) {
    pad_text(r.f010id[i], "");
    pad_text(r.f010pw[i], "");
    r.f010sn[i] = 0;
  }
  std::memset(r.Filler, ' ', sizeof r.Filler);
  r.EndByte = 0;

  std::string seeds = platform::settings::get_or_empty("SeedAccounts");
  std::size_t at = 0;
  for (int slot = 0; slot < 2; ++slot) {
    SeedAccount account;
    std::size_t end = std::min(seeds.find(';', at), seeds.size());
    std::string entry = at < seeds.size() ? seeds.substr(at, end - at) : std::string();
    at = end + 1;
    std::size_t c1 = entry.find(',');
    std::size_t c2 = c1 == std::string::npos ? std::string::npos : entry.find(',', c1 + 1);
    account.id = entry.substr(0, c1);
    if (c1 != std::string::npos) account.password = entry.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1);
    if (c2 != std::string::npos)
      account.serial = static_cast<uint32_t>(std::strtoul(entry.c_str() + c2 + 1, nullptr, 10));
    pad_text(r.f010id[slot], account.id);
    pad_text(r.f010pw[slot], account.password);
    r.f010lv[slot][0] = r.f010lv[slot][1] = 0;
    r.f010sn[slot] = account.serial;
  }
}

}  // namespace setup
