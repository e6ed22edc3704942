// The steps both table conversions share: the two record dispatchers on
// connection 1 and the work area's keyed-file block, the file-number
// check, and owners that close the keyed file and roll the database
// transaction back on every way out but the successful one.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace search {

inline constexpr unsigned kLastConvertedFile = 14;

// The conversions' own boxes: caption "aa", an OK button.
void conversion_box(HWND owner, const char* text);

int32_t conversion_iocs(PCC& pcc, HWND owner, int32_t function_no, unsigned file, int32_t key_no);
int32_t conversion_dbms(PCC& pcc, HWND owner, int32_t function_no, unsigned file, int32_t key_no,
                        int32_t extra = 0);

// Files 15 to 20 have no table and other numbers name no file: a box
// says so and the conversion does not start (true).
bool refuse_file(PCC& pcc, HWND owner, unsigned file);

class OpenKeyedFile {
 public:
  OpenKeyedFile(PCC& pcc, HWND owner, unsigned file) : m_pcc(pcc), m_owner(owner), m_file(file) {}
  ~OpenKeyedFile() { close(); }
  OpenKeyedFile(const OpenKeyedFile&) = delete;
  OpenKeyedFile& operator=(const OpenKeyedFile&) = delete;
  // `mode`: the open mode (KeyNo) of the open.
  bool open(int32_t mode);
  bool close();

 private:
  PCC& m_pcc;
  HWND m_owner;
  unsigned m_file;
  bool m_open = false;
};

class DatabaseTransaction {
 public:
  DatabaseTransaction(PCC& pcc, HWND owner) : m_pcc(pcc), m_owner(owner) {}
  ~DatabaseTransaction();
  DatabaseTransaction(const DatabaseTransaction&) = delete;
  DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;
  // "begin error" when it cannot begin.
  bool begin();
  // Commits; "end error" when that fails.
  bool finish();

 private:
  PCC& m_pcc;
  HWND m_owner;
  bool m_open = false;
};

}  // namespace search
