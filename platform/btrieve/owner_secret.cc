// Owner hashes and record sealing, on OpenSSL.
#include "platform/btrieve/owner_secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace btrieve {
namespace {

constexpr char kMagic[4] = {'Y', 'B', 'O', 'H'};
constexpr size_t kSaltSize = 16;
constexpr size_t kVerifierSize = 32;
constexpr size_t kStoredSize = sizeof kMagic + kSaltSize + kVerifierSize;
// Owner names are short: every guess has to cost.
constexpr int kIterations = 100000;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Secret = std::array<uint8_t, 32>;

Secret hmac(const Secret& secret, const char* label) {
  Secret out{};
  unsigned int n = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const uint8_t*>(label),
       std::strlen(label), out.data(), &n);
  return out;
}

// The stretched name for a salt. A process opens its files many times:
// each (salt, name) is stretched once.
Secret stretch(const std::string& salt, const std::string& name) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, Secret> done;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(salt, name);
  if (auto it = done.find(key); it != done.end()) return it->second;
  Secret s{};
  PKCS5_PBKDF2_HMAC(name.data(), static_cast<int>(name.size()), reinterpret_cast<const uint8_t*>(salt.data()),
                    static_cast<int>(salt.size()), kIterations, EVP_sha256(), static_cast<int>(s.size()), s.data());
  done[key] = s;
  return s;
}

void derive(const std::string& salt, const std::string& name, Secret& verifier, RecordKey& key) {
  Secret s = stretch(salt, name);
  verifier = hmac(s, "owner");
  key = hmac(s, "records");
}

}  // namespace

bool owner_is_hashed(const std::string& stored) {
  return stored.size() == kStoredSize && std::memcmp(stored.data(), kMagic, sizeof kMagic) == 0;
}

std::string hash_owner(const std::string& name, RecordKey& key) {
  std::string salt(kSaltSize, '\0');
  RAND_bytes(reinterpret_cast<uint8_t*>(salt.data()), static_cast<int>(kSaltSize));
  Secret verifier;
  derive(salt, name, verifier, key);
  std::string out(kMagic, sizeof kMagic);
  out += salt;
  out.append(reinterpret_cast<const char*>(verifier.data()), verifier.size());
  return out;
}

bool owner_matches(const std::string& stored, const std::string& name, RecordKey& key) {
  if (!owner_is_hashed(stored)) return stored == name;
  Secret verifier;
  RecordKey k;
  derive(stored.substr(sizeof kMagic, kSaltSize), name, verifier, k);
  if (CRYPTO_memcmp(verifier.data(), stored.data() + sizeof kMagic + kSaltSize, kVerifierSize) != 0) return false;
  key = k;
  return true;
}

// Nonces: a random base drawn with the key, and a count of the records
// sealed since folded into it, so that no two records of a sealer share
// one (and sealers, with 96 random bits each, practically never meet).
// Drawing random bytes for each record costs far more than sealing it.
struct RecordSealer::Contexts {
  EVP_CIPHER_CTX* seal = nullptr;
  EVP_CIPHER_CTX* open = nullptr;
  uint8_t base[kNonceSize] = {};
  uint64_t sealed = 0;
};

RecordSealer::~RecordSealer() {
  if (!m) return;
  EVP_CIPHER_CTX_free(m->seal);
  EVP_CIPHER_CTX_free(m->open);
  delete m;
}

bool RecordSealer::set_key(const RecordKey& key) {
  if (!m) m = new Contexts{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_new()};
  m->sealed = 0;
  return m->seal && m->open && RAND_bytes(m->base, static_cast<int>(kNonceSize)) == 1 &&
         EVP_EncryptInit_ex(m->seal, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) == 1 &&
         EVP_DecryptInit_ex(m->open, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) == 1;
}

namespace {

// The associated data of a record at `place`: the position, little-endian.
std::array<uint8_t, 8> place_data(int64_t place) {
  std::array<uint8_t, 8> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(place) >> (8 * i));
  return out;
}

}  // namespace

bool RecordSealer::seal(const uint8_t* data, size_t size, std::string& out, int64_t place) {
  if (!m) return false;
  out.resize(size + kSealOverhead);
  uint8_t* nonce = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(nonce, m->base, kNonceSize);
  uint64_t count = m->sealed++;
  for (size_t i = 0; i < sizeof count; ++i) nonce[kNonceSize - 1 - i] ^= static_cast<uint8_t>(count >> (8 * i));
  const std::array<uint8_t, 8> aad = place_data(place);
  int n = 0, tail = 0, ignored = 0;
  return EVP_EncryptInit_ex(m->seal, nullptr, nullptr, nullptr, nonce) == 1 &&
         EVP_EncryptUpdate(m->seal, nullptr, &ignored, aad.data(), static_cast<int>(aad.size())) == 1 &&
         EVP_EncryptUpdate(m->seal, nonce + kNonceSize, &n, data, static_cast<int>(size)) == 1 &&
         EVP_EncryptFinal_ex(m->seal, nonce + kNonceSize + n, &tail) == 1 &&
         EVP_CIPHER_CTX_ctrl(m->seal, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), nonce + kNonceSize + size) == 1;
}

bool RecordSealer::open(const uint8_t* data, size_t size, std::string& out, int64_t place) {
  if (!m || size < kSealOverhead) return false;
  size_t plain = size - kSealOverhead;
  out.resize(plain);
  uint8_t tag[kTagSize];
  std::memcpy(tag, data + kNonceSize + plain, kTagSize);
  const std::array<uint8_t, 8> aad = place_data(place);
  // With the place first; a record sealed before seals named it has none.
  for (bool with_place : {true, false}) {
    int n = 0, tail = 0, ignored = 0;
    if (EVP_DecryptInit_ex(m->open, nullptr, nullptr, nullptr, data) == 1 &&
        (!with_place || EVP_DecryptUpdate(m->open, nullptr, &ignored, aad.data(), static_cast<int>(aad.size())) == 1) &&
        EVP_DecryptUpdate(m->open, reinterpret_cast<uint8_t*>(out.data()), &n, data + kNonceSize,
                          static_cast<int>(plain)) == 1 &&
        EVP_CIPHER_CTX_ctrl(m->open, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
        EVP_DecryptFinal_ex(m->open, reinterpret_cast<uint8_t*>(out.data()) + n, &tail) == 1)
      return true;
  }
  return false;
}

}  // namespace btrieve
