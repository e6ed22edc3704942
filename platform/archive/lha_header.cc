#include "platform/archive/lha_header.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/archive/crc16.h"
#include "platform/codepage/sjis.h"

namespace platform::archive {
namespace {

namespace cp = platform::codepage;

// Far more than any writer uses; a damaged size cannot make us read on.
constexpr size_t kMaxExtensions = 256;
constexpr uint64_t kMaxLevel3Header = 1 << 20;
constexpr size_t kCommonExtensionSize = 5;  // type, CRC, next size
constexpr uint16_t kUnixTypeMask = 0xF000, kUnixLink = 0xA000;
// The end mark and the padding behind it: transfers in blocks (128 bytes)
// and copies by sectors (512) pad less than one sector. A longer run of
// zeros where a header should be is what a crash leaves of the entries
// that were there, not padding.
constexpr uint64_t kLongestEnd = 512;

uint32_t get16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t get32(const unsigned char* p) { return get16(p) | get16(p + 2) << 16; }
uint64_t get64(const unsigned char* p) { return get32(p) | static_cast<uint64_t>(get32(p + 4)) << 32; }

std::time_t from_dos_time(uint32_t t) {
  struct tm tmv {};
  tmv.tm_year = static_cast<int>((t >> 25) & 0x7F) + 80;
  tmv.tm_mon = static_cast<int>((t >> 21) & 0x0F) - 1;
  tmv.tm_mday = static_cast<int>((t >> 16) & 0x1F);
  tmv.tm_hour = static_cast<int>((t >> 11) & 0x1F);
  tmv.tm_min = static_cast<int>((t >> 5) & 0x3F);
  tmv.tm_sec = static_cast<int>(t & 0x1F) * 2;
  tmv.tm_isdst = -1;
  return std::mktime(&tmv);
}

// What the extended headers add to the fixed part.
struct Fields {
  std::string folder, name;
  uint16_t unix_mode = 0;
  size_t header_crc_at = 0;  // where the common header's CRC lies (levels 1 to 3); 0: none
  std::vector<size_t> two_byte_at;  // where other extensions of two data bytes start
};

// False when the extension is too short for what its type holds.
bool apply_extension(size_t at, unsigned char type, const unsigned char* data, size_t size, EntryHeader& h,
                     Fields& f) {
  switch (type) {
    case 0x00:  // the header's CRC
      if (size < 2) return false;
      f.header_crc_at = at + 1;
      return true;
    case 0x01: f.name.assign(reinterpret_cast<const char*>(data), size); break;
    case 0x02: f.folder.assign(reinterpret_cast<const char*>(data), size); break;
    case 0x42:  // 64-bit sizes
      if (size < 16) return false;
      h.packed = get64(data);
      h.size = get64(data + 8);
      break;
    case 0x50:
      if (size < 2) return false;
      f.unix_mode = static_cast<uint16_t>(get16(data));
      break;
    case 0x54:
      if (size < 4) return false;
      h.mtime = static_cast<std::time_t>(get32(data));
      break;
    default: break;
  }
  if (size == 2) f.two_byte_at.push_back(at);
  return true;
}

// Extended headers inside a header already read (levels 2 and 3): each is
// its type, its data and the size of the next one (`width` bytes).
bool parse_extensions(const std::vector<unsigned char>& b, size_t at, size_t width, uint64_t next, EntryHeader& h,
                      Fields& f) {
  for (size_t count = 0; next != 0; ++count) {
    if (count >= kMaxExtensions || next < 1 + width || next > b.size() - at) return false;
    const unsigned char* p = b.data() + at;
    size_t data_size = static_cast<size_t>(next) - 1 - width;
    if (!apply_extension(at, p[0], p + 1, data_size, h, f)) return false;
    next = width == 2 ? get16(p + 1 + data_size) : get32(p + 1 + data_size);
    at += data_size + 1 + width;
  }
  return true;
}

// The CRC of the whole header with its own CRC field taken as zero.
bool header_crc_holds(std::vector<unsigned char> b, size_t at) {
  uint16_t stored = static_cast<uint16_t>(get16(b.data() + at));
  b[at] = b[at + 1] = 0;
  return crc16(0, b.data(), b.size()) == stored;
}

// Whether the header carries its CRC under a changed type byte: two data
// bytes that are exactly the header's CRC once their type reads 0x00 again.
// A changed type must not turn the check off (and its bytes into a name).
bool crc_type_lost(const std::vector<unsigned char>& b, const Fields& f) {
  for (size_t at : f.two_byte_at) {
    std::vector<unsigned char> c = b;
    c[at] = 0x00;
    if (header_crc_holds(std::move(c), at + 1)) return true;
  }
  return false;
}

bool read_exact(std::FILE* file, unsigned char* into, size_t n) { return n == 0 || std::fread(into, 1, n, file) == n; }

// Whether everything from `from` to the end of the file is padding: zero
// bytes, or 0x1A as transfers in blocks leave it.
bool only_padding_from(std::FILE* file, uint64_t from, uint64_t archive_size) {
  if (fseeko(file, static_cast<off_t>(from), SEEK_SET) != 0) return false;
  unsigned char buf[4096];
  for (uint64_t left = archive_size > from ? archive_size - from : 0; left > 0;) {
    size_t n = std::fread(buf, 1, static_cast<size_t>(std::min<uint64_t>(left, sizeof buf)), file);
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
      if (buf[i] != 0x00 && buf[i] != 0x1A) return false;
    left -= n;
  }
  return true;
}

HeaderRead damaged(std::string& error, const char* what) {
  error = what;
  return HeaderRead::damaged;
}

// Whether a header can start at b[i]: a method of the form "-l??-", a
// level of 0 to 2 and, for the old levels, a size and checksum that fit.
bool header_starts_at(const std::vector<unsigned char>& b, size_t i) {
  if (i + 24 > b.size() || b[i + 2] != '-' || b[i + 3] != 'l' || b[i + 6] != '-') return false;
  int level = b[i + 20];
  if (level == 2) return get16(b.data() + i) >= 26;
  if (level > 1) return false;
  size_t total = static_cast<size_t>(b[i]) + 2;
  if (total < 24 || i + total > b.size()) return false;
  unsigned sum = 0;
  for (size_t k = i + 2; k < i + total; ++k) sum += b[k];
  return (sum & 0xFF) == b[i + 1];
}

bool starts_as_program(const std::vector<unsigned char>& b) {
  return (b.size() >= 2 && b[0] == 'M' && b[1] == 'Z') ||
         (b.size() >= 4 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F');
}

}  // namespace

std::optional<uint64_t> find_first_header(std::FILE* file, uint64_t archive_size) {
  // Stubs of self-extracting archives are far smaller than this.
  constexpr size_t kSearched = 256 * 1024;
  std::vector<unsigned char> b(kSearched);
  b.resize(std::fread(b.data(), 1, b.size(), file));
  std::optional<uint64_t> found = 0;
  if (starts_as_program(b)) {
    // A stub's own code and data may hold what looks like a header (its
    // extractor names the methods): each place is read as a header is, and
    // only a whole one is the start.
    found.reset();
    EntryHeader h;
    std::string ignored;
    for (size_t i = 2; i < b.size() && !found; ++i)
      if (header_starts_at(b, i) && fseeko(file, static_cast<off_t>(i), SEEK_SET) == 0 &&
          read_header(file, archive_size, h, ignored) == HeaderRead::entry)
        found = i;
  }
  // Anything else must be a header or the end mark at 0 (an empty
  // archive, padded as any archive may be): a damaged header is never
  // taken for a stub, or the entries before the next header would be lost.
  fseeko(file, static_cast<off_t>(found.value_or(0)), SEEK_SET);
  return found;
}

std::string stored_path(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !name.empty()) joined += '/';
  joined += name;
  std::string out;
  for (size_t pos = 0; pos < joined.size();) {
    size_t n = cp::char_length(joined, pos);
    auto c = static_cast<unsigned char>(joined[pos]);
    if (n == 1 && (c == 0xFF || c == '\\' || c == '/')) {
      out += '/';
    } else {
      out.append(joined, pos, n);
    }
    pos += n;
  }
  return out;
}

HeaderRead read_header(std::FILE* file, uint64_t archive_size, EntryHeader& h, std::string& error) {
  h = EntryHeader{};
  off_t start = ftello(file);
  if (start < 0) return damaged(error, "cannot read the archive");
  h.offset = static_cast<uint64_t>(start);
  std::vector<unsigned char> b(22);
  size_t got = std::fread(b.data(), 1, 1, file);
  // The end: a zero byte, with nothing but padding behind it. Anything
  // else behind an end mark is an entry the archive has lost, never a
  // place to stop.
  if (got == 0) return HeaderRead::unmarked_end;
  if (b[0] == 0 || b[0] == 0x1A) {
    if (only_padding_from(file, h.offset, archive_size)) {
      if (archive_size - h.offset > kLongestEnd)
        return damaged(error, "zero bytes where entries should be: the archive's end is lost");
      return b[0] == 0 ? HeaderRead::end : HeaderRead::unmarked_end;
    }
    if (b[0] == 0) return damaged(error, "bytes after the end of the archive");
    if (fseeko(file, start + 1, SEEK_SET) != 0) return damaged(error, "cannot read the archive");
  }
  if (!read_exact(file, b.data() + 1, 21)) return damaged(error, "the archive ends inside an entry header");
  if (b[2] != '-' || b[6] != '-') return damaged(error, "not an LHA entry header");
  h.method.assign(reinterpret_cast<const char*>(b.data() + 2), 5);
  h.packed = get32(b.data() + 7);
  h.size = get32(b.data() + 11);
  uint32_t time = get32(b.data() + 15);
  h.level = b[20];
  Fields f;
  if (h.level == 0 || h.level == 1) {
    size_t total = static_cast<size_t>(b[0]) + 2;
    if (total < 24) return damaged(error, "entry header too short");
    b.resize(total);
    if (!read_exact(file, b.data() + 22, total - 22)) return damaged(error, "the archive ends inside an entry header");
    unsigned sum = 0;
    for (size_t i = 2; i < total; ++i) sum += b[i];
    if ((sum & 0xFF) != b[1]) return damaged(error, "entry header checksum error");
    size_t name_size = b[21];
    if (22 + name_size + 2 > total) return damaged(error, "entry header too short");
    f.name.assign(reinterpret_cast<const char*>(b.data() + 22), name_size);
    h.crc = static_cast<uint16_t>(get16(b.data() + 22 + name_size));
    h.mtime = from_dos_time(time);
    if (h.level == 1) {
      if (22 + name_size + 5 > total) return damaged(error, "entry header too short");
      // The extended headers follow the fixed part and count as packed data.
      // The common extension's CRC covers the fixed part and every
      // extension, as at level 2.
      uint64_t next = get16(b.data() + total - 2), extensions = 0;
      for (size_t count = 0; next != 0; ++count) {
        if (count >= kMaxExtensions || next < 3) return damaged(error, "damaged extended header");
        extensions += next;
        if (extensions > h.packed) return damaged(error, "damaged extended header");
        size_t at = b.size();
        b.resize(at + static_cast<size_t>(next));
        if (!read_exact(file, b.data() + at, b.size() - at)) return damaged(error, "the archive ends inside an entry header");
        size_t data_size = b.size() - at - 3;
        if (!apply_extension(at, b[at], b.data() + at + 1, data_size, h, f))
          return damaged(error, "damaged extended header");
        next = get16(b.data() + b.size() - 2);
      }
      h.packed -= extensions;
      if (f.header_crc_at && !header_crc_holds(b, f.header_crc_at)) return damaged(error, "entry header CRC error");
      if (!f.header_crc_at && crc_type_lost(b, f)) return damaged(error, "entry header CRC under a damaged type");
    }
  } else if (h.level == 2) {
    size_t total = get16(b.data());
    if (total < 26) return damaged(error, "entry header too short");
    b.resize(total);
    if (!read_exact(file, b.data() + 22, total - 22)) return damaged(error, "the archive ends inside an entry header");
    h.crc = static_cast<uint16_t>(get16(b.data() + 21));
    h.mtime = static_cast<std::time_t>(time);
    if (!parse_extensions(b, 26, 2, get16(b.data() + 24), h, f)) return damaged(error, "damaged extended header");
    if (f.header_crc_at && !header_crc_holds(b, f.header_crc_at)) return damaged(error, "entry header CRC error");
    if (!f.header_crc_at && crc_type_lost(b, f)) return damaged(error, "entry header CRC under a damaged type");
    // Writers leave the check out only where it would make the size's low
    // byte 0, which old readers take for the end of the archive.
    if (!f.header_crc_at && ((total + kCommonExtensionSize) & 0xFF) != 0)
      return damaged(error, "entry header without its CRC");
  } else if (h.level == 3) {
    b.resize(32);
    if (!read_exact(file, b.data() + 22, 10)) return damaged(error, "the archive ends inside an entry header");
    uint64_t total = get32(b.data() + 24);
    if (total < 32 || total > kMaxLevel3Header) return damaged(error, "entry header too short");
    b.resize(static_cast<size_t>(total));
    if (!read_exact(file, b.data() + 32, b.size() - 32)) return damaged(error, "the archive ends inside an entry header");
    h.crc = static_cast<uint16_t>(get16(b.data() + 21));
    h.mtime = static_cast<std::time_t>(time);
    if (!parse_extensions(b, 32, 4, get32(b.data() + 28), h, f)) return damaged(error, "damaged extended header");
    if (f.header_crc_at && !header_crc_holds(b, f.header_crc_at)) return damaged(error, "entry header CRC error");
    if (!f.header_crc_at && crc_type_lost(b, f)) return damaged(error, "entry header CRC under a damaged type");
  } else {
    return damaged(error, "unknown entry header level");
  }
  off_t data = ftello(file);
  if (data < 0) return damaged(error, "cannot read the archive");
  h.data_offset = static_cast<uint64_t>(data);
  if (h.packed > archive_size || h.data_offset > archive_size - h.packed)
    return damaged(error, "the archive ends inside an entry's data");

  bool dir_method = h.method == "-lhd-";
  size_t bar = cp::find_char(f.name, '|');
  h.is_link = (f.unix_mode & kUnixTypeMask) == kUnixLink || (dir_method && bar != std::string::npos);
  // A link's stored name is "name|target": only the name is its path.
  if (h.is_link && bar != std::string::npos) f.name.resize(bar);
  h.is_folder = dir_method && !h.is_link;
  h.path = stored_path(f.folder, f.name);
  return HeaderRead::entry;
}

}  // namespace platform::archive
