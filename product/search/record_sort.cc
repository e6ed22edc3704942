// Record-array sorts and searches on the platform's qsort and bsearch.
#include "product/search/record_sort.h"

#include <cstdlib>
#include <cstring>

namespace search {
namespace {

// `T` alone sets how many bytes are read: with `at<uint16_t>(a, 0)` and `at<uint32_t>(a, 2)` the
// two keys cover bytes 0-1 and 2-5 with no gap. The bytes are taken in the machine's own order.
template <class T>
T at(const void* record, size_t offset) {
  T v;  // keys lie at odd offsets: read by copy
  std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
  return v;
}

// Compares instead of subtracting: for unsigned 3000000000 and 0 the difference would turn
// negative as an int and reverse the order.
template <class T>
int ascending(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
// Doubles: an unordered pair (a NaN on either side) ranks equal.
int descending(double a, double b) {
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

int by_amount(const void* a, const void* b) { return ascending(at<uint32_t>(a, 2), at<uint32_t>(b, 2)); }

int by_amount_key(const void* a, const void* b) {
  if (int c = ascending(at<uint16_t>(a, 0), at<uint16_t>(b, 0))) return c;
  return ascending(at<uint32_t>(a, 2), at<uint32_t>(b, 2));
}

int by_statistics_key(const void* a, const void* b) {
  if (int c = ascending(at<uint32_t>(a, 0), at<uint32_t>(b, 0))) return c;
  return ascending(at<uint32_t>(a, 4), at<uint32_t>(b, 4));
}

// Each later key counts only when those before it tie.
int by_statistics_rank(const void* a, const void* b) {
  if (int c = descending(at<double>(a, 220), at<double>(b, 220))) return c;
  if (int c = ascending(at<uint32_t>(a, 0), at<uint32_t>(b, 0))) return c;
  // The arguments are swapped to make this key descending: 9 in `a` and 3 in `b` gives
  // ascending(3, 9) = -1, so `a` comes first.
  if (int c = ascending(at<uint8_t>(b, 228), at<uint8_t>(a, 228))) return c;
  return descending(at<double>(a, 204), at<double>(b, 204));
}

// Both totals are added up anew on every comparison; nothing is stored in the records.
int by_calculation_total(const void* a, const void* b) {
  return descending(calculation_total(static_cast<const uint8_t*>(a)),
                    calculation_total(static_cast<const uint8_t*>(b)));
}

// `head` is the offset of the first record, and `count` leaves the head record out. qsort promises
// no order among records that compare equal.
void sort_after_head(void* array, size_t head, uint16_t count, size_t size, int (*compare)(const void*, const void*)) {
  if (!array || count < 2) return;
  std::qsort(static_cast<uint8_t*>(array) + head, count, size, compare);
}

// The head doubles as the key, so the caller fills its key fields first. The result points into
// the array itself; among duplicates it may be any of the matches.
void* search_after_head(void* array, uint16_t count, size_t size, int (*compare)(const void*, const void*)) {
  if (!array || count == 0) return nullptr;
  return std::bsearch(array, static_cast<uint8_t*>(array) + size, count, size, compare);
}

}  // namespace

// A 10.0 at offset 183 adds 20.0 to the total. Floating-point sums depend on their order, so
// rearranging the terms could change the last bits and with them the rank of near-equal records.
double calculation_total(const uint8_t* record) {
  // The callers' total: 183 and 279 count twice; 175, 239, 247 and 271 not
  // at all. Added in this order, as the callers' figures were.
  static constexpr size_t kTerms[] = {159, 167, 183, 183, 191, 199, 207, 215, 223, 231,
                                      255, 263, 279, 279, 287, 295, 303, 311, 319, 327};
  double total = 0;
  for (size_t offset : kTerms) total += at<double>(record, offset);
  return total;
}

}  // namespace search

// Modes that rank every pair equal leave the records as they are.
YORB_EXPORT void SortT050(PCC*, HWND, void*, uint16_t, uint8_t) {}

YORB_EXPORT void SortAmt(PCC*, HWND, void* array, uint16_t count, uint8_t mode) {
  // Mode 1 ignores the u16 at 0, so its order does not serve SearchDimAmt.
  if (mode == 1) search::sort_after_head(array, 256, count, 256, search::by_amount);
  if (mode == 2) search::sort_after_head(array, 256, count, 256, search::by_amount_key);
}

YORB_EXPORT void SortCal(PCC*, HWND, void* array, uint16_t count, uint8_t mode) {
  if (mode == 1) search::sort_after_head(array, 512, count, 512, search::by_calculation_total);
}

YORB_EXPORT void SortDimStatistics(PCC*, HWND, void* array, uint16_t count, uint8_t mode) {
  if (mode == 1) search::sort_after_head(array, 256, count, 256, search::by_statistics_key);
  // Ranking breaks the key order that SearchDimStatistics relies on; sort by mode 1 again before
  // searching.
  if (mode == 2) search::sort_after_head(array, 256, count, 256, search::by_statistics_rank);
}

YORB_EXPORT void* SearchDimAmt(PCC*, HWND, void* array, uint16_t count) {
  return search::search_after_head(array, count, 256, search::by_amount_key);
}

YORB_EXPORT void* SearchDimStatistics(PCC*, HWND, void* array, uint16_t count) {
  return search::search_after_head(array, count, 256, search::by_statistics_key);
}
