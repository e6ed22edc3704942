// The product's fourteen tables described once: columns in CREATE order with
// their SQL types and their places in the record images, keys and indexes.
// The CREATE statements, the row rendering and the row conversion all walk
// these descriptions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace tables {

enum class SqlType : uint8_t { Int2, Int4, Int8, Float8, Serial, Char };

// How one element of a column is held in the record image.
enum class Field : uint8_t {
  None,  // not held in the image
  U8,
  U16,
  U32,
  I32,
  F64,
  Text,  // char[n + 1], NUL-terminated
};

enum class Role : uint8_t {
  Data,    // an ordinary column
  Serial,  // numbered by the server; left out of every rendering
  Dummy,   // f010's filler, rendered as one blank
  Tempry,  // the cursor filter byte, last byte of the image
  Exflag,  // the record-lock word, always last
};

struct Column {
  const char* name;  // six characters
  SqlType type;
  Role role;
  Field field;
  uint16_t length;  // n of char(n)
  uint16_t count;   // elements of an array column, 0 for a scalar
  uint8_t dim2;     // second dimension of a two-dimensional array, else 0
  bool paired;      // a text with its a-column partner
  bool primary;     // NOT NULL UNIQUE PRIMARY KEY
  uint32_t offset;  // place in the record image

  bool is_array() const { return count != 0; }
  // Elements of the array as stored in the image (rows times columns).
  uint16_t elements() const { return count * (dim2 ? dim2 : 1); }
  // Bytes one element takes in the image.
  uint32_t stride() const;
};

struct Index {
  const char* name;  // "F020_key1"
  bool unique;
  const char* columns;  // "f02020,f02007"
};

struct TableSchema {
  unsigned file_no;
  const char* name;  // "f020"
  std::span<const Column> columns;
  std::span<const Index> indexes;  // in key order
  const char* insert_columns;      // the named column list of the serial tables, else null
  uint32_t record_size;
};

// Tables 1 to 14; null for any other file number.
const TableSchema* table_schema(unsigned file_no);

// The partner's name of a paired text column: "a" in place of the leading "f".
void partner_name(const char* name, char out[7]);

}  // namespace tables
