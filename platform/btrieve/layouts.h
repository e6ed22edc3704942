// The record manager's published buffer layouts and numbers: operation
// codes, statuses, open modes, key flags, key types, the create/stat layout
// and the extended-operation layouts. Callers build their buffers with these.
#pragma once
#include <cstddef>
#include <cstdint>

namespace btrieve {

// Operation codes (a lock bias may be added to the reads).
enum Op : int {
  kOpen = 0,
  kClose = 1,
  kInsert = 2,
  kUpdate = 3,
  kDelete = 4,
  kGetEqual = 5,
  kGetNext = 6,
  kGetPrevious = 7,
  kGetGreater = 8,
  kGetGreaterOrEqual = 9,
  kGetLessThan = 10,
  kGetLessThanOrEqual = 11,
  kGetFirst = 12,
  kGetLast = 13,
  kCreate = 14,
  kStat = 15,
  kExtend = 16,
  kSetDirectory = 17,
  kGetDirectory = 18,
  kBeginTransaction = 19,
  kEndTransaction = 20,
  kAbortTransaction = 21,
  kGetPosition = 22,
  kGetDirect = 23,
  kStepNext = 24,
  kStop = 25,
  kVersion = 26,
  kUnlock = 27,
  kReset = 28,
  kSetOwner = 29,
  kClearOwner = 30,
  kCreateSupplementalIndex = 31,
  kDropSupplementalIndex = 32,
  kStepFirst = 33,
  kStepLast = 34,
  kStepPrevious = 35,
  kGetNextExtended = 36,
  kGetPreviousExtended = 37,
  kStepNextExtended = 38,
  kStepPreviousExtended = 39,
  kInsertExtended = 40,
};

// Biases added to an operation code.
inline constexpr int kGetKeyBias = 50;
inline constexpr int kSingleWaitLock = 100;
inline constexpr int kSingleNoWaitLock = 200;
inline constexpr int kMultiWaitLock = 300;
inline constexpr int kMultiNoWaitLock = 400;
inline constexpr int kConcurrentTransaction = 1000;  // with kBeginTransaction

// Statuses.
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kInvalidOperation = 1;
inline constexpr int16_t kIoError = 2;
inline constexpr int16_t kFileNotOpen = 3;
inline constexpr int16_t kKeyNotFound = 4;
inline constexpr int16_t kDuplicateKey = 5;
inline constexpr int16_t kInvalidKeyNumber = 6;
inline constexpr int16_t kDifferentKeyNumber = 7;
inline constexpr int16_t kInvalidPositioning = 8;
inline constexpr int16_t kEndOfFile = 9;
inline constexpr int16_t kModifiableKeyChanged = 10;
inline constexpr int16_t kInvalidFileName = 11;
inline constexpr int16_t kFileNotFound = 12;
inline constexpr int16_t kDiskFull = 18;
inline constexpr int16_t kUnrecoverable = 19;
inline constexpr int16_t kKeyBufferTooShort = 21;
inline constexpr int16_t kDataBufferTooShort = 22;
inline constexpr int16_t kPositionBlockError = 23;
inline constexpr int16_t kPageSizeError = 24;
inline constexpr int16_t kCreateIoError = 25;
inline constexpr int16_t kNumberOfKeysError = 26;
inline constexpr int16_t kKeyPositionError = 27;
inline constexpr int16_t kRecordLengthError = 28;
inline constexpr int16_t kKeyLengthError = 29;
inline constexpr int16_t kNotARecordFile = 30;
inline constexpr int16_t kDirectoryError = 35;
inline constexpr int16_t kTransactionError = 36;
inline constexpr int16_t kBeginTransactionError = 37;
inline constexpr int16_t kEndAbortError = 39;
inline constexpr int16_t kTransactionMaxFiles = 40;
inline constexpr int16_t kOperationNotAllowed = 41;
inline constexpr int16_t kInvalidRecordAddress = 43;
inline constexpr int16_t kNullKeyPath = 44;
inline constexpr int16_t kInconsistentKeyFlags = 45;
inline constexpr int16_t kAccessDenied = 46;
inline constexpr int16_t kInvalidAltSequence = 48;
inline constexpr int16_t kKeyTypeError = 49;
inline constexpr int16_t kOwnerAlreadySet = 50;
inline constexpr int16_t kInvalidOwner = 51;
inline constexpr int16_t kFileAlreadyExists = 59;
inline constexpr int16_t kRejectCountReached = 60;
inline constexpr int16_t kIncorrectDescriptor = 62;
inline constexpr int16_t kInvalidExtendedInsertBuffer = 63;
inline constexpr int16_t kFilterLimitReached = 64;
inline constexpr int16_t kIncorrectFieldOffset = 65;
inline constexpr int16_t kDeadlockDetected = 78;
inline constexpr int16_t kConflict = 80;
inline constexpr int16_t kLockError = 81;
inline constexpr int16_t kLostPosition = 82;
inline constexpr int16_t kRecordInUse = 84;
inline constexpr int16_t kFileInUse = 85;
inline constexpr int16_t kFileTableFull = 86;
inline constexpr int16_t kModeError = 88;
inline constexpr int16_t kIncompatibleLockType = 93;
inline constexpr int16_t kPermissionError = 94;
inline constexpr int16_t kDataMessageTooSmall = 97;
inline constexpr int16_t kInvalidLockParameter = 1001;
inline constexpr int16_t kInvalidMemoryParameter = 1002;
inline constexpr int16_t kInvalidPageSizeParameter = 1004;
inline constexpr int16_t kInvalidFileParameter = 1007;
inline constexpr int16_t kIncorrectParameter = 1008;
inline constexpr int16_t kFilesInTransactionOutOfRange = 1012;

// Open modes (the key number of an open).
enum OpenMode : int8_t {
  kOpenNormal = 0,
  kOpenAccelerated = -1,
  kOpenReadOnly = -2,
  kOpenVerify = -3,
  kOpenExclusive = -4,
};

// Key flags of a key segment.
enum KeyFlag : uint16_t {
  kKeyDuplicates = 0x0001,
  kKeyModifiable = 0x0002,
  kKeyBinary = 0x0004,
  kKeyNullAll = 0x0008,
  kKeySegmented = 0x0010,  // another segment of the same key follows
  kKeyAltSequence = 0x0020,
  kKeyDescending = 0x0040,
  kKeySupplemental = 0x0080,
  kKeyExtendedType = 0x0100,
  kKeyNullAny = 0x0200,
  kKeyCaseInsensitive = 0x0400,
};

// Extended key and field types.
enum KeyType : uint8_t {
  kTypeString = 0,
  kTypeInteger = 1,
  kTypeFloat = 2,
  kTypeDate = 3,
  kTypeTime = 4,
  kTypeDecimal = 5,
  kTypeMoney = 6,
  kTypeLogical = 7,
  kTypeNumeric = 8,
  kTypeBFloat = 9,
  kTypeLString = 10,
  kTypeZString = 11,
  kTypeUnsignedBinary = 14,
  kTypeAutoIncrement = 15,
};

// File flags.
enum FileFlag : uint16_t {
  kFileVariableLength = 0x0001,
  kFileBlankTruncation = 0x0002,
  kFilePreallocation = 0x0004,
  kFileCompression = 0x0008,
  kFileKeyOnly = 0x0010,
};

// Owner access modes (the key number of set owner).
enum OwnerMode : int8_t {
  kOwnerAllAccess = 0,       // owner name needed for any access
  kOwnerReadOnlyFree = 1,    // reading allowed without it
  kOwnerAllEncrypted = 2,    // as 0, data encrypted
  kOwnerReadOnlyEncrypted = 3,
};

#pragma pack(push, 1)

// Head of the create and stat buffers. In the create buffer the record
// count is not used (zero).
struct FileSpecHead {
  uint16_t record_length;
  uint16_t page_size;
  uint16_t key_count;
  uint32_t record_count;
  uint16_t file_flags;
  uint8_t duplicate_pointers;
  uint8_t unused;
  uint16_t preallocation;  // stat: unused pages
};
static_assert(sizeof(FileSpecHead) == 16);
static_assert(offsetof(FileSpecHead, record_count) == 6);
static_assert(offsetof(FileSpecHead, file_flags) == 10);
static_assert(offsetof(FileSpecHead, preallocation) == 14);

// One key segment behind the head. Positions count from 1. In the stat
// buffer `unique_count` holds the number of distinct values of the key.
struct KeySegmentSpec {
  uint16_t position;
  uint16_t length;
  uint16_t flags;
  uint32_t unique_count;
  uint8_t type;
  uint8_t null_value;
  uint16_t reserved;
  uint8_t manual_key_number;
  uint8_t alt_sequence;
};
static_assert(sizeof(KeySegmentSpec) == 16);
static_assert(offsetof(KeySegmentSpec, flags) == 4);
static_assert(offsetof(KeySegmentSpec, unique_count) == 6);
static_assert(offsetof(KeySegmentSpec, type) == 10);
static_assert(offsetof(KeySegmentSpec, null_value) == 11);
static_assert(offsetof(KeySegmentSpec, manual_key_number) == 14);

// Extended get: the descriptor's head ...
struct ExtendedHead {
  uint16_t descriptor_length;
  char signature[2];  // "EG": start behind the current record; "UC": with it
  uint16_t max_reject;
  uint16_t term_count;
};
static_assert(sizeof(ExtendedHead) == 8);

// ... then per filter term this head, followed by the value (field-length
// bytes) or, with kCompareField, the u16 offset of the field to compare to ...
struct FilterTermHead {
  uint8_t type;
  uint16_t field_length;
  uint16_t field_offset;  // from 0
  uint8_t comparison;
  uint8_t connector;  // 0 last term, 1 AND, 2 OR
};
static_assert(sizeof(FilterTermHead) == 7);

// ... then the extractor: how many records and which fields.
struct ExtractorHead {
  uint16_t record_count;
  uint16_t field_count;
};
struct ExtractorField {
  uint16_t field_length;
  uint16_t field_offset;
};
static_assert(sizeof(ExtractorHead) == 4 && sizeof(ExtractorField) == 4);

// The reply: u16 record count, then per record this head and the
// extracted bytes.
struct ExtendedReplyEntry {
  uint16_t length;
  uint32_t position;
};
static_assert(sizeof(ExtendedReplyEntry) == 6);

#pragma pack(pop)

// Filter comparison codes and modifiers.
enum Comparison : uint8_t {
  kCompareEqual = 1,
  kCompareGreater = 2,
  kCompareLess = 3,
  kCompareNotEqual = 4,
  kCompareGreaterOrEqual = 5,
  kCompareLessOrEqual = 6,
  kCompareNoCase = 32,
  kCompareField = 64,
  kCompareAltSequence = 128,
};
enum Connector : uint8_t { kTermLast = 0, kTermAnd = 1, kTermOr = 2 };

inline constexpr size_t kPositionBlockSize = 128;
inline constexpr size_t kMaxKeyLength = 255;
inline constexpr size_t kOwnerNameMax = 8;

}  // namespace btrieve
