// IOCS: one record operation on the product's keyed record files.
#include "product/tables/iocs_dispatch.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/iocs/iocs.h"
#include "common/util/message_box.h"
#include "product/tables/iocs_files.h"
#include "shared/record_codes.h"

namespace tables {
namespace {

constexpr size_t kMessageSize = 163840;
constexpr size_t kDataFolderSize = 51;

using LayerCall = int32_t (*)(HWND, const char*, char*, IocsBlock*, int32_t, int16_t, int8_t);

// The layer export of each base operation 0-42; null where the files
// refuse the operation (and for 14 and 41, which run sequences of their
// own).
// clang-format off
constexpr LayerCall kLayerCalls[] = {
    IOCS_OPEN, IOCS_CLOSE, IOCS_INSERT, IOCS_UPDATE, IOCS_DELETE,                       // 0-4
    IOCS_GET_EQUAL, IOCS_GET_NEXT, IOCS_GET_PREVIOUS, IOCS_GET_GREATER,                 // 5-8
    IOCS_GET_GREATER_OR_EQUAL, IOCS_GET_LESS_THAN, IOCS_GET_LESS_THAN_OR_EQUAL,         // 9-11
    IOCS_GET_FIRST, IOCS_GET_LAST, nullptr, IOCS_STAT,                                  // 12-15
    nullptr, nullptr, nullptr, IOCS_BEGIN_TRANSACTION, IOCS_END_TRANSACTION, nullptr,   // 16-21
    IOCS_GET_POSITION, IOCS_GET_DIRECT, IOCS_STEP_NEXT, IOCS_STOP, nullptr,             // 22-26
    IOCS_UNLOCK, nullptr, IOCS_SET_OWNER, IOCS_CLEAR_OWNER, nullptr, nullptr,           // 27-32
    IOCS_STEP_FIRST, nullptr, IOCS_STEP_PREVIOUS,                                       // 33-35
    IOCS_GET_NEXT_EXTENDED, IOCS_GET_PREVIOUS_EXTENDED, IOCS_STEP_NEXT_EXTENDED,        // 36-38
    IOCS_STEP_PREVIOUS_EXTENDED, nullptr, nullptr, IOCS_TERMINATE,                      // 39-42
};
// clang-format on
static_assert(std::size(kLayerCalls) == rec::A_TERMINATE + 1);

LayerCall layer_call(int32_t base) {
  return base >= 0 && base < static_cast<int32_t>(std::size(kLayerCalls)) ? kLayerCalls[base] : nullptr;
}

bool is_file(unsigned b) { return (b >= 1 && b <= 49) || (b >= 51 && b <= 99); }

// Operations that need no data file: stop, initiate, terminate, reports,
// and an open of any file number but 0 (file 0 has no slot).
bool passes_without_file(int32_t function_no, unsigned b) {
  return function_no == rec::B_STOP || function_no == rec::A_INITIATE || function_no == rec::A_TERMINATE ||
         function_no < 0 || (function_no == rec::B_OPEN && b != 0);
}

class Dispatch {
 public:
  Dispatch(const IocsWork& work, int32_t function_no, unsigned b, int32_t key_no)
      : m_work(work), m_function(function_no), m_file(static_cast<int16_t>(b)), m_key(static_cast<int8_t>(key_no)) {}

  int32_t call(LayerCall fn, int32_t function_no) {
    m_work.iocs->Status =
        static_cast<int16_t>(fn(m_work.owner, m_work.caption, m_work.message, m_work.iocs, function_no, m_file, m_key));
    return m_work.iocs->Status;
  }
  int32_t call(LayerCall fn) { return call(fn, m_function); }

  void report() { IOCS_ERROR(m_work.owner, m_work.caption, m_work.message, m_work.iocs, m_function, m_file, m_key); }

  // Shows the text composed in the message buffer and ends the program.
  [[noreturn]] void fatal() { AbnormalEndMessageBox(m_work.owner, m_work.caption, m_work.message); }
  char* message() { return m_work.message; }

  int32_t initiate();
  int32_t create();

 private:
  const IocsWork& m_work;
  int32_t m_function;
  int16_t m_file;
  int8_t m_key;
};

// A_INITIATE: start the client, then lay out paths, pointers and the file
// specifications; files 51-61 take copies of those of 1-11.
int32_t Dispatch::initiate() {
  IocsBlock& iocs = *m_work.iocs;
  std::string folder(m_work.data_folder, strnlen(m_work.data_folder, kDataFolderSize));
  std::string options = iocs_option_string(folder);
  std::snprintf(iocs.PathText, sizeof iocs.PathText, "%s", options.c_str());
  if (call(IOCS_INITIATE) != 0) report();

  lay_out_paths(iocs, folder);
  lay_out_pointers(iocs, *m_work.area);
  for (unsigned n = 1; n <= 20; ++n) write_file_spec(n, iocs.FileSpec[iocs_slot(static_cast<int>(n))]);
  // Every file with a specification reads extended (the table conversion
  // reads files 12 to 20 too); 51-61 copy 1-11.
  for (unsigned n = 1; n <= 20; ++n) {
    int s = iocs_slot(static_cast<int>(n));
    int16_t length = spec_record_length(iocs.FileSpec[s]);
    if (length > kMaxIocsRecordLength) {
      std::snprintf(message(), kMessageSize, "RecordLength over[%u] max=%u in IOCS()",
                    static_cast<unsigned>(static_cast<uint16_t>(length)), static_cast<unsigned>(kMaxIocsRecordLength));
      fatal();
    }
    iocs.ExtendedCount[s] = extended_count(iocs.FileSpec[s]);
    iocs.hBDataBuf[s] = 0;
    iocs.hIDataBuf[s] = 0;
    iocs.lpBDataBuf[s] = nullptr;
    iocs.lpIDataBuf[s] = nullptr;
  }
  for (unsigned n = 51; n <= 61; ++n) {
    int s = iocs_slot(static_cast<int>(n));
    int from = iocs_slot(static_cast<int>(n - 50));
    std::memcpy(iocs.FileSpec[s], iocs.FileSpec[from], kIocsFileSpecSize);
    iocs.ExtendedCount[s] = iocs.ExtendedCount[from];
    iocs.hBDataBuf[s] = 0;
    iocs.hIDataBuf[s] = 0;
    iocs.lpBDataBuf[s] = nullptr;
    iocs.lpIDataBuf[s] = nullptr;
  }
  iocs.Status = 1;
  return iocs.Status;
}

// B_CREATE: a new empty file (replacing one of the same name) that
// carries the owner name, left closed.
int32_t Dispatch::create() {
  IocsBlock& iocs = *m_work.iocs;
  iocs.lpPosBlock = iocs.PosBlock[iocs_slot(m_file)];
  if (call(IOCS_CREATE) != 0) report();
  call(IOCS_OPEN, rec::B_OPEN);
  call(IOCS_SET_OWNER, rec::B_SET_OWNER);
  return call(IOCS_CLOSE, rec::B_CLOSE);
}

}  // namespace

int32_t iocs_dispatch(const IocsWork& work, int32_t function_no, int32_t file_no, int32_t key_no) {
  unsigned b = static_cast<unsigned>(file_no) & 0xFF;
  Dispatch d(work, function_no, b, key_no);
  if (!is_file(b) && !passes_without_file(function_no, b)) {
    std::snprintf(work.message, kMessageSize, "FileNo 異常[%d] in IOCS()", static_cast<int>(b));
    d.fatal();
  }
  if (function_no < 0) {
    Dispatch(work, -function_no, b, key_no).report();
    return 0;
  }
  int32_t base = rec::base_operation(function_no);
  if (base == rec::A_INITIATE) return d.initiate();
  if (base == rec::B_CREATE) return d.create();
  LayerCall fn = layer_call(base);
  if (!fn) {
    std::snprintf(work.message, kMessageSize, "IOCS FunctionNo Error[%03d]", function_no);
    d.fatal();
  }
  return d.call(fn);
}

}  // namespace tables
