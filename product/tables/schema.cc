// Column, key and index lists of tables f010 to f140.
#include "product/tables/schema.h"

#include <array>

#include "shared/record_images.h"

namespace tables {
namespace {

// Describes fourteen tables as constant data: the small builders below each fill one Column, the
// arrays list a table's columns in order, and kTables ties each array to its indexes, insert list
// and image size. Callers enter through table_schema with a file number and walk the columns; the
// row conversion then places each value at the record's start plus the column's offset, stepping
// by stride() for arrays. A column carries two types, the one in the database and the one in the
// record, and they often differ. Nothing here changes at run time, so the pointers handed out stay
// valid for the whole run.
constexpr Column num(const char* name, SqlType type, Field field, size_t offset) {
  return {name, type, Role::Data, field, 0, 0, 0, false, false, static_cast<uint32_t>(offset)};
}
// Marks the column as primary on top of num. The tables that use it (f010, f120, f130, f140) are
// the ones with an empty index list in kTables.
constexpr Column key_num(const char* name, SqlType type, Field field, size_t offset) {
  Column c = num(name, type, field, offset);
  c.primary = true;
  return c;
}
// `count` is the number of elements and `dim2` stays 0 for a plain list. f010lv is the one array
// here with a second dimension, which is why number conversion loops over elements() and not over
// count.
constexpr Column num_array(const char* name, SqlType type, Field field, uint16_t count, size_t offset,
                           uint8_t dim2 = 0) {
  return {name, type, Role::Data, field, 0, count, dim2, false, false, static_cast<uint32_t>(offset)};
}
// `n` is the width of the text without its end byte, so the member in the record image needs n + 1
// bytes. The first flag is true for the three text builders and false for all others, the Char
// column of dummy() included.
constexpr Column text(const char* name, uint16_t n, size_t offset) {
  return {name, SqlType::Char, Role::Data, Field::Text, n, 0, 0, true, false, static_cast<uint32_t>(offset)};
}
// A text column for which the image has no room (f130, f140).
constexpr Column text_outside(const char* name, uint16_t n) {
  return {name, SqlType::Char, Role::Data, Field::None, n, 0, 0, true, false, 0};
}
// `n` is the width of one element and `count` how many the image holds. Conversion stops at
// `count`, so further elements in a fetched array are ignored and cannot run into the next member.
constexpr Column text_array(const char* name, uint16_t n, uint16_t count, size_t offset) {
  return {name, SqlType::Char, Role::Data, Field::Text, n, count, 0, true, false, static_cast<uint32_t>(offset)};
}
// The role sets this column apart because the database numbers the rows itself: the value is read
// into the record like any other but left out when a record is rendered.
constexpr Column serial(const char* name, size_t offset) {
  return {name, SqlType::Serial, Role::Serial, Field::I32, 0, 0, 0, false, false, static_cast<uint32_t>(offset)};
}
// Has a width in the table but no place in the record; add_columns skips it by its role, so a
// fetched value goes nowhere.
constexpr Column dummy() { return {"dummy", SqlType::Char, Role::Dummy, Field::None, 430, 0, 0, false, false, 0}; }
// Held as Int2 in the table but as one byte in the record, so a fetched value is limited to 0 to
// 255.
constexpr Column tempry(size_t offset) {
  return {"tempry", SqlType::Int2, Role::Tempry, Field::U8, 0, 0, 0, false, false, static_cast<uint32_t>(offset)};
}
// Has no place in the record: the fetched value goes to the block's RowExflag. Int8 is needed
// because a lock value uses all 32 bits without a sign, and 4294967295 would not fit an Int4. It
// must close every column list, since rendering puts the lock value last.
constexpr Column exflag() { return {"exflag", SqlType::Int8, Role::Exflag, Field::None, 0, 0, 0, false, false, 0}; }

using T = SqlType;
using F = Field;

// Offsets come from the record structs themselves, so a member that moves there takes its column
// along. The member's size and type are not compared with the Field given beside it; those must be
// kept in step by hand.
#define AT(rec, member) offsetof(rec, member)

// Several columns are wider than their fields: f01004 is Float8 in the table and one byte in the
// record, so a fetched 300 is stored as 255 and 2.9 as 2.
constexpr std::array f010_columns{
    key_num("f01001", T::Int2, F::U8, AT(F010Record, f01001)),
    num("f01002", T::Int4, F::U32, AT(F010Record, f01002)),
    num("f01003", T::Int4, F::U32, AT(F010Record, f01003)),
    num("f01004", T::Float8, F::U8, AT(F010Record, f01004)),
    num("f01005", T::Float8, F::U16, AT(F010Record, f01005)),
    num("f01006", T::Int2, F::U8, AT(F010Record, f01006)),
    num("f01007", T::Int2, F::U8, AT(F010Record, f01007)),
    num("f01008", T::Int2, F::U8, AT(F010Record, f01008)),
    num("f01009", T::Int2, F::U8, AT(F010Record, f01009)),
    num("f01010", T::Int4, F::U8, AT(F010Record, f01010)),
    num("f01011", T::Int4, F::U8, AT(F010Record, f01011)),
    num("f01012", T::Int4, F::U8, AT(F010Record, f01012)),
    text_array("f010id", 19, 30, AT(F010Record, f010id)),
    text_array("f010pw", 19, 30, AT(F010Record, f010pw)),
    num_array("f010lv", T::Int2, F::U8, 30, AT(F010Record, f010lv), 2),
    num_array("f010sn", T::Int8, F::U32, 30, AT(F010Record, f010sn)),
    dummy(),
    exflag(),
};

// Rows of file 5 may also carry f02001, f02002, f02005 and f02016, which add_column finds here by
// exact name; renaming one would drop its value without any error. The numbering has a gap after
// f02016, so a column's position cannot be worked out from its name.
constexpr std::array f020_columns{
    num("f02001", T::Int2, F::U16, AT(F020Record, f02001)),
    text("f02002", 20, AT(F020Record, f02002)),
    text("f02003", 15, AT(F020Record, f02003)),
    text("f02004", 6, AT(F020Record, f02004)),
    text("f02005", 20, AT(F020Record, f02005)),
    text("f02006", 50, AT(F020Record, f02006)),
    text("f02007", 12, AT(F020Record, f02007)),
    text("f02008", 12, AT(F020Record, f02008)),
    text("f02009", 13, AT(F020Record, f02009)),
    text("f02010", 19, AT(F020Record, f02010)),
    text("f02011", 19, AT(F020Record, f02011)),
    num("f02012", T::Int2, F::U8, AT(F020Record, f02012)),
    text("f02013", 20, AT(F020Record, f02013)),
    text("f02014", 6, AT(F020Record, f02014)),
    num("f02015", T::Int2, F::U8, AT(F020Record, f02015)),
    num("f02016", T::Int4, F::U32, AT(F020Record, f02016)),
    text("f02020", 12, AT(F020Record, f02020)),
    num_array("f02021", T::Int2, F::U8, 6, AT(F020Record, f02021)),
    num_array("f02022", T::Int2, F::U8, 6, AT(F020Record, f02022)),
    text_array("f02023", 64, 50, AT(F020Record, f02023)),
    text_array("f02024", 110, 50, AT(F020Record, f02024)),
    text_array("f02025", 36, 50, AT(F020Record, f02025)),
    num_array("f02026", T::Int4, F::I32, 50, AT(F020Record, f02026)),
    num_array("f02027", T::Int4, F::I32, 50, AT(F020Record, f02027)),
    tempry(AT(F020Record, tempry)),
    exflag(),
};

constexpr std::array f030_columns{
    num("f03001", T::Int2, F::U16, AT(F030Record, f03001)),
    text("f03002", 20, AT(F030Record, f03002)),
    text("f03003", 15, AT(F030Record, f03003)),
    text("f03004", 10, AT(F030Record, f03004)),
    tempry(AT(F030Record, tempry)),
    exflag(),
};

constexpr std::array f040_columns{
    num("f04001", T::Int2, F::U16, AT(F040Record, f04001)),
    text("f04002", 20, AT(F040Record, f04002)),
    text("f04003", 15, AT(F040Record, f04003)),
    text("f04004", 10, AT(F040Record, f04004)),
    tempry(AT(F040Record, tempry)),
    exflag(),
};

// The serial column stands first, so the values rendered for an INSERT begin with f05001.
// kF050Insert has to follow any change to this list.
constexpr std::array f050_columns{
    serial("f05000", AT(F050Record, f05000)),
    num("f05001", T::Int2, F::U16, AT(F050Record, f05001)),
    text("f05002", 26, AT(F050Record, f05002)),
    text("f05003", 20, AT(F050Record, f05003)),
    num("f05004", T::Int2, F::U8, AT(F050Record, f05004)),
    num("f05005", T::Int2, F::U16, AT(F050Record, f05005)),
    text("f05006", 26, AT(F050Record, f05006)),
    num("f05007", T::Int2, F::U8, AT(F050Record, f05007)),
    num("f05008", T::Int4, F::U32, AT(F050Record, f05008)),
    text("f05009", 19, AT(F050Record, f05009)),
    text("f05010", 10, AT(F050Record, f05010)),
    text_array("f05011", 50, 4, AT(F050Record, f05011)),
    text("f05012", 28, AT(F050Record, f05012)),
    text("f05013", 28, AT(F050Record, f05013)),
    num("f05014", T::Int2, F::U8, AT(F050Record, f05014)),
    tempry(AT(F050Record, tempry)),
    exflag(),
};

// Rows of file 4 can carry f06003 too; it is then stored in this table's record, not in that of
// f040.
constexpr std::array f060_columns{
    num("f06001", T::Int2, F::U16, AT(F060Record, f06001)),
    num("f06002", T::Int2, F::U16, AT(F060Record, f06002)),
    num("f06003", T::Int2, F::U8, AT(F060Record, f06003)),
    tempry(AT(F060Record, tempry)),
    exflag(),
};

// As in f050, the leading serial column is not rendered, and kF070Insert names the rest in this
// same order.
constexpr std::array f070_columns{
    serial("f07000", AT(F070Record, f07000)),
    num("f07001", T::Int4, F::U32, AT(F070Record, f07001)),
    num("f07002", T::Int4, F::U32, AT(F070Record, f07002)),
    num("f07003", T::Int4, F::U32, AT(F070Record, f07003)),
    text("f07004", 7, AT(F070Record, f07004)),
    text("f07005", 19, AT(F070Record, f07005)),
    text("f07006", 30, AT(F070Record, f07006)),
    text("f07007", 18, AT(F070Record, f07007)),
    text("f07008", 18, AT(F070Record, f07008)),
    text("f07009", 10, AT(F070Record, f07009)),
    text("f07010", 10, AT(F070Record, f07010)),
    text("f07011", 3, AT(F070Record, f07011)),
    text("f07012", 3, AT(F070Record, f07012)),
    text("f07013", 3, AT(F070Record, f07013)),
    tempry(AT(F070Record, tempry)),
    exflag(),
};

constexpr std::array f080_columns{
    num("f08001", T::Int4, F::U32, AT(F080Record, f08001)),
    num("f08002", T::Int2, F::U8, AT(F080Record, f08002)),
    num("f08003", T::Int2, F::U8, AT(F080Record, f08003)),
    num("f08004", T::Int2, F::U16, AT(F080Record, f08004)),
    text("f08005", 26, AT(F080Record, f08005)),
    num("f08006", T::Int2, F::U16, AT(F080Record, f08006)),
    num("f08007", T::Int2, F::U16, AT(F080Record, f08007)),
    num("f08008", T::Int2, F::U8, AT(F080Record, f08008)),
    num("f08009", T::Int2, F::U16, AT(F080Record, f08009)),
    text("f08010", 26, AT(F080Record, f08010)),
    num("f08011", T::Int4, F::U32, AT(F080Record, f08011)),
    text("f08012", 19, AT(F080Record, f08012)),
    text("f08013", 10, AT(F080Record, f08013)),
    text_array("f08014", 50, 4, AT(F080Record, f08014)),
    text("f08015", 28, AT(F080Record, f08015)),
    tempry(AT(F080Record, tempry)),
    exflag(),
};

// f09000 is an ordinary number supplied by the record, unlike f05000 and f07000, so it is written
// with the other values and the table needs no insert list.
constexpr std::array f090_columns{
    num("f09000", T::Int2, F::U8, AT(F090Record, f09000)),
    text("f09001", 26, AT(F090Record, f09001)),
    num("f09002", T::Int4, F::U32, AT(F090Record, f09002)),
    num("f09003", T::Int4, F::U32, AT(F090Record, f09003)),
    tempry(AT(F090Record, tempry)),
    exflag(),
};

constexpr std::array f100_columns{
    num("f10001", T::Int2, F::U16, AT(F100Record, f10001)),
    text("f10002", 20, AT(F100Record, f10002)),
    text("f10003", 10, AT(F100Record, f10003)),
    num("f10004", T::Int2, F::U16, AT(F100Record, f10004)),
    text("f10005", 20, AT(F100Record, f10005)),
    text("f10006", 10, AT(F100Record, f10006)),
    num("f10007", T::Int4, F::U32, AT(F100Record, f10007)),
    text("f10008", 20, AT(F100Record, f10008)),
    tempry(AT(F100Record, tempry)),
    exflag(),
};

// f11006 keeps full doubles. A fetched {1.5,2} sets the first two elements, at 0 and 8 bytes from
// the offset, and leaves the other two as they were.
constexpr std::array f110_columns{
    num("f11001", T::Int2, F::U16, AT(F110Record, f11001)),
    num("f11002", T::Int4, F::U32, AT(F110Record, f11002)),
    num("f11003", T::Int4, F::U32, AT(F110Record, f11003)),
    text("f11004", 12, AT(F110Record, f11004)),
    text("f11005", 24, AT(F110Record, f11005)),
    num_array("f11006", T::Float8, F::F64, 4, AT(F110Record, f11006)),
    num("f11007", T::Int2, F::U16, AT(F110Record, f11007)),
    tempry(AT(F110Record, tempry)),
    exflag(),
};

constexpr std::array f120_columns{
    key_num("f12001", T::Int2, F::U32, AT(F120Record, f12001)),
    text("f12002", 10, AT(F120Record, f12002)),
    tempry(AT(F120Record, tempry)),
    exflag(),
};

// f13002 exists only in the table. An INSERT still needs a value for it and gets an empty text,
// while an UPDATE leaves it out and so keeps what is stored.
constexpr std::array f130_columns{
    key_num("f13001", T::Int2, F::U8, AT(F130Record, f13001)),
    text_outside("f13002", 18),
    tempry(AT(F130Record, tempry)),
    exflag(),
};

constexpr std::array f140_columns{
    key_num("f14001", T::Int2, F::U8, AT(F140Record, f14001)),
    text_outside("f14002", 28),
    tempry(AT(F140Record, tempry)),
    exflag(),
};

#undef AT

constexpr std::array f020_indexes{
    Index{"F020_key1", true, "f02001"},
    Index{"F020_key2", false, "f02003"},
    Index{"F020_key3", true, "f02010"},
    Index{"F020_key4", false, "f02020,f02007"},
};
constexpr std::array f030_indexes{
    Index{"F030_key1", true, "f03001"},
    Index{"F030_key2", false, "f03003"},
    Index{"F030_key3", false, "f03004"},
};
constexpr std::array f040_indexes{
    Index{"F040_key1", true, "f04001"},
    Index{"F040_key2", false, "f04003"},
    Index{"F040_key3", false, "f04004"},
};
constexpr std::array f050_indexes{
    Index{"F050_key1", true, "f05000"},
    Index{"F050_key2", false, "f05002"},
    Index{"F050_key3", false, "f05006"},
};
// The same pair is listed in both orders, so a search by either column alone finds an index that
// leads with it.
constexpr std::array f060_indexes{
    Index{"F060_key1", true, "f06001,f06002"},
    Index{"F060_key2", true, "f06002,f06001"},
};
constexpr std::array f070_indexes{
    Index{"F070_key1", true, "f07000"},
    Index{"F070_key2", false, "f07001,f07002,f07003"},
};
constexpr std::array f080_indexes{
    Index{"F080_key1", false, "f08001,f08002"},
};
constexpr std::array f090_indexes{
    Index{"F090_key1", true, "f09000,f09001"},
};
// The two keys swap the pairs f10001,f10003 and f10004,f10006, which lets a search start from
// either pair.
constexpr std::array f100_indexes{
    Index{"F100_key1", true, "f10001,f10003,f10004,f10006"},
    Index{"F100_key2", true, "f10004,f10006,f10001,f10003"},
};
constexpr std::array f110_indexes{
    Index{"F110_key1", true, "f11001,f11002"},
    Index{"F110_key2", false, "f11003,f11004"},
    Index{"F110_key3", false, "f11004"},
};

// Without a column list, an INSERT fills columns from the first one on, and the value meant for
// f05001 would land in the serial f05000. The names follow f050_columns, each text followed at
// once by its partner (f05002, then a05002), because values are matched to names by position
// alone.
constexpr const char* kF050Insert =
    "f05001,f05002,a05002,f05003,a05003,f05004,f05005,f05006,a05006,f05007,f05008,f05009,a05009,"
    "f05010,a05010,f05011,a05011,f05012,a05012,f05013,a05013,f05014,tempry,exflag";
constexpr const char* kF070Insert =
    "f07001,f07002,f07003,f07004,a07004,f07005,a07005,f07006,a07006,f07007,a07007,f07008,a07008,"
    "f07009,a07009,f07010,a07010,f07011,a07011,f07012,a07012,f07013,a07013,tempry,exflag";

// A row's place must be its file number less one, as table_schema indexes without looking at the
// number stored in the row. The insert list is null where a table has no serial column.
const TableSchema kTables[] = {
    {1, "f010", f010_columns, {}, nullptr, sizeof(F010Record)},
    {2, "f020", f020_columns, f020_indexes, nullptr, sizeof(F020Record)},
    {3, "f030", f030_columns, f030_indexes, nullptr, sizeof(F030Record)},
    {4, "f040", f040_columns, f040_indexes, nullptr, sizeof(F040Record)},
    {5, "f050", f050_columns, f050_indexes, kF050Insert, sizeof(F050Record)},
    {6, "f060", f060_columns, f060_indexes, nullptr, sizeof(F060Record)},
    {7, "f070", f070_columns, f070_indexes, kF070Insert, sizeof(F070Record)},
    {8, "f080", f080_columns, f080_indexes, nullptr, sizeof(F080Record)},
    {9, "f090", f090_columns, f090_indexes, nullptr, sizeof(F090Record)},
    {10, "f100", f100_columns, f100_indexes, nullptr, sizeof(F100Record)},
    {11, "f110", f110_columns, f110_indexes, nullptr, sizeof(F110Record)},
    {12, "f120", f120_columns, {}, nullptr, sizeof(F120Record)},
    {13, "f130", f130_columns, {}, nullptr, sizeof(F130Record)},
    {14, "f140", f140_columns, {}, nullptr, sizeof(F140Record)},
};

}  // namespace

uint32_t Column::stride() const {
  // There is no default case, so a compiler can point out a Field added later and not handled
  // here.
  switch (field) {
    case Field::U8:
      return 1;
    case Field::U16:
      return 2;
    case Field::U32:
    case Field::I32:
      return 4;
    case Field::F64:
      return 8;
    case Field::Text:
      // One byte more than the width: the elements of f05011, 50 wide, are 51 bytes apart, and the
      // fourth starts 153 bytes after the first.
      return length + 1u;
    case Field::None:
      // No room in the record means no step either. Callers have to leave such columns out before
      // they compute an address.
      return 0;
  }
  return 0;
}

const TableSchema* table_schema(unsigned file_no) {
  // Zero is refused as well, since file_no - 1 would wrap to a huge index; a negative number
  // converted to unsigned fails the upper test. row_to_record relies on the null to stop before
  // its helpers use the schema unchecked.
  if (file_no < 1 || file_no > 14) return nullptr;
  return &kTables[file_no - 1];
}

// Only the first letter changes: f05011 gives a05011 and f010id gives a010id. The name must have
// at least five characters, because the positions are read without looking for its end.
void partner_name(const char* name, char out[7]) {
  out[0] = 'a';
  // Anything after the sixth character is ignored, and a five-letter name copies its own end byte,
  // giving a shorter partner that partner_head_of detects by its length.
  for (int i = 1; i < 6; ++i) out[i] = name[i];
  out[6] = '\0';
}

}  // namespace tables
