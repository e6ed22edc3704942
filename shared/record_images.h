// Binary record images of the product's tables and the key values of keyed
// operations. These are also the records of the keyed record files, so every
// offset and width is a file format: packed, little-endian, no padding.
// Texts are NUL-terminated Shift-JIS in the mixed width the user typed.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// The structs below are used directly as file bytes, with no conversion of byte order: f02001 = 1
// must lie in memory as 01 00. A big-endian build would read it as 256, so it is stopped here.
static_assert(std::endian::native == std::endian::little, "record images are little-endian");

#pragma pack(push, 1)

// Table 1 (f010): base information; one row. BaseInf has the same layout.
struct F010Record {
  uint8_t f01001;
  // Packing puts this 32-bit value at offset 1. Read and write it through the struct or by copying
  // its bytes, because an ordinary uint32_t pointer would be misaligned.
  uint32_t f01002;
  uint32_t f01003;
  // One byte holds whole parts from 0 to 255; a larger column value does not fit.
  uint8_t f01004;   // float8 column, whole part only
  uint16_t f01005;  // float8 column, whole part only
  uint8_t f01006;
  uint8_t f01007;
  uint8_t f01008;
  uint8_t f01009;
  // The column type is wider than this byte, so only values from 0 to 255 survive the round trip.
  uint8_t f01010;  // int4 column held in 8 bits
  uint8_t f01011;
  uint8_t f01012;
  // Covers offsets 19 to 39, which keeps f010id at 40.
  uint8_t Reserved[21];
  // Each slot holds 19 bytes of text and the NUL, which is only nine double-byte characters with
  // one byte to spare. Slot i starts at 40 + 20 * i, so slot 5 is at 140.
  char f010id[30][20];
  char f010pw[30][20];
  uint8_t f010lv[30][2];
  // Column values above 4,294,967,295 do not fit here, although the int8 column can hold them.
  uint32_t f010sn[30];  // int8 column held in 32 bits
  // Absorbs the space between f010sn, which ends at 1420, and EndByte at 1883. A field added in
  // front has to be taken out of this length.
  char Filler[463];     // the dummy area: blanks in a new record
  uint8_t EndByte;      // 0 in a new record; not converted
};

// Table 2 (f020): members.
struct F020Record {
  uint16_t f02001;
  char f02002[21];
  char f02003[16];
  char f02004[7];
  char f02005[21];
  char f02006[51];
  char f02007[13];
  char f02008[13];
  char f02009[14];
  char f02010[20];
  char f02011[20];
  uint8_t f02012;
  char f02013[21];
  char f02014[7];
  uint8_t f02015;
  uint32_t f02016;
  // The field numbers jump from 16 to 20 but the bytes do not: this text follows f02016 directly,
  // at 232.
  char f02020[13];
  uint8_t f02021[6];
  uint8_t f02022[6];
  // The five arrays from here on have 50 slots each and are stored one whole array after another,
  // not slot by slot. This one takes 50 * 65 = 3250 bytes, so f02024 starts at 257 + 3250 = 3507.
  char f02023[50][65];
  char f02024[50][111];
  char f02025[50][37];
  // Lies at the odd offset 10907, so the elements are not aligned for int32_t and the array should
  // not be handed out as a plain int32_t pointer.
  int32_t f02026[50];
  int32_t f02027[50];
  uint8_t tempry;
};

// Tables 3 and 4 (f030 vehicle makers, f040 aftermarket makers): one layout.
struct F030Record {
  uint16_t f03001;
  char f03002[21];
  char f03003[16];
  char f03004[11];
  uint8_t tempry;
};

// A separate type with the same widths as F030Record, so a change to one has to be made in the
// other; the assertions below check the two in pairs.
struct F040Record {
  uint16_t f04001;
  char f04002[21];
  char f04003[16];
  char f04004[11];
  uint8_t tempry;
};

// Table 5 (f050): compatible part numbers.
struct F050Record {
  // Signed, like f05000 in F050Key, so the record and key forms of the serial compare alike.
  int32_t f05000;  // serial
  uint16_t f05001;
  char f05002[27];
  char f05003[21];
  uint8_t f05004;
  uint16_t f05005;
  char f05006[27];
  uint8_t f05007;
  uint32_t f05008;
  char f05009[20];
  char f05010[11];
  // Four texts of at most 50 bytes each, every one with its own NUL, 204 bytes in all; they are
  // not one running text.
  char f05011[4][51];
  char f05012[29];
  char f05013[29];
  uint8_t f05014;
  uint8_t tempry;
};

// Table 6 (f060): handled aftermarket makers.
struct F060Record {
  // The record stores this pair in one order only; F060Key holds it in both orders.
  uint16_t f06001;
  uint16_t f06002;
  uint8_t f06003;
  uint8_t tempry;
};

// Table 7 (f070): access log.
struct F070Record {
  int32_t f07000;  // serial
  uint32_t f07001;
  uint32_t f07002;
  uint32_t f07003;
  char f07004[8];
  char f07005[20];
  char f07006[31];
  char f07007[19];
  char f07008[19];
  char f07009[11];
  char f07010[11];
  // This text and the next two have room for three bytes and the NUL.
  char f07011[4];
  char f07012[4];
  char f07013[4];
  uint8_t tempry;
};

// Table 8 (f080): search results; M080 has the same layout.
struct F080Record {
  uint32_t f08001;
  uint8_t f08002;
  uint8_t f08003;
  uint16_t f08004;
  char f08005[27];
  uint16_t f08006;
  uint16_t f08007;
  uint8_t f08008;
  uint16_t f08009;
  char f08010[27];
  // From here to f08015 the widths repeat f05008 to f05012 of F050Record: 4, 20, 11, 4 * 51 and 29
  // bytes. The hit columns of CompatibleList use them too, so widening one text alone would put
  // the three out of step.
  uint32_t f08011;
  char f08012[20];
  char f08013[11];
  char f08014[4][51];
  char f08015[29];
  uint8_t tempry;
};

// Table 9 (f090): search log.
struct F090Record {
  uint8_t f09000;
  char f09001[27];
  uint32_t f09002;
  uint32_t f09003;
  uint8_t tempry;
};

// Table 10 (f100): OEM.
struct F100Record {
  uint16_t f10001;
  char f10002[21];
  char f10003[11];
  // This field and the two after it repeat the widths of the first three: 2, 21 and 11 bytes.
  uint16_t f10004;
  char f10005[21];
  char f10006[11];
  uint32_t f10007;
  char f10008[21];
  uint8_t tempry;
};

// Tables 11 to 14: only the size and the last (tempry) byte are fixed by the
// file format; the fields in front are this product's own layout. f130 and
// f140 have no room for their text columns.
struct F110Record {
  uint16_t f11001;
  uint32_t f11002;
  uint32_t f11003;
  char f11004[13];
  char f11005[25];
  double f11006[4];
  uint16_t f11007;
  // The fields in front take 82 bytes, and 82 + 317 puts tempry at 399. A field added or widened
  // in front must shorten this array by the same number of bytes.
  uint8_t Reserved[317];
  uint8_t tempry;
};

struct F120Record {
  uint32_t f12001;
  char f12002[11];
  // Here the fields take 15 bytes, and 15 + 92 = 107 is the place of tempry.
  uint8_t Reserved[92];
  uint8_t tempry;
};

struct F130Record {
  uint8_t f13001;
  uint8_t Reserved[10];
  uint8_t tempry;
};

struct F140Record {
  uint8_t f14001;
  uint8_t Reserved[10];
  uint8_t tempry;
};

// Files 15 to 20 (keyed record files only, no table).
struct SpareFileRecord {
  uint8_t Data[11];
  uint8_t tempry;
};

// Key values of keyed operations, one buffer per file. Text keys are
// NUL-terminated, one byte longer than their column.
struct F010Key {
  uint8_t f01001;
};

// The values keep their record widths but not the record order: f02007 comes last here, though it
// precedes f02010 in the record. Fill the key field by field.
struct F020Key {
  uint16_t f02001;
  char f02003[16];
  char f02010[20];
  char f02020[13];
  char f02007[13];
};

// Leaves out f03002, so only the first two bytes line up with the record.
struct F030Key {
  uint16_t f03001;
  char f03003[16];
  char f03004[11];
};

struct F040Key {
  uint16_t f04001;
  char f04003[16];
  char f04004[11];
};

struct F050Key {
  int32_t f05000;
  char f05002[27];
  char f05006[27];
};

// Table 6 keeps the fields of its two keys apart.
struct F060Key {
  // Both keys hold the same two values in opposite order, and filling one does not fill the other.
  // For f06001 = 5 and f06002 = 9, Key1 is 05 00 09 00 and Key2 is 09 00 05 00.
  struct {
    uint16_t f06001;
    uint16_t f06002;
  } Key1;
  struct {
    uint16_t f06002;
    uint16_t f06001;
  } Key2;
};

// Has the same layout as the first 16 bytes of F070Record.
struct F070Key {
  int32_t f07000;
  uint32_t f07001;
  uint32_t f07002;
  uint32_t f07003;
};

// Matches the first 5 bytes of F080Record, with f08002 unaligned padding-free right after f08001.
struct F080Key {
  uint32_t f08001;
  uint8_t f08002;
};

// Matches the first 28 bytes of F090Record.
struct F090Key {
  uint8_t f09000;
  char f09001[27];
};

struct F100Key {
  uint16_t f10001;
  char f10003[11];
  uint16_t f10004;
  char f10006[11];
  // Doubles the 26 bytes of values in front to the full 52, and has to stay because the size of
  // the key is fixed.
  uint8_t Part2[26];  // read by no operation
};

// Carries no key value; the four bytes only hold the place of the key in the record area.
struct F110Key {
  uint8_t Unused[4];
};

struct F120Key {
  uint32_t f12001;
  uint8_t Unused[4];
};

struct F130Key {
  uint8_t f13001;
};

struct F140Key {
  uint8_t f14001;
};

// Files 15 to 20 have no named key value, yet file_slot still reports a key buffer of one byte for
// them.
struct SpareFileKey {
  uint8_t Unused;
};

#pragma pack(pop)

// The checks for this record name only some of its fields: swapping f01007 and f01008, both one
// byte wide, would still compile.
static_assert(sizeof(F010Record) == 1884);
static_assert(offsetof(F010Record, f01002) == 1);
static_assert(offsetof(F010Record, f01003) == 5);
static_assert(offsetof(F010Record, f01004) == 9);
static_assert(offsetof(F010Record, f01005) == 10);
static_assert(offsetof(F010Record, f01006) == 12);
static_assert(offsetof(F010Record, f01010) == 16);
static_assert(offsetof(F010Record, f01012) == 18);
static_assert(offsetof(F010Record, Reserved) == 19);
static_assert(offsetof(F010Record, f010id) == 40);
static_assert(offsetof(F010Record, f010pw) == 640);
static_assert(offsetof(F010Record, f010lv) == 1240);
static_assert(offsetof(F010Record, f010sn) == 1300);
static_assert(offsetof(F010Record, Filler) == 1420);
static_assert(offsetof(F010Record, EndByte) == 1883);

// Every field after the first is checked here, so even swapping two texts of equal width, such as
// f02007 and f02008, stops the build.
static_assert(sizeof(F020Record) == 11308);
static_assert(offsetof(F020Record, f02002) == 2);
static_assert(offsetof(F020Record, f02003) == 23);
static_assert(offsetof(F020Record, f02004) == 39);
static_assert(offsetof(F020Record, f02005) == 46);
static_assert(offsetof(F020Record, f02006) == 67);
static_assert(offsetof(F020Record, f02007) == 118);
static_assert(offsetof(F020Record, f02008) == 131);
static_assert(offsetof(F020Record, f02009) == 144);
static_assert(offsetof(F020Record, f02010) == 158);
static_assert(offsetof(F020Record, f02011) == 178);
static_assert(offsetof(F020Record, f02012) == 198);
static_assert(offsetof(F020Record, f02013) == 199);
static_assert(offsetof(F020Record, f02014) == 220);
static_assert(offsetof(F020Record, f02015) == 227);
static_assert(offsetof(F020Record, f02016) == 228);
static_assert(offsetof(F020Record, f02020) == 232);
static_assert(offsetof(F020Record, f02021) == 245);
static_assert(offsetof(F020Record, f02022) == 251);
static_assert(offsetof(F020Record, f02023) == 257);
static_assert(offsetof(F020Record, f02024) == 3507);
static_assert(offsetof(F020Record, f02025) == 9057);
static_assert(offsetof(F020Record, f02026) == 10907);
static_assert(offsetof(F020Record, f02027) == 11107);
static_assert(offsetof(F020Record, tempry) == 11307);

static_assert(sizeof(F030Record) == 51 && sizeof(F040Record) == 51);
static_assert(offsetof(F030Record, f03002) == 2 && offsetof(F040Record, f04002) == 2);
static_assert(offsetof(F030Record, f03003) == 23 && offsetof(F040Record, f04003) == 23);
static_assert(offsetof(F030Record, f03004) == 39 && offsetof(F040Record, f04004) == 39);
static_assert(offsetof(F030Record, tempry) == 50 && offsetof(F040Record, tempry) == 50);

static_assert(sizeof(F050Record) == 384);
static_assert(offsetof(F050Record, f05001) == 4);
static_assert(offsetof(F050Record, f05002) == 6);
static_assert(offsetof(F050Record, f05003) == 33);
static_assert(offsetof(F050Record, f05004) == 54);
static_assert(offsetof(F050Record, f05005) == 55);
static_assert(offsetof(F050Record, f05006) == 57);
static_assert(offsetof(F050Record, f05007) == 84);
static_assert(offsetof(F050Record, f05008) == 85);
static_assert(offsetof(F050Record, f05009) == 89);
static_assert(offsetof(F050Record, f05010) == 109);
static_assert(offsetof(F050Record, f05011) == 120);
static_assert(offsetof(F050Record, f05012) == 324);
static_assert(offsetof(F050Record, f05013) == 353);
static_assert(offsetof(F050Record, f05014) == 382);
static_assert(offsetof(F050Record, tempry) == 383);

// A record's size also moves the record area: FileImages holds three images and RecordArea uses
// this type for files 6 and 56, so one more byte here would add six there.
static_assert(sizeof(F060Record) == 6);
static_assert(offsetof(F060Record, f06002) == 2);
static_assert(offsetof(F060Record, f06003) == 4);
static_assert(offsetof(F060Record, tempry) == 5);

static_assert(sizeof(F070Record) == 148);
static_assert(offsetof(F070Record, f07001) == 4);
static_assert(offsetof(F070Record, f07002) == 8);
static_assert(offsetof(F070Record, f07003) == 12);
static_assert(offsetof(F070Record, f07004) == 16);
static_assert(offsetof(F070Record, f07005) == 24);
static_assert(offsetof(F070Record, f07006) == 44);
static_assert(offsetof(F070Record, f07007) == 75);
static_assert(offsetof(F070Record, f07008) == 94);
static_assert(offsetof(F070Record, f07009) == 113);
static_assert(offsetof(F070Record, f07010) == 124);
static_assert(offsetof(F070Record, f07011) == 135);
static_assert(offsetof(F070Record, f07012) == 139);
static_assert(offsetof(F070Record, f07013) == 143);
static_assert(offsetof(F070Record, tempry) == 147);

static_assert(sizeof(F080Record) == 338);
static_assert(offsetof(F080Record, f08002) == 4);
static_assert(offsetof(F080Record, f08003) == 5);
static_assert(offsetof(F080Record, f08004) == 6);
static_assert(offsetof(F080Record, f08005) == 8);
static_assert(offsetof(F080Record, f08006) == 35);
static_assert(offsetof(F080Record, f08007) == 37);
static_assert(offsetof(F080Record, f08008) == 39);
static_assert(offsetof(F080Record, f08009) == 40);
static_assert(offsetof(F080Record, f08010) == 42);
static_assert(offsetof(F080Record, f08011) == 69);
static_assert(offsetof(F080Record, f08012) == 73);
static_assert(offsetof(F080Record, f08013) == 93);
static_assert(offsetof(F080Record, f08014) == 104);
static_assert(offsetof(F080Record, f08015) == 308);
static_assert(offsetof(F080Record, tempry) == 337);

static_assert(sizeof(F090Record) == 37);
static_assert(offsetof(F090Record, f09001) == 1);
static_assert(offsetof(F090Record, f09002) == 28);
static_assert(offsetof(F090Record, f09003) == 32);
static_assert(offsetof(F090Record, tempry) == 36);

static_assert(sizeof(F100Record) == 94);
static_assert(offsetof(F100Record, f10002) == 2);
static_assert(offsetof(F100Record, f10003) == 23);
static_assert(offsetof(F100Record, f10004) == 34);
static_assert(offsetof(F100Record, f10005) == 36);
static_assert(offsetof(F100Record, f10006) == 57);
static_assert(offsetof(F100Record, f10007) == 68);
static_assert(offsetof(F100Record, f10008) == 72);
static_assert(offsetof(F100Record, tempry) == 93);

// For these types only the size and the last byte are checked; a shift among the fields in front
// goes unnoticed as long as the filler makes up for it.
static_assert(sizeof(F110Record) == 400 && offsetof(F110Record, tempry) == 399);
static_assert(sizeof(F120Record) == 108 && offsetof(F120Record, tempry) == 107);
static_assert(sizeof(F130Record) == 12 && offsetof(F130Record, tempry) == 11);
static_assert(sizeof(F140Record) == 12 && offsetof(F140Record, tempry) == 11);
static_assert(sizeof(SpareFileRecord) == 12 && offsetof(SpareFileRecord, tempry) == 11);

static_assert(sizeof(F010Key) == 1);
static_assert(sizeof(F020Key) == 64);
static_assert(offsetof(F020Key, f02003) == 2);
static_assert(offsetof(F020Key, f02010) == 18);
static_assert(offsetof(F020Key, f02020) == 38);
static_assert(offsetof(F020Key, f02007) == 51);
static_assert(sizeof(F030Key) == 29 && sizeof(F040Key) == 29);
static_assert(sizeof(F050Key) == 58);
static_assert(offsetof(F050Key, f05002) == 4 && offsetof(F050Key, f05006) == 31);
// The offset of Key2 proves that Key1 is exactly 4 bytes, with no padding between the two.
static_assert(sizeof(F060Key) == 8 && offsetof(F060Key, Key2) == 4);
static_assert(sizeof(F070Key) == 16);
static_assert(sizeof(F080Key) == 5);
static_assert(sizeof(F090Key) == 28);
static_assert(sizeof(F100Key) == 52);
static_assert(offsetof(F100Key, f10003) == 2);
static_assert(offsetof(F100Key, f10004) == 13);
static_assert(offsetof(F100Key, f10006) == 15);
static_assert(offsetof(F100Key, Part2) == 26);
static_assert(sizeof(F110Key) == 4);
static_assert(sizeof(F120Key) == 8);
static_assert(sizeof(F130Key) == 1 && sizeof(F140Key) == 1 && sizeof(SpareFileKey) == 1);
