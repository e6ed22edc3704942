#include "platform/archive/lha_reader.h"

#include <lhasa.h>

#include <cstdio>
#include <cstring>

namespace platform::archive {

struct LhaReader::Impl {
  FILE* file = nullptr;
  LHAInputStream* stream = nullptr;
  LHAReader* reader = nullptr;
  LHAFileHeader* current = nullptr;
};

LhaReader::LhaReader(const std::filesystem::path& archive) : m(std::make_unique<Impl>()) {
  m->file = std::fopen(archive.c_str(), "rb");
  if (!m->file) return;
  // A large buffer: the decoder asks for small pieces.
  std::setvbuf(m->file, nullptr, _IOFBF, 1 << 16);
  m->stream = lha_input_stream_from_FILE(m->file);
  if (m->stream) m->reader = lha_reader_new(m->stream);
  if (m->reader) lha_reader_set_dir_policy(m->reader, LHA_READER_DIR_PLAIN);
}

LhaReader::~LhaReader() {
  if (m->reader) lha_reader_free(m->reader);
  if (m->stream) lha_input_stream_free(m->stream);
  if (m->file) std::fclose(m->file);
}

bool LhaReader::is_open() const { return m->reader != nullptr; }

bool LhaReader::next(EntryHeader& h) {
  if (!m->reader) return false;
  m->current = lha_reader_next_file(m->reader);
  if (!m->current) return false;
  const LHAFileHeader* f = m->current;
  h = EntryHeader{};
  if (f->path) h.path = f->path;
  if (f->filename) h.path += f->filename;
  h.method.assign(f->compress_method, strnlen(f->compress_method, 5));
  h.packed = f->compressed_length;
  h.size = f->length;
  h.crc = f->crc;
  h.mtime = static_cast<std::time_t>(f->timestamp);
  h.level = f->header_level;
  h.is_folder = h.method == LHA_COMPRESS_TYPE_DIR && !f->symlink_target;
  h.is_link = f->symlink_target != nullptr;
  return true;
}

size_t LhaReader::read(void* buffer, size_t size) {
  return m->current ? lha_reader_read(m->reader, buffer, size) : 0;
}

bool LhaReader::check() { return m->current && lha_reader_check(m->reader, nullptr, nullptr) != 0; }

bool LhaReader::method_known() const {
  if (!m->current) return false;
  return lha_decoder_for_name(m->current->compress_method) != nullptr;
}

}  // namespace platform::archive
