// The owner name's stretching and the keys drawn from it, against values
// computed independently (Python: hashlib.pbkdf2_hmac('sha256', name,
// salt, 100000, 32), then hmac.new(S, b'owner' / b'records', sha256)).
#include <string>

#include <gtest/gtest.h>

#include "platform/btrieve/owner_secret.h"

namespace {

using namespace btrieve;

std::string from_hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

const std::string kSalt = from_hex("000102030405060708090a0b0c0d0e0f");
const std::string kVerifier = from_hex("d3742d15a272dc78ae8cc124339f2c06a4de874457ee573cfe44e451f14c1add");
const std::string kRecordKey = from_hex("f428ab9dfde41bcffd349877922741c84479b510ce2ac4d6ab2aba464e615ccd");

TEST(OwnerKey, KnownAnswerForAStoredOwner) {
  std::string stored = "YBOH" + kSalt + kVerifier;
  ASSERT_TRUE(owner_is_hashed(stored));
  RecordKey key{};
  ASSERT_TRUE(owner_matches(stored, "OWNER01", key));
  EXPECT_EQ(std::string(key.begin(), key.end()), kRecordKey);
  EXPECT_FALSE(owner_matches(stored, "OWNER02", key));
  EXPECT_FALSE(owner_matches(stored, "owner01", key));
}

}  // namespace
