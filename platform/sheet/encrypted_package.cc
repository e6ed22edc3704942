// Agile decryption on OpenSSL: the password hash spun spinCount times, the
// key encryptor's verifier checked, the package key unwrapped, the package
// decrypted in 4096-byte segments and its HMAC checked.
#include "platform/sheet/encrypted_package.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codepage/utf8.h"
#include "platform/sheet/compound_file.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/xml_node.h"

namespace platform::sheet {
namespace {

using Bytes = std::string;

// The first three constants are hashed after the spun password hash and give a separate key each
// for the verifier, its hash and the package key. The last two are hashed after the salt of
// keyData and give the IVs for the HMAC key and the HMAC value.
constexpr unsigned char kVerifierInputKey[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr unsigned char kVerifierValueKey[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr unsigned char kKeyValueKey[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
constexpr unsigned char kHmacKeyKey[8] = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
constexpr unsigned char kHmacValueKey[8] = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

[[noreturn]] void damaged() { throw SheetError("暗号化されたブックが壊れています。"); }
[[noreturn]] void unsupported() { throw SheetError("この暗号化形式のブックは開けません。"); }
[[noreturn]] void wrong_password() {
  // Carries its own kind, so a caller can tell a wrong password from damage or an unsupported
  // form.
  throw SheetError("パスワードが正しくありません。", SheetError::Kind::WrongPassword);
}

Bytes view(const unsigned char (&b)[8]) { return Bytes(reinterpret_cast<const char*>(b), 8); }

Bytes base64(const std::string& text) {
  // Every 4 characters decode to 3 bytes; the 3 added bytes leave room when the length is no
  // multiple of 4.
  Bytes out(text.size() / 4 * 3 + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) damaged();
  // EVP_DecodeBlock counts the padding as decoded zero bytes, so one byte is taken off for each
  // "=": "QQ==" gives n = 3 and pad = 2, leaving one byte.
  size_t pad = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// Takes the bytes as they lie in memory, so the order is little-endian on a little-endian host: 1
// gives 01 00 00 00.
Bytes le32(uint32_t v) { return Bytes(reinterpret_cast<const char*>(&v), 4); }

// The parameters of keyData or of the password key encryptor.
struct Params {
  const EVP_MD* md = nullptr;
  const EVP_CIPHER* cipher = nullptr;
  size_t key_bytes = 0, block = 16, hash_size = 0;
  Bytes salt;
};

// Reads either element, since both carry the same attribute names. An unknown hash, cipher,
// chaining or key length counts as an unsupported form, while a wrong block size or an empty salt
// counts as damage.
Params params_of(xmlNode* node) {
  Params p;
  std::string hash = attr(node, "hashAlgorithm");
  p.md = hash == "SHA1" ? EVP_sha1() : hash == "SHA256" ? EVP_sha256() : hash == "SHA384" ? EVP_sha384()
       : hash == "SHA512" ? EVP_sha512() : nullptr;
  int bits = std::atoi(attr(node, "keyBits").c_str());
  if (attr(node, "cipherAlgorithm") != "AES" || attr(node, "cipherChaining") != "ChainingModeCBC" || !p.md)
    unsupported();
  p.cipher = bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : bits == 256 ? EVP_aes_256_cbc()
                                                                                             : nullptr;
  if (!p.cipher) unsupported();
  p.key_bytes = static_cast<size_t>(bits / 8);
  p.block = static_cast<size_t>(std::atoi(attr(node, "blockSize").c_str()));
  p.hash_size = static_cast<size_t>(EVP_MD_get_size(p.md));
  p.salt = base64(attr(node, "saltValue"));
  if (p.block != 16 || p.salt.empty()) damaged();
  return p;
}

// Hashing `a` and then `b` equals hashing the two joined, so the order of the arguments matters to
// every caller. The result has the digest's own length, 20 bytes for SHA1 and 64 for SHA512.
Bytes hash(const EVP_MD* md, const Bytes& a, const Bytes& b = {}) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, md, nullptr);
  EVP_DigestUpdate(ctx, a.data(), a.size());
  EVP_DigestUpdate(ctx, b.data(), b.size());
  EVP_DigestFinal_ex(ctx, out, &len);
  EVP_MD_CTX_free(ctx);
  return Bytes(reinterpret_cast<char*>(out), len);
}

// Cut to `n` bytes, or filled up with 0x36.
Bytes fit(Bytes b, size_t n) {
  b.resize(n, '\x36');
  return b;
}

Bytes decrypt(const Params& p, const Bytes& key, const Bytes& iv, std::string_view data) {
  // With padding off, CBC can only decrypt whole blocks, so any other length means a cut or
  // altered value.
  if (data.size() % p.block) damaged();
  // OpenSSL may write up to one block more than it was given, hence the extra room; the real
  // length is set at the end.
  Bytes out(data.size() + p.block, '\0');
  int n1 = 0, n2 = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = EVP_DecryptInit_ex(ctx, p.cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())) == 1;
  // The fields are filled up to whole blocks without PKCS padding. With padding on, a wrong key
  // would mostly fail here as damage; with it off, a wrong key yields garbage of the same length,
  // and the verifier comparison can report the wrong password.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  ok = ok && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                               reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
  // Freed before the result is judged, because damaged() throws.
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) damaged();
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

Bytes utf16le(const std::string& utf8) {
  Bytes out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length and the mask for its own bits; each following byte
    // adds six. E3 81 82 becomes 3, then 0xC1, then 0x3042, written as 42 30. A sequence cut off
    // by the end of the text stops there.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    auto put = [&](uint16_t u) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    };
    // Code points above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      put(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<uint16_t>(cp));
    }
  }
  return out;
}

}  // namespace

// Looks at the container only. Old binary workbooks are compound files too, so true does not prove
// encryption; decrypt_package finds that out from the two streams.
bool is_encrypted_package(std::string_view file) { return is_compound_file(file); }

std::string decrypt_package(std::string_view file, const std::string& password) {
  auto info = read_compound_stream(file, "EncryptionInfo");
  auto package = read_compound_stream(file, "EncryptedPackage");
  if (!info || !package) throw SheetError("ブック形式のファイルではありません。");
  if (info->size() < 8) damaged();
  uint16_t major, minor;
  std::memcpy(&major, info->data(), 2);
  std::memcpy(&minor, info->data() + 2, 2);
  // Version 4.4 marks the agile form. The XML starts after 8 bytes, the two version numbers and
  // four more that are not looked at.
  if (major != 4 || minor != 4) unsupported();
  XmlDocPtr doc = parse_xml(info->substr(8), "EncryptionInfo");
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* key_data = first_child(root, "keyData");
  xmlNode* encryptor = first_child(first_child(first_child(root, "keyEncryptors"), "keyEncryptor"), "encryptedKey");
  if (!key_data || !encryptor) damaged();
  // The two sets may differ in hash, key length and salt: `ke` serves whatever is derived from the
  // password, `kd` whatever is opened with the package key. Mixing them up breaks files where they
  // differ.
  Params kd = params_of(key_data), ke = params_of(encryptor);
  // Comes after the parameters are read, so an unsupported form is reported as such even when no
  // password was given.
  if (password.empty()) wrong_password();

  // The password hash, spun.
  long spin = std::atol(attr(encryptor, "spinCount").c_str());
  // The count comes from the file and sets how long the loop below runs, so it is bounded before
  // use.
  if (spin < 0 || spin > 10000000) damaged();
  // The salt goes first, then the password as UTF-16LE without a terminator. In the loop the round
  // number goes before the previous hash. Either order reversed would give another key.
  Bytes h = hash(ke.md, ke.salt, utf16le(codepage::to_utf8(password)));
  for (uint32_t i = 0; i < static_cast<uint32_t>(spin); ++i) h = hash(ke.md, le32(i), h);
  // The digest is fitted to the key length: a 64-byte SHA512 digest is cut to 32 bytes for
  // AES-256, while a 20-byte SHA1 digest gets 12 bytes of 0x36 added.
  auto key_for = [&](const unsigned char (&block)[8]) { return fit(hash(ke.md, h, view(block)), ke.key_bytes); };

  Bytes verifier = decrypt(ke, key_for(kVerifierInputKey), ke.salt, base64(attr(encryptor, "encryptedVerifierHashInput")));
  Bytes verifier_hash = decrypt(ke, key_for(kVerifierValueKey), ke.salt, base64(attr(encryptor, "encryptedVerifierHashValue")));
  // Drops the block fill, since the verifier is as long as the salt; the min keeps a short one
  // from being filled up with zeros.
  verifier.resize(std::min(verifier.size(), ke.salt.size()));
  Bytes expected = hash(ke.md, verifier);
  // The decrypted hash may be longer than the digest, as 20 bytes of SHA1 take up 32 in whole
  // blocks, so only the digest's length is compared.
  if (verifier_hash.size() < expected.size() || verifier_hash.compare(0, expected.size(), expected) != 0) wrong_password();
  Bytes secret = decrypt(ke, key_for(kKeyValueKey), ke.salt, base64(attr(encryptor, "encryptedKeyValue")));
  // The length comes from `kd`, since this key opens the package. A 24-byte AES-192 key is stored
  // in 32 bytes and loses its fill here.
  if (secret.size() < kd.key_bytes) damaged();
  secret.resize(kd.key_bytes);

  // The package's integrity: an HMAC over the whole encrypted stream.
  if (xmlNode* integrity = first_child(root, "dataIntegrity")) {
    // Both HMAC fields are opened with the package key, each under an IV of its own made from the
    // salt and a block key.
    Bytes hmac_key = decrypt(kd, secret, fit(hash(kd.md, kd.salt, view(kHmacKeyKey)), kd.block),
                             base64(attr(integrity, "encryptedHmacKey")));
    Bytes hmac_value = decrypt(kd, secret, fit(hash(kd.md, kd.salt, view(kHmacValueKey)), kd.block),
                               base64(attr(integrity, "encryptedHmacValue")));
    if (hmac_key.size() < kd.hash_size || hmac_value.size() < kd.hash_size) damaged();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned mac_len = 0;
    // Runs over the stream as stored, including the 8 size bytes in front, so it must come before
    // anything is cut off. Only hash_size bytes of the key are used; the rest is block fill.
    HMAC(kd.md, hmac_key.data(), static_cast<int>(kd.hash_size), reinterpret_cast<const unsigned char*>(package->data()),
         package->size(), mac, &mac_len);
    if (mac_len != kd.hash_size || std::memcmp(mac, hmac_value.data(), mac_len) != 0) damaged();
  }

  if (package->size() < 8) damaged();
  uint64_t size;
  std::memcpy(&size, package->data(), 8);
  std::string_view data = std::string_view(*package).substr(8);
  // The stored size is the plain length, which cannot exceed the encrypted data. The check also
  // keeps the last resize from growing the result.
  if (size > data.size()) damaged();
  std::string out;
  out.reserve(data.size());
  // Each segment is decrypted on its own, with an IV from the salt and its number counted from 0.
  // 5008 bytes of data make two segments, of 4096 and 912 bytes.
  for (uint32_t segment = 0; segment * size_t{4096} < data.size(); ++segment) {
    std::string_view part = data.substr(segment * size_t{4096}, 4096);
    Bytes iv = fit(hash(kd.md, kd.salt, le32(segment)), kd.block);
    out += decrypt(kd, secret, iv, part);
  }
  // Cuts off what filled the last block.
  out.resize(size);
  return out;
}

}  // namespace platform::sheet
