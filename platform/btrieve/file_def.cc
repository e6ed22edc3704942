// Create-buffer parsing and the stat reply.
#include "platform/btrieve/file_def.h"

#include <cstring>

#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

// Checks a create buffer and keeps it in two forms: decoded keys and fields, and the raw bytes in
// `spec`. parse_file_def walks the head and then one entry per key segment, stopping with a status
// at the first fault. write_stat later copies the raw bytes back out and patches the counts into
// them, so a stat reply carries the definition as it was created.
constexpr uint16_t kPerKeyFlags = kKeyDuplicates | kKeyModifiable | kKeyNullAll | kKeyNullAny;
constexpr size_t kMaxKeys = 119;
constexpr size_t kMaxSegments = 119;

}  // namespace

bool FileDef::variable_length() const { return file_flags & kFileVariableLength; }

size_t FileDef::segment_count() const {
  size_t n = 0;
  for (const KeyDef& k : keys) n += k.segments.size();
  return n;
}

size_t FileDef::stat_size() const { return sizeof(FileSpecHead) + segment_count() * sizeof(KeySegmentSpec); }

void FileDef::write_stat(uint8_t* out, uint32_t records, const std::vector<uint32_t>& unique_counts) const {
  std::memcpy(out, spec.data(), stat_size());
  FileSpecHead head;
  std::memcpy(&head, out, sizeof head);
  head.record_count = records;
  head.preallocation = 0;  // unused pages: the storage keeps none
  std::memcpy(out, &head, sizeof head);
  uint8_t* at = out + sizeof head;
  for (size_t k = 0; k < keys.size(); ++k) {
    for (size_t s = 0; s < keys[k].segments.size(); ++s) {
      KeySegmentSpec seg;
      std::memcpy(&seg, at, sizeof seg);
      // A count belongs to a whole key, so each segment of that key gets the same number; a key
      // without a count reports 0.
      seg.unique_count = k < unique_counts.size() ? unique_counts[k] : 0;
      std::memcpy(at, &seg, sizeof seg);
      at += sizeof seg;
    }
  }
}

int16_t parse_file_def(const uint8_t* buffer, size_t length, FileDef& out) {
  if (!buffer || length < sizeof(FileSpecHead)) return kDataBufferTooShort;
  FileSpecHead head;
  std::memcpy(&head, buffer, sizeof head);
  if (head.page_size < 512 || head.page_size > 16384 || head.page_size % 512 != 0) return kPageSizeError;
  if (head.key_count > kMaxKeys) return kNumberOfKeysError;
  if (head.record_length < 4) return kRecordLengthError;

  FileDef def;
  def.record_length = head.record_length;
  def.page_size = head.page_size;
  def.file_flags = head.file_flags;
  def.duplicate_pointers = head.duplicate_pointers;
  def.preallocation = head.preallocation;

  size_t at = sizeof head;
  size_t segments = 0;
  for (uint16_t k = 0; k < head.key_count; ++k) {
    KeyDef key;
    for (;;) {
      // Counts segments over all keys together, so 60 keys of two segments each are refused at the
      // 120th segment although the key count passed.
      if (++segments > kMaxSegments) return kNumberOfKeysError;
      if (at + sizeof(KeySegmentSpec) > length) return kDataBufferTooShort;
      KeySegmentSpec spec;
      std::memcpy(&spec, buffer + at, sizeof spec);
      at += sizeof spec;
      if (spec.length == 0) return kKeyLengthError;
      // Positions start at 1. With a record length of 100, position 97 and length 4 end at byte
      // 100 and fit; position 98 would end at 101.
      if (spec.position == 0 || spec.position + spec.length - 1 > head.record_length) return kKeyPositionError;
      if (spec.flags & kKeyAltSequence) return kInvalidAltSequence;  // none are kept
      Segment seg{static_cast<uint16_t>(spec.position - 1), spec.length, spec.flags, spec.type, spec.null_value};
      // Without the extended-type flag the entry's type byte is ignored for this check and the
      // segment counts as a string.
      uint8_t type = (spec.flags & kKeyExtendedType) ? spec.type : uint8_t{kTypeString};
      if (!type_is_supported(type, spec.length)) return kKeyTypeError;
      // The first segment sets the key's flags and the later ones must agree on these bits; other
      // flags, such as the segmented one, may differ.
      if (key.segments.empty()) {
        key.flags = spec.flags & kPerKeyFlags;
      } else if ((spec.flags & kPerKeyFlags) != key.flags) {
        return kInconsistentKeyFlags;
      }
      key.length = static_cast<uint16_t>(key.length + spec.length);
      if (key.length > kMaxKeyLength) return kKeyLengthError;
      key.segments.push_back(seg);
      // The segmented flag says that the next entry continues this key, so the first entry without
      // it ends the key.
      if (!(spec.flags & kKeySegmented)) break;
    }
    def.keys.push_back(std::move(key));
  }
  // Keeps just the bytes walked, head plus entries, which is the size write_stat copies; anything
  // behind them in the buffer is dropped.
  def.spec.assign(reinterpret_cast<const char*>(buffer), at);
  FileSpecHead clean = head;
  clean.record_count = 0;
  std::memcpy(def.spec.data(), &clean, sizeof clean);
  for (size_t p = sizeof head; p < at; p += sizeof(KeySegmentSpec)) {
    KeySegmentSpec seg;
    std::memcpy(&seg, def.spec.data() + p, sizeof seg);
    seg.unique_count = 0;
    std::memcpy(def.spec.data() + p, &seg, sizeof seg);
  }
  out = std::move(def);
  return kOk;
}

}  // namespace btrieve
