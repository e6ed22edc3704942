#include "platform/archive/lha_writer.h"

#include "platform/archive/crc16.h"
#include "platform/archive/lh5_encoder.h"

namespace platform::archive {
namespace {

// Windows NT: readers keep the case of its names (MS-DOS names are folded).
constexpr unsigned char kOsWindows = 'W';
constexpr unsigned char kAttrArchive = 0x20;
constexpr unsigned char kExtCommon = 0x00, kExtName = 0x01, kExtFolder = 0x02;

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string header(const NewEntry& e, const char* method, uint32_t packed, uint16_t crc, bool with_common) {
  std::string folder;
  for (const auto& f : e.folders) {
    folder += f;
    folder += '\xFF';
  }
  struct Ext {
    unsigned char type;
    std::string data;
  };
  std::vector<Ext> exts;
  if (with_common) exts.push_back({kExtCommon, std::string(2, '\0')});
  exts.push_back({kExtName, e.name});
  if (!folder.empty()) exts.push_back({kExtFolder, folder});

  std::string h;
  put16(h, 0);  // total size, set below
  h += std::string_view(method, 5);
  put32(h, packed);
  put32(h, static_cast<uint32_t>(e.data.size()));
  put32(h, static_cast<uint32_t>(e.mtime));
  h += static_cast<char>(kAttrArchive);
  h += static_cast<char>(2);
  put16(h, crc);
  h += static_cast<char>(kOsWindows);
  size_t common_crc_at = std::string::npos;
  put16(h, exts.empty() ? 0 : static_cast<uint32_t>(exts[0].data.size() + 3));
  for (size_t i = 0; i < exts.size(); ++i) {
    if (exts[i].type == kExtCommon) common_crc_at = h.size() + 1;
    h += static_cast<char>(exts[i].type);
    h += exts[i].data;
    // Each extended header ends with the size of the next one (0: none).
    put16(h, i + 1 < exts.size() ? static_cast<uint32_t>(exts[i + 1].data.size() + 3) : 0);
  }
  set16(h, 0, static_cast<uint32_t>(h.size()));
  if (common_crc_at != std::string::npos) set16(h, common_crc_at, crc16(0, h.data(), h.size()));
  return h;
}

}  // namespace

Written write_entry(std::string& out, const NewEntry& e) {
  uint16_t crc = crc16(0, e.data.data(), e.data.size());
  std::string packed;
  const char* method = "-lh0-";
  if (e.method == Method::Lh5 && !e.data.empty()) {
    packed = lh5_compress(e.data);
    if (packed.size() < e.data.size()) method = "-lh5-";
  }
  std::string_view body = method[3] == '5' ? std::string_view(packed) : e.data;
  std::string h = header(e, method, static_cast<uint32_t>(body.size()), crc, true);
  // A level-2 size whose low byte is 0 reads as the end of the archive in
  // old readers: leave out the optional header check then.
  if ((h.size() & 0xFF) == 0) h = header(e, method, static_cast<uint32_t>(body.size()), crc, false);
  out += h;
  out += body;
  return {method, static_cast<uint32_t>(body.size())};
}

}  // namespace platform::archive
