/*
 * Walks an LHA archive through a single stdio stream: the constructors hand it to open(), which
 * finds the first header, next() steps from header to header, and read() or check() unpacks the
 * entry that next() stopped at. The stream position is shared by header parsing and by the
 * decoder, which pulls its input through feed(), so next() drops the decoder before it moves on.
 * Once an error is recorded, next() keeps returning false.
 */
#include "platform/archive/lha_reader.h"

#include <lhasa.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/archive/crc16.h"

namespace platform::archive {

struct LhaReader::Impl {
  FILE* file = nullptr;
  uint64_t archive_size = 0;
  uint64_t start = 0;
  bool have_entry = false;
  EntryHeader current;
  std::string error;
  LHADecoder* decoder = nullptr;
  uint64_t packed_left = 0;  // packed bytes the decoder has not taken yet

  void drop_decoder() {
    if (decoder) lha_decoder_free(decoder);
    decoder = nullptr;
  }
  // The decoder's input: never more than the entry's packed bytes.
  static size_t feed(void* buf, size_t size, void* self) {
    auto* m = static_cast<Impl*>(self);
    // With 10 packed bytes left and 64 asked for, 10 are read; the next call returns 0, which ends
    // the decoder's input.
    if (size > m->packed_left) size = static_cast<size_t>(m->packed_left);
    size_t n = size ? std::fread(buf, 1, size, m->file) : 0;
    m->packed_left -= n;
    return n;
  }
  LHADecoderType* type() const {
    // The lookup gets a writable char pointer, which the const `current` cannot give, hence the
    // copy.
    std::string name = current.method;
    return lha_decoder_for_name(name.data());
  }
};

LhaReader::LhaReader(const std::filesystem::path& archive) : m(std::make_unique<Impl>()) {
  open(std::fopen(archive.c_str(), "rbe"));
}

LhaReader::LhaReader(int fd) : m(std::make_unique<Impl>()) {
  // The duplicate lets fclose() leave the caller's descriptor open, but both share one file
  // offset, so reading here moves the caller's position too.
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  std::FILE* file = copy >= 0 ? fdopen(copy, "rb") : nullptr;
  if (copy >= 0 && !file) ::close(copy);
  // From the start, whatever the descriptor's position.
  if (file && fseeko(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    file = nullptr;
  }
  open(file);
}

void LhaReader::open(std::FILE* file) {
  m->file = file;
  if (!m->file) return;
  // A large buffer: the decoder asks for small pieces.
  std::setvbuf(m->file, nullptr, _IOFBF, 1 << 16);
  struct stat st;
  // Bounds checks need a real length and next() needs seeking, so only regular files are accepted.
  if (::fstat(fileno(m->file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(m->file);
    m->file = nullptr;
    return;
  }
  m->archive_size = static_cast<uint64_t>(st.st_size);
  auto first = find_first_header(m->file, m->archive_size);
  if (!first) m->error = "no LHA archive, or its first header is damaged";
  m->start = first.value_or(0);
}

LhaReader::~LhaReader() {
  m->drop_decoder();
  if (m->file) std::fclose(m->file);
}

bool LhaReader::is_open() const { return m->file != nullptr; }

const std::string& LhaReader::error() const { return m->error; }

bool LhaReader::next(EntryHeader& h) {
  if (!m->file || !m->error.empty()) return false;
  m->drop_decoder();
  // Skips by the header's figures, however much was read: data at 40 with 100 packed bytes puts
  // the next header at 140.
  if (m->have_entry &&
      fseeko(m->file, static_cast<off_t>(m->current.data_offset + m->current.packed), SEEK_SET) != 0) {
    m->error = "cannot read the archive";
    return false;
  }
  m->have_entry = false;
  switch (read_header(m->file, m->archive_size, m->current, m->error)) {
    case HeaderRead::end: return false;
    // Writers always end an archive with its mark: entries that end
    // without it were cut at an entry's end. A file with no entry at all
    // is an empty archive.
    case HeaderRead::unmarked_end:
      // In an empty file both offsets are 0, so no error is set.
      if (m->current.offset > m->start) m->error = "the archive ends without its end mark";
      return false;
    case HeaderRead::damaged:
      if (m->error.empty()) m->error = "damaged archive";
      return false;
    case HeaderRead::entry: break;
  }
  m->have_entry = true;
  m->packed_left = m->current.packed;
  h = m->current;
  return true;
}

size_t LhaReader::read(void* buffer, size_t size) {
  if (!m->have_entry) return 0;
  // The decoder is made on the first read, so entries that are merely listed cost no
  // decompression.
  if (!m->decoder) {
    LHADecoderType* type = m->type();
    if (!type) return 0;
    if (fseeko(m->file, static_cast<off_t>(m->current.data_offset), SEEK_SET) != 0) return 0;
    m->packed_left = m->current.packed;
    // The decoder stops at the declared length, whatever the data says.
    m->decoder = lha_decoder_new(type, Impl::feed, m.get(), static_cast<size_t>(m->current.size));
    if (!m->decoder) return 0;
  }
  return lha_decoder_read(m->decoder, static_cast<uint8_t*>(buffer), size);
}

bool LhaReader::check() {
  if (!m->have_entry || !method_known()) return false;
  static thread_local std::string buf(1 << 16, '\0');
  uint64_t total = 0;
  uint16_t crc = 0;
  // Continues where read() left off, so call it before reading from the entry, or the total falls
  // short.
  for (size_t n; (n = read(buf.data(), buf.size())) > 0;) {
    crc = crc16(crc, buf.data(), n);
    total += n;
  }
  return total == m->current.size && crc == m->current.crc;
}

bool LhaReader::method_known() const { return m->have_entry && m->type() != nullptr; }

uint64_t LhaReader::start() const { return m->start; }

}  // namespace platform::archive
