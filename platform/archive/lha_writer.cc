#include "platform/archive/lha_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

struct Names {
  const std::vector<std::string>& folders;
  const std::string& name;
  uint64_t size;
  std::time_t mtime;
};

std::string header(const Names& e, const char* method, uint32_t packed, uint16_t crc, bool with_common) {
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
  put32(h, static_cast<uint32_t>(e.size));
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

// The header for these names, with or without its check: a level-2 size
// whose low byte is 0 reads as the end of the archive in old readers, so
// the optional check is left out then. Its length depends on the names
// only, so the sizes and CRC can be set later in a header of equal length.
std::string entry_header(const Names& n, const char* method, uint32_t packed, uint16_t crc) {
  std::string h = header(n, method, packed, crc, true);
  if ((h.size() & 0xFF) == 0) h = header(n, method, packed, crc, false);
  return h;
}

bool put_at(int fd, off_t at, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileWrite write_file_entry(PartFile& out, const FileEntry& e, Written& written) {
  constexpr size_t kPiece = 1 << 20;
  if (e.size > 0xFFFFFFFFu) return FileWrite::too_large;
  Names names{e.folders, e.name, e.size, e.mtime};
  off_t head = ::lseek(out.fd(), 0, SEEK_CUR);
  if (head < 0) return FileWrite::write_failed;
  const off_t body = head + static_cast<off_t>(entry_header(names, "-lh0-", 0, 0).size());
  // The file is read from its start each time: exactly its size, or it
  // changed while it was being stored.
  uint64_t taken = 0;
  uint16_t crc = 0;
  bool read_failed = false;
  auto source = [&](char* buf, size_t size) -> long {
    size = static_cast<size_t>(std::min<uint64_t>(size, e.size - taken));
    if (size == 0) return 0;
    ssize_t n = ::pread(e.fd, buf, size, static_cast<off_t>(taken));
    while (n < 0 && errno == EINTR) n = ::pread(e.fd, buf, size, static_cast<off_t>(taken));
    if (n <= 0) {
      read_failed = true;
      return -1;
    }
    crc = crc16(crc, buf, static_cast<size_t>(n));
    taken += static_cast<uint64_t>(n);
    return n;
  };
  auto restart = [&]() {
    taken = 0;
    crc = 0;
    return ::ftruncate(out.fd(), body) == 0 && ::lseek(out.fd(), body, SEEK_SET) == body;
  };
  if (!out.write(entry_header(names, "-lh0-", 0, 0).data(), static_cast<size_t>(body - head)))
    return FileWrite::write_failed;
  uint64_t packed = 0;
  bool smaller = false;
  if (e.method == Method::Lh5 && e.size > 0) {
    bool too_big = false, write_ok = true;
    smaller = lh5_compress(source, [&](const char* d, size_t n) {
      packed += n;
      if (packed >= e.size) return !(too_big = true);
      return write_ok = out.write(d, n);
    });
    if (read_failed) return FileWrite::read_failed;
    if (!write_ok) return FileWrite::write_failed;
    smaller = smaller && !too_big;
  }
  const char* method = smaller ? "-lh5-" : "-lh0-";
  if (!smaller) {
    // Stored as it is, as LHA archivers do when compressing would not help.
    if (!restart()) return FileWrite::write_failed;
    std::string buf(static_cast<size_t>(std::min<uint64_t>(kPiece, std::max<uint64_t>(e.size, 1))), '\0');
    for (long n; (n = source(buf.data(), buf.size())) > 0;)
      if (!out.write(buf.data(), static_cast<size_t>(n))) return FileWrite::write_failed;
    if (read_failed) return FileWrite::read_failed;
    packed = taken;
  }
  if (taken != e.size) return FileWrite::read_failed;
  if (!put_at(out.fd(), head, entry_header(names, method, static_cast<uint32_t>(packed), crc)))
    return FileWrite::write_failed;
  written = {method, static_cast<uint32_t>(packed)};
  return FileWrite::ok;
}

Written write_entry(std::string& out, const NewEntry& e) {
  uint16_t crc = crc16(0, e.data.data(), e.data.size());
  std::string packed;
  const char* method = "-lh0-";
  if (e.method == Method::Lh5 && !e.data.empty()) {
    packed = lh5_compress(e.data);
    if (packed.size() < e.data.size()) method = "-lh5-";
  }
  std::string_view body = method[3] == '5' ? std::string_view(packed) : e.data;
  out += entry_header({e.folders, e.name, e.data.size(), e.mtime}, method, static_cast<uint32_t>(body.size()), crc);
  out += body;
  return {method, static_cast<uint32_t>(body.size())};
}

}  // namespace platform::archive
