// The owner name of a data file as the file keeps it (a salted hash, never
// the name) and the record key derived from it, with which the records of
// a file whose owner mode asks for encryption are sealed at rest.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace btrieve {

using RecordKey = std::array<uint8_t, 32>;

// Whether a stored owner is kept as a hash (an older file keeps the name).
bool owner_is_hashed(const std::string& stored);

// What a file keeps for the owner `name`: a new salt and the name's
// verifier. `key` receives the record key.
std::string hash_owner(const std::string& name, RecordKey& key);

// Whether `name` is the owner that `stored` keeps (hashed or, in an older
// file, plain). For a hashed owner `key` receives the record key.
bool owner_matches(const std::string& stored, const std::string& name, RecordKey& key);

// Records sealed with one key (AES-256-GCM: a random nonce, the cipher
// text, the tag: 28 bytes more than the record). The key is set up once.
inline constexpr size_t kSealOverhead = 28;
class RecordSealer {
 public:
  RecordSealer() = default;
  ~RecordSealer();
  RecordSealer(const RecordSealer&) = delete;
  RecordSealer& operator=(const RecordSealer&) = delete;

  bool set_key(const RecordKey& key);
  // Sealed for its position `place` in the file (associated data): a record
  // moved to another place does not open there.
  bool seal(const uint8_t* data, size_t size, std::string& out, int64_t place);
  // False when the record was not sealed with this key for this place, or
  // was changed. Records sealed before seals named their place still open.
  bool open(const uint8_t* data, size_t size, std::string& out, int64_t place);

 private:
  struct Contexts;
  Contexts* m = nullptr;
};

}  // namespace btrieve
