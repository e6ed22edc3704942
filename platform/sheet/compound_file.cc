// Compound file reader: header, FAT from the DIFAT, directory, mini
// stream. Every chain walk is bounded by the file's sector count, so a
// damaged or hostile file cannot loop or read outside itself.
#include "platform/sheet/compound_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sheet/sheet_error.h"

namespace platform::sheet {
namespace {

// A Reader is built for each read: its constructor collects the FAT, then uses it to gather the
// directory, the mini stream and the mini FAT into memory. stream() looks a name up in the
// directory and follows its chain through one of the two tables. chain() does all these walks,
// with a function that turns a sector number into a byte position. What does not fit ends in
// damaged(), which throws.
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxRegular = 0xFFFFFFFA;

[[noreturn]] void damaged() { throw SheetError("暗号化されたブックが壊れています。"); }

uint32_t u32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) damaged();
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;  // the format is little-endian, as this machine
}

// Holds a view of the file, not a copy, so the bytes must outlive it. The members build on each
// other: m_fat must be complete before the first chain(), and the directory read before the mini
// stream.
class Reader {
 public:
  explicit Reader(std::string_view file) : m_file(file) {
    if (file.size() < 512 || std::memcmp(file.data(), kSignature, 8) != 0) damaged();
    unsigned shift = static_cast<unsigned char>(file[0x1E]) | static_cast<unsigned char>(file[0x1F]) << 8;
    if (shift != 9 && shift != 12) damaged();
    m_sector = size_t{1} << shift;
    // Rounded up, since the last sector may be cut short.
    m_sectors = (file.size() + m_sector - 1) / m_sector;
    m_cutoff = u32(file, 0x38);
    // The FAT sectors: 109 in the header, the rest along the DIFAT chain.
    std::vector<uint32_t> fat_sectors;
    uint32_t fat_count = u32(file, 0x2C);
    for (size_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) fat_sectors.push_back(u32(file, 0x4C + 4 * i));
    uint32_t difat = u32(file, 0x44);
    for (size_t guard = 0; difat <= kMaxRegular && fat_sectors.size() < fat_count; ++guard) {
      // A DIFAT chain that leads back into itself would otherwise go on until fat_count is
      // reached, a number the file itself supplies.
      if (guard > m_sectors) damaged();
      size_t base = offset(difat);
      for (size_t i = 0; i + 1 < m_sector / 4 && fat_sectors.size() < fat_count; ++i)
        fat_sectors.push_back(u32(file, base + 4 * i));
      // The last four bytes of a DIFAT sector name the next one, so a 512-byte sector lists 127
      // FAT sectors, not 128.
      difat = u32(file, base + m_sector - 4);
    }
    for (uint32_t s : fat_sectors) {
      size_t base = offset(s);
      for (size_t i = 0; i < m_sector / 4; ++i) m_fat.push_back(u32(file, base + 4 * i));
    }
    // SIZE_MAX stands for no known length: the chain is read to its end mark and nothing is cut
    // off.
    m_directory = chain(u32(file, 0x30), m_fat, m_sector, [&](uint32_t s) { return offset(s); }, SIZE_MAX);
    if (m_directory.size() < 128) damaged();
    // The root entry holds the mini stream; the mini FAT is a chain of its own.
    m_mini_stream = chain(u32(m_directory, 116), m_fat, m_sector, [&](uint32_t s) { return offset(s); },
                          static_cast<size_t>(u32(m_directory, 120)));
    std::string mini_fat = chain(u32(file, 0x3C), m_fat, m_sector, [&](uint32_t s) { return offset(s); }, SIZE_MAX);
    for (size_t i = 0; i + 4 <= mini_fat.size(); i += 4) m_mini_fat.push_back(u32(mini_fat, i));
  }

  std::optional<std::string> stream(std::string_view name) {
    for (size_t e = 0; e + 128 <= m_directory.size(); e += 128) {
      std::string_view entry(m_directory.data() + e, 128);
      if (entry[66] != 2) continue;  // streams only
      size_t name_bytes = static_cast<unsigned char>(entry[64]) | static_cast<unsigned char>(entry[65]) << 8;
      if (name_bytes < 2 || name_bytes > 64) continue;
      std::string ascii;
      // Names are stored in two-byte units and their length counts the closing zero, which the
      // loop leaves out. A unit outside one byte becomes \x01, so it cannot match an ASCII name.
      for (size_t i = 0; i + 2 < name_bytes; i += 2)
        ascii += entry[i + 1] == 0 ? entry[i] : '\x01';
      if (ascii != name) continue;
      uint32_t start = u32(entry, 116);
      size_t size = u32(entry, 120);
      // Short streams lie in 64-byte pieces inside the mini stream. With a cutoff of 4096, a
      // stream of 4095 bytes is read there and one of 4096 from the file's own sectors.
      if (size < m_cutoff)
        return chain(start, m_mini_fat, 64, [&](uint32_t s) {
          if ((size_t{s} + 1) * 64 > m_mini_stream.size()) damaged();
          return static_cast<size_t>(s) * 64;
        }, size, &m_mini_stream);
      return chain(start, m_fat, m_sector, [&](uint32_t s) { return offset(s); }, size);
    }
    return std::nullopt;
  }

 private:
  size_t offset(uint32_t sector) const {
    // The header fills the place of one sector, so sector 0 starts at 512 when sectors have 512
    // bytes. The number is widened first, as the product may not fit 32 bits.
    size_t at = (size_t{sector} + 1) * m_sector;
    if (sector > kMaxRegular || at >= m_file.size()) damaged();
    return at;
  }

  template <class Offset>
  std::string chain(uint32_t start, const std::vector<uint32_t>& fat, size_t unit, Offset where, size_t size,
                    const std::string* source = nullptr) {
    std::string_view from = source ? std::string_view(*source) : m_file;
    std::string out;
    size_t guard = 0;
    for (uint32_t s = start; s != kEndOfChain && out.size() < size; s = fat[s]) {
      // A chain without a loop visits each table entry at most once, so more steps than entries
      // mean it goes round. The first test also stops the special marks from being used as an
      // index.
      if (s >= fat.size() || ++guard > fat.size()) damaged();
      size_t at = where(s);
      // The last sector of the file may be short, and the inner min keeps the subtraction from
      // wrapping.
      size_t n = std::min(unit, from.size() - std::min(from.size(), at));
      out.append(from.substr(at, n));
    }
    if (size != SIZE_MAX) {
      if (out.size() < size) damaged();
      // Drops the padding of the last sector: 100 bytes are read as one unit of 512 and cut back.
      out.resize(size);
    }
    return out;
  }

  std::string_view m_file;
  size_t m_sector = 512, m_sectors = 0, m_cutoff = 4096;
  std::vector<uint32_t> m_fat, m_mini_fat;
  std::string m_directory, m_mini_stream;
};

}  // namespace

bool is_compound_file(std::string_view bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<std::string> read_compound_stream(std::string_view file, std::string_view name) {
  return Reader(file).stream(name);
}

}  // namespace platform::sheet
