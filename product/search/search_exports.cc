// Thin exports of the compatible search and the parts-data bridge.
#include "product/search/search_exports.h"

#include "product/search/compatible_search.h"
#include "product/search/exchange_file.h"
#include "product/search/tovx_bridge.h"

// No exception may reach a caller that knows none; the only one possible
// is running out of memory, reported as the export's failure.
YORB_EXPORT uint8_t CompatibleSearch(PCC* lpPCC) {
  if (!lpPCC) return search::kSearchStatementFailed;
  try {
    return search::compatible_search(*lpPCC);
  } catch (...) {
    return search::kSearchStatementFailed;
  }
}

YORB_EXPORT uint8_t TovxCompatible1(const char* Path) {
  if (!Path) return search::kBridgeRequestUnreadable;
  try {
    return search::tovx_compatible(Path);
  } catch (...) {
    return search::kBridgeSearchFailed;
  }
}

YORB_EXPORT uint8_t ComRecToComMem(HWND, const char* Path, TovxRecord* Record) {
  if (!Path || !Record) return search::kReadCannotOpen;
  try {
    return search::read_exchange_file(Path, *Record);
  } catch (...) {
    return search::kReadCannotOpen;
  }
}

YORB_EXPORT uint8_t ComMemToComRec(HWND, const char* Path, const TovxRecord* Record) {
  if (!Path || !Record) return search::kWriteCannotCreate;
  try {
    return search::write_exchange_file(Path, *Record);
  } catch (...) {
    return search::kWriteCannotCreate;
  }
}

YORB_EXPORT void M080_Clear(PCC* lpPCC) {
  if (lpPCC) search::clear_staging(*lpPCC);
}
