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

bool seal_record(const RecordKey& key, const uint8_t* data, size_t size, std::string& out) {
  out.resize(size + kSealOverhead);
  uint8_t* nonce = reinterpret_cast<uint8_t*>(out.data());
  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, tail = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx, nonce + kNonceSize, &n, data, static_cast<int>(size)) == 1 &&
            EVP_EncryptFinal_ex(ctx, nonce + kNonceSize + n, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), nonce + kNonceSize + size) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

bool open_record(const RecordKey& key, const uint8_t* data, size_t size, std::string& out) {
  if (size < kSealOverhead) return false;
  size_t plain = size - kSealOverhead;
  out.resize(plain);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, tail = 0;
  uint8_t tag[kTagSize];
  std::memcpy(tag, data + kNonceSize + plain, kTagSize);
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), data) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &n, data + kNonceSize,
                              static_cast<int>(plain)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(out.data()) + n, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace btrieve
