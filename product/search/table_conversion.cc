// DbxToSQL: a keyed record file into its database table.
#include "product/search/table_conversion.h"

#include <cstring>

#include "product/search/conversion_screen.h"
#include "product/search/conversion_steps.h"
#include "product/search/search_schema.h"
#include "product/search/table_copy.h"
#include "shared/record_codes.h"

namespace search {
namespace {

constexpr int32_t kOpenReadOnly = -2;

// The message loop runs for the first record and every 64th after it: a
// record takes some microseconds, so the box still answers within a
// millisecond or so, and the two polls of each pass no longer cost more
// than the record's own work.
constexpr unsigned kPumpEvery = 64;

// The in-use byte of the file's record image (file 1 has none).
const uint8_t* tempry_byte(PCC& pcc, unsigned file) {
  static const uint8_t kInUse = 0;
  if (file == 1) return &kInUse;
  FileSlot image = file_slot(pcc.RecordArea1, file);
  return image.record + image.record_size - 1;
}

// The extended-get descriptor: every record, whole, as many as the layer's
// batch for the file.
void write_extended_descriptor(IocsBlock& iocs, unsigned file) {
  int s = iocs_slot(static_cast<int>(file));
  uint8_t* buf = iocs.lpBDataBuf[s];
  if (!buf) return;  // not open: the read reports it
  uint16_t length;
  std::memcpy(&length, iocs.FileSpec[s], 2);
  const uint16_t words[] = {16, 0, 65535, 0, iocs.ExtendedCount[s], 1, length, 0};
  std::memcpy(buf, words, sizeof words);
  buf[2] = 'E';
  buf[3] = 'G';
}

uint32_t keyed_record_count(const IocsBlock& iocs, unsigned file) {
  uint32_t count;
  std::memcpy(&count, iocs.StatBuf[iocs_slot(static_cast<int>(file))] + 6, 4);
  return count;
}

}  // namespace

BOOL dbx_to_sql(PCC& pcc, HWND owner, unsigned file) {
  if (refuse_file(pcc, owner, file)) return FALSE;
  ConversionScreen screen(pcc, owner);
  const uint8_t* tempry = tempry_byte(pcc, file);
  OpenKeyedFile source(pcc, owner, file);
  if (!source.open(kOpenReadOnly)) return FALSE;
  conversion_iocs(pcc, owner, rec::B_STAT, file, 1);
  screen.show(file, keyed_record_count(*pcc.lpIocs, file), true);

  const bool replace = table_exists(pcc, owner, file);
  DatabaseTransaction tx(pcc, owner);
  if (!tx.begin()) return FALSE;
  // Inside the transaction: the former table stays until the commit.
  if (replace) conversion_dbms(pcc, owner, rec::DB_DROP_TABLE, file, 1);
  conversion_dbms(pcc, owner, rec::B_CREATE, file, 1);
  // The rows go in as one COPY: a row the table refuses shows when the
  // copy ends, and the transaction then commits nothing.
  TableCopy copy(pcc, owner, file);
  if (!copy.start()) {
    conversion_box(owner, "end error");
    return FALSE;
  }

  IocsBlock& block = *pcc.lpIocs;
  const int slot = iocs_slot(static_cast<int>(file));
  // The keyed record of file 2 is shorter than its image: the rest of the
  // image starts cleared rather than with what an earlier call left.
  FileSlot image = file_slot(pcc.RecordArea1, file);
  std::memset(image.record, 0, image.record_size);
  int32_t status = conversion_iocs(pcc, owner, rec::B_GET_FIRST, file, 1);
  for (unsigned read = 0; status != rec::B_END_OF_FILE; ++read) {
    // A read that fails is no end of the file: nothing is committed.
    if (status != 0) return FALSE;
    if (screen.interrupted()) break;
    if (read % kPumpEvery == 0) screen.pump();
    screen.step();
    if (*tempry == 0 && !copy.send_record()) {
      conversion_box(owner, "end error");
      return FALSE;
    }
    if (block.CachedCount[slot] == 0) write_extended_descriptor(block, file);
    status = conversion_iocs(pcc, owner, rec::B_GET_NEXT_EXTENDED, file, 1);
  }
  if (!copy.finish()) {
    conversion_box(owner, "end error");
    return FALSE;
  }
  if (!tx.finish()) return FALSE;
  if (conversion_dbms(pcc, owner, rec::DB_VACUUM_ANALYZE, file, 0) != 0) {
    conversion_box(owner, "vcauum error");
    return FALSE;
  }
  source.close();
  return TRUE;
}

}  // namespace search

YORB_EXPORT BOOL DbxToSQL(PCC* lpPCC, HWND owner, uint8_t FileNo) {
  return lpPCC ? search::dbx_to_sql(*lpPCC, owner, FileNo) : FALSE;
}
