// The record area of one database connection inside the work area: for every
// file the image before its record, the record, the image after it and the
// key values; the compatible-search block; the aggregate values. The keyed
// record files point their records and keys into the first area, so the
// layout is fixed to the byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/record_images.h"

#pragma pack(push, 1)

// One file's images: Record is the image every record operation works on.
// File 1's Before is BaseInf, file 8's After is M080; files 2 to 4 lend
// their Before to the kana-prefix picker; the other spares are unused.
template <class R, class K>
struct FileImages {
  using RecordType = R;
  using KeyType = K;
  R Before;
  R Record;
  R After;
  K Key;
};

// Input and result list of the compatible part-number search (500 results,
// one column array per field).
struct CompatibleList {
  uint8_t Leading[5];
  uint8_t SearchKind;
  uint16_t SearchCode;
  char SearchNumber[29];
  uint16_t HitCount;
  uint8_t HitKind[500];
  uint16_t HitCode[500];
  char HitNumber[500][27];
  uint32_t HitF05008[500];
  char HitF05009[500][20];
  char HitF05010[500][11];
  char HitF05011[500][4][51];
  char HitSideText[500][29];
};

struct RecordArea {
  FileImages<F010Record, F010Key> File01;
  FileImages<F020Record, F020Key> File02;
  FileImages<F030Record, F030Key> File03;
  FileImages<F040Record, F040Key> File04;
  FileImages<F050Record, F050Key> File05;
  FileImages<F060Record, F060Key> File06;
  FileImages<F070Record, F070Key> File07;
  FileImages<F080Record, F080Key> File08;
  CompatibleList Compatible;
  FileImages<F090Record, F090Key> File09;
  FileImages<F100Record, F100Key> File10;
  FileImages<F110Record, F110Key> File11;
  FileImages<F120Record, F120Key> File12;
  FileImages<F130Record, F130Key> File13;
  FileImages<F140Record, F140Key> File14;
  FileImages<SpareFileRecord, SpareFileKey> File15;
  FileImages<SpareFileRecord, SpareFileKey> File16;
  FileImages<SpareFileRecord, SpareFileKey> File17;
  FileImages<SpareFileRecord, SpareFileKey> File18;
  FileImages<SpareFileRecord, SpareFileKey> File19;
  FileImages<SpareFileRecord, SpareFileKey> File20;
  // Files 51 to 70 use the image types of files 1 to 20.
  FileImages<F010Record, F010Key> File51;
  FileImages<F020Record, F020Key> File52;
  FileImages<F030Record, F030Key> File53;
  FileImages<F040Record, F040Key> File54;
  FileImages<F050Record, F050Key> File55;
  FileImages<F060Record, F060Key> File56;
  FileImages<F070Record, F070Key> File57;
  FileImages<F080Record, F080Key> File58;
  FileImages<F090Record, F090Key> File59;
  FileImages<F100Record, F100Key> File60;
  FileImages<F110Record, F110Key> File61;
  FileImages<F120Record, F120Key> File62;
  FileImages<F130Record, F130Key> File63;
  FileImages<F140Record, F140Key> File64;
  FileImages<SpareFileRecord, SpareFileKey> File65;
  FileImages<SpareFileRecord, SpareFileKey> File66;
  FileImages<SpareFileRecord, SpareFileKey> File67;
  FileImages<SpareFileRecord, SpareFileKey> File68;
  FileImages<SpareFileRecord, SpareFileKey> File69;
  FileImages<SpareFileRecord, SpareFileKey> File70;
  // Results of the callers' aggregate queries.
  double dAmt01;
  double dAmt02;
  double dAmt03;
  double dAmt04;
  double dAmt05;
  uint16_t wAmt01;
  uint16_t wAmt02;
  uint8_t Unused[45105];
};

#pragma pack(pop)

static_assert(sizeof(CompatibleList) == 149039);
static_assert(offsetof(CompatibleList, SearchKind) == 5);
static_assert(offsetof(CompatibleList, SearchNumber) == 8);
static_assert(offsetof(CompatibleList, HitCount) == 37);
static_assert(offsetof(CompatibleList, HitKind) == 39);
static_assert(sizeof(RecordArea) == 284238);
static_assert(offsetof(RecordArea, File01) == 0);
static_assert(offsetof(RecordArea, Compatible) == offsetof(RecordArea, File08) + sizeof(RecordArea::File08));
static_assert(offsetof(RecordArea, File08.After) + sizeof(F080Record) == offsetof(RecordArea, File08.Key));

// The base-information copy at the head of the area.
inline F010Record& base_inf(RecordArea& area) { return area.File01.Before; }
// The staging image of the search-result table.
inline F080Record& m080(RecordArea& area) { return area.File08.After; }

// Where a file's images lie in the area: files 1-20 and 51-70, else none.
struct FileSlot {
  uint8_t* record = nullptr;  // the file's record image
  uint32_t record_size = 0;
  uint8_t* key = nullptr;  // the file's key values
  uint32_t key_size = 0;
};

namespace record_area_detail {
template <class F>
inline FileSlot slot(F& f) {
  return {reinterpret_cast<uint8_t*>(&f.Record), sizeof(f.Record), reinterpret_cast<uint8_t*>(&f.Key), sizeof(f.Key)};
}
}  // namespace record_area_detail

inline FileSlot file_slot(RecordArea& a, unsigned file_no) {
  using record_area_detail::slot;
  switch (file_no) {
    case 1:
      return slot(a.File01);
    case 2:
      return slot(a.File02);
    case 3:
      return slot(a.File03);
    case 4:
      return slot(a.File04);
    case 5:
      return slot(a.File05);
    case 6:
      return slot(a.File06);
    case 7:
      return slot(a.File07);
    case 8:
      return slot(a.File08);
    case 9:
      return slot(a.File09);
    case 10:
      return slot(a.File10);
    case 11:
      return slot(a.File11);
    case 12:
      return slot(a.File12);
    case 13:
      return slot(a.File13);
    case 14:
      return slot(a.File14);
    case 15:
      return slot(a.File15);
    case 16:
      return slot(a.File16);
    case 17:
      return slot(a.File17);
    case 18:
      return slot(a.File18);
    case 19:
      return slot(a.File19);
    case 20:
      return slot(a.File20);
    case 51:
      return slot(a.File51);
    case 52:
      return slot(a.File52);
    case 53:
      return slot(a.File53);
    case 54:
      return slot(a.File54);
    case 55:
      return slot(a.File55);
    case 56:
      return slot(a.File56);
    case 57:
      return slot(a.File57);
    case 58:
      return slot(a.File58);
    case 59:
      return slot(a.File59);
    case 60:
      return slot(a.File60);
    case 61:
      return slot(a.File61);
    case 62:
      return slot(a.File62);
    case 63:
      return slot(a.File63);
    case 64:
      return slot(a.File64);
    case 65:
      return slot(a.File65);
    case 66:
      return slot(a.File66);
    case 67:
      return slot(a.File67);
    case 68:
      return slot(a.File68);
    case 69:
      return slot(a.File69);
    case 70:
      return slot(a.File70);
    default:
      return {};
  }
}
