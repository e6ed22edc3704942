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
enum Bias : int {
  kGetKeyBias = 50,
  kSingleWaitLock = 100,
  kSingleNoWaitLock = 200,
  kMultiWaitLock = 300,
  kMultiNoWaitLock = 400,
  kConcurrentTransaction = 1000,  // with kBeginTransaction
};

// Statuses.
enum Status : int16_t {
  kOk = 0,
  kInvalidOperation = 1,
  kIoError = 2,
  kFileNotOpen = 3,
  kKeyNotFound = 4,
  kDuplicateKey = 5,
  kInvalidKeyNumber = 6,
  kDifferentKeyNumber = 7,
  kInvalidPositioning = 8,
  kEndOfFile = 9,
  kModifiableKeyChanged = 10,
  kInvalidFileName = 11,
  kFileNotFound = 12,
  kDiskFull = 18,
  kUnrecoverable = 19,
  kKeyBufferTooShort = 21,
  kDataBufferTooShort = 22,
  kPageSizeError = 24,
  kCreateIoError = 25,
  kNumberOfKeysError = 26,
  kKeyPositionError = 27,
  kRecordLengthError = 28,
  kKeyLengthError = 29,
  kNotARecordFile = 30,
  kDirectoryError = 35,
  kTransactionError = 36,
  kBeginTransactionError = 37,
  kEndAbortError = 39,
  kTransactionMaxFiles = 40,
  kOperationNotAllowed = 41,
  kInvalidRecordAddress = 43,
  kNullKeyPath = 44,
  kInconsistentKeyFlags = 45,
  kAccessDenied = 46,
  kKeyTypeError = 49,
  kOwnerAlreadySet = 50,
  kInvalidOwner = 51,
  kFileAlreadyExists = 59,
  kRejectCountReached = 60,
  kIncorrectDescriptor = 62,
  kInvalidExtendedInsertBuffer = 63,
  kFilterLimitReached = 64,
  kIncorrectFieldOffset = 65,
  kDeadlockDetected = 78,
  kConflict = 80,
  kLockError = 81,
  kLostPosition = 82,
  kRecordInUse = 84,
  kFileInUse = 85,
  kFileTableFull = 86,
  kModeError = 88,
  kIncompatibleLockType = 93,
  kPermissionError = 94,
  kDataMessageTooSmall = 97,
  kInvalidLockParameter = 1001,
  kInvalidMemoryParameter = 1002,
  kInvalidPageSizeParameter = 1004,
  kInvalidFileParameter = 1007,
  kIncorrectParameter = 1008,
  kFilesInTransactionOutOfRange = 1012,
};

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
