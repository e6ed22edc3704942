// FileCopyMultiVolume: the disk-by-disk save and restore.
#include "common/util/file/multi_volume.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/util/file/file_handle.h"
#include "common/util/file/file_messages.h"
#include "common/util/file/folder_stats.h"
#include "common/util/file/large_io.h"
#include "common/util/file/pending_file.h"
#include "common/util/file/volume_record.h"
#include "common/util/message_box.h"
#include "platform/fs/paths.h"
#include "platform/win/messages.h"

namespace yorb::file {
namespace {

// Copies one file onto a set of removable disks, or joins such a set back into one file. save()
// and restore() prepare the first disk and then share transfer(), which reads and writes chunk by
// chunk until the total is reached. Disks change in the middle of a chunk: in read_chunk() when
// restoring, in write_chunk() when saving. Each disk carries its part of the file and a control
// record with its number. finish() compares the byte totals before the copy counts as done.
constexpr const char* kNotRemovable = "Form != DRIVE_REMOVABLE && To != DRIVE_REMOVABLE";
constexpr const char* kBothRemovable = "Form == DRIVE_REMOVABLE && To == DRIVE_REMOVABLE";
constexpr const char* kFirstRestorePrompt = "[%s] フロッピー No.%2u(セット用)を\nセットして下さい。";
constexpr const char* kNextRestorePrompt = "[%s] フロッピー No.%2u(セット用)を\nセットて下さい。";
constexpr const char* kFirstSavePrompt = "[%s] フロッピー No.%2uを\nセットして下さい。";
constexpr const char* kNextSavePrompt = "[%s] フロッピー No.%2u(保存用)を\nセットして下さい。";
constexpr const char* kRecordUnreadable = "[ﾏﾙﾁ･ﾎﾞｫﾘｭｰﾑ･ﾍｯﾀﾞｰ]を、\n読み込み出来ません。";
constexpr const char* kRecordUnwritable = "[ﾏﾙﾁ･ﾎﾞｫﾘｭｰﾑ･ﾍｯﾀﾞｰ]を、\n書き込み出来ません。";
constexpr const char* kFullDiskRecordUnwritable = "[1ﾏﾙﾁ･ﾎﾞｫﾘｭｰﾑ･ﾍｯﾀﾞｰ]を、\n書き込み出来ません。";
constexpr const char* kTooLarge = "ファイル[%s]が、\n大き過ぎます。";
constexpr const char* kReadCheck = "Logic Error\nDebugGetLength=%8lu\nDebugPreGetLength=%8lu\nFromOffset=%8lu";
constexpr const char* kWriteCheck = "Logic Error\nDebugPutLength=%8lu\nDebugPrePutLength=%8lu\nToOffset=%8lu";
constexpr const char* kTotalsCheck = "Logic Error\nDebugGetLength=%8lu\nDebugPutLength=%8lu";
constexpr const char* kSizeCheck = "Logic Error\nDebugFileSize =%8lu\nDebugPutLength=%8lu";

// The record is read and written as the raw bytes of the struct, so changing its layout changes
// what is on the disks.
constexpr size_t kRecordSize = sizeof(VolumeControlRecord);

// The check texts print with %lu, which needs exactly this type whatever the width of uint64_t.
unsigned long ul(uint64_t v) { return static_cast<unsigned long>(v); }

class MultiVolumeCopy {
 public:
  MultiVolumeCopy(HWND owner, const char* caption, std::string_view source, std::string_view destination,
                  std::string_view title, uint32_t capacity, char drive)
      : m_owner(owner),
        m_caption(caption),
        m_source(source),
        m_destination(destination),
        m_title(title),
        m_drive_root(std::string(1, drive) + ":"),
        m_control(m_drive_root + "\\CONTROL"),
        m_capacity(capacity) {}
  // Covers cancelled copies and exceptions; after a successful finish() the three handles are
  // already HFILE_ERROR.
  ~MultiVolumeCopy() { abandon(); }

  bool save();
  bool restore();

 private:
  bool ask_restore_disk(const char* prompt);
  bool check_restore_disk();
  bool prepare_save_disk(bool first);
  bool change_save_disk();
  bool transfer();
  bool read_chunk(size_t chunk, size_t& got);
  bool write_chunk(size_t count);
  bool finish();
  void write_record(const char* failure_text);
  bool logic_error(const std::string& text);
  void abandon();
  void close_disk();
  [[noreturn]] void fatal(const char* format, std::string_view path);
  [[noreturn]] void fatal(const char* text);
  void close_or_die(HFILE& file, const std::string& path);

  HWND m_owner;
  const char* m_caption;
  // The order matters: m_control is built from m_drive_root, which must be initialised before it.
  std::string m_source, m_destination, m_title, m_drive_root, m_control;
  uint32_t m_capacity;
  bool m_saving = false;
  // Counts from 1 and names the disk that is in the drive or being asked for.
  uint8_t m_disk = 1;
  // HFILE_ERROR means not open. When restoring, m_out is only borrowed from m_pending.
  HFILE m_in = HFILE_ERROR, m_out = HFILE_ERROR, m_ctl = HFILE_ERROR;
  std::unique_ptr<PendingFile> m_pending;  // the restored file until it is whole
  VolumeControlRecord m_record{};          // written on the save disks
  VolumeControlRecord m_disk_record{};     // read from the restore disk
  uint32_t m_total = 0;
  // Bytes the current save disk can still take; not used when restoring.
  uint64_t m_room = 0;
  std::vector<char> m_block;
  // Offsets within the current disk's file and running totals, kept apart
  // so that each can be checked against the others.
  uint64_t m_read_offset = 0, m_write_offset = 0;
  // The "before" values are the totals at the last disk change, so each total must equal its
  // "before" value plus the offset in the current disk's file.
  uint64_t m_got = 0, m_got_before = 0, m_put = 0, m_put_before = 0;
};

// Closes whatever is open. close_file turns down HFILE_ERROR, so files never opened or already
// closed need no test.
void MultiVolumeCopy::abandon() {
  for (HFILE* f : {&m_in, &m_out, &m_ctl}) {
    // The pending file's handle belongs to PendingFile, so it is only forgotten here and left to
    // discard().
    if (m_pending && *f == m_pending->handle()) {
      *f = HFILE_ERROR;
      continue;
    }
    close_file(*f);
    *f = HFILE_ERROR;
  }
  if (m_pending) m_pending->discard();
}

// Lets go of a restore disk that is not the one asked for.
void MultiVolumeCopy::close_disk() {
  close_file(m_in);
  close_file(m_ctl);
  m_in = m_ctl = HFILE_ERROR;
}

void MultiVolumeCopy::fatal(const char* format, std::string_view path) {
  // Cleaning up must come first, because the fatal box does not return and the destructor would
  // not be reached from here.
  abandon();
  fatal_path(m_owner, m_caption, format, path);
}

void MultiVolumeCopy::fatal(const char* text) {
  abandon();
  AbnormalEndMessageBox(m_owner, m_caption, text);
}

void MultiVolumeCopy::close_or_die(HFILE& file, const std::string& path) {
  HFILE f = file;
  // Forgotten before closing, so that abandon() inside fatal() cannot close the same number a
  // second time.
  file = HFILE_ERROR;
  if (!close_file(f)) fatal(kCannotClose, path);
}

// Reports a failed check and returns false, so that callers can pass the result straight on. The
// program goes on running.
bool MultiVolumeCopy::logic_error(const std::string& text) {
  OkMessageBox(m_owner, m_caption, text.c_str());
  abandon();
  return false;
}

// Leaves m_in and m_ctl open only when it returns true. Each failure closes what it opened, so the
// next attempt starts afresh.
bool MultiVolumeCopy::check_restore_disk() {
  if (!path_exists(m_source)) {
    warn_path(m_owner, m_caption, kFileMissing, m_source);
    return false;
  }
  m_in = open_for_read(m_source);
  if (m_in == HFILE_ERROR) {
    warn_path(m_owner, m_caption, kCannotOpen, m_source);
    return false;
  }
  m_ctl = open_for_read(m_control);
  if (m_ctl == HFILE_ERROR) {
    close_disk();
    warn_path(m_owner, m_caption, kCannotOpen, m_control);
    return false;
  }
  VolumeControlRecord record{};
  if (read_at(m_ctl, 0, &record, kRecordSize) != static_cast<int64_t>(kRecordSize)) {
    close_disk();
    OkMessageBox(m_owner, m_caption, kRecordUnreadable);
    return false;
  }
  // Another disk of the set: ask again without a word.
  if (record.DiskNumber != m_disk) {
    close_disk();
    return false;
  }
  m_disk_record = record;
  return true;
}

// Asks until the right disk is in or the operator cancels; only cancelling gives false.
bool MultiVolumeCopy::ask_restore_disk(const char* prompt) {
  for (;;) {
    std::string text = format_text(prompt, m_title.c_str(), static_cast<unsigned>(m_disk));
    if (OkCancelMessageBox(m_owner, m_caption, text.c_str(), 0) != platform::win::IDOK) return false;
    if (check_restore_disk()) return true;
  }
}

bool MultiVolumeCopy::restore() {
  m_saving = false;
  if (!ask_restore_disk(kFirstRestorePrompt)) return false;
  // The first disk's record supplies the size that drives transfer() and that finish() checks
  // against.
  m_total = m_disk_record.TotalSize;
  // Created only once disk 1 is accepted, so cancelling the first prompt leaves no pending file
  // behind.
  m_pending = std::make_unique<PendingFile>(m_destination);
  if (!m_pending->open()) fatal(kCannotOpen, m_destination);
  m_out = m_pending->handle();
  return transfer();
}

// On the first disk a failed create only warns, and save() asks again. On later disks it is fatal,
// so with first false a return is always true.
bool MultiVolumeCopy::prepare_save_disk(bool first) {
  if (path_exists(m_destination) && !remove_file(m_destination)) fatal(kCannotDelete, m_destination);
  m_out = create_file(m_destination);
  if (m_out == HFILE_ERROR) {
    if (!first) fatal(kCannotOpen, m_destination);
    warn_path(m_owner, m_caption, kCannotOpen, m_destination);
    return false;
  }
  // An old control record must go before the disk is measured, or its bytes would count on top of
  // kRecordSize. The new data file is still empty and adds nothing.
  if (path_exists(m_control) && !remove_file(m_control)) fatal(kCannotDelete, m_control);
  // Room: what the disk holds besides its files and the control record.
  uint64_t used = folder_size(m_drive_root) + kRecordSize;
  // The test keeps the unsigned subtraction from wrapping: capacity 1,000 with 1,200 used gives 0.
  // With no room, write_chunk() writes nothing and asks for the next disk.
  m_room = m_capacity > used ? m_capacity - used : 0;
  m_ctl = create_file(m_control);
  if (m_ctl == HFILE_ERROR) fatal(kCannotOpen, m_control);
  return true;
}

bool MultiVolumeCopy::save() {
  m_saving = true;
  if (!path_exists(m_source)) fatal(kFileMissing, m_source);
  m_in = open_for_read(m_source);
  if (m_in == HFILE_ERROR) fatal(kCannotOpen, m_source);
  int64_t length = file_length(m_in);
  // m_total has 32 bits, so the largest file is 4,294,967,295 bytes.
  if (length < 0 || length > static_cast<int64_t>(UINT32_MAX)) {
    abandon();
    warn_path(m_owner, m_caption, length < 0 ? kCannotOpen : kTooLarge, m_source);
    return false;
  }
  m_total = static_cast<uint32_t>(length);
  // A disk on which the file cannot be created brings the prompt back; cancelling ends the save.
  for (;;) {
    std::string text = format_text(kFirstSavePrompt, m_title.c_str(), 1u);
    if (OkCancelMessageBox(m_owner, m_caption, text.c_str(), 0) != platform::win::IDOK) {
      abandon();
      return false;
    }
    if (prepare_save_disk(true)) break;
  }
  return transfer();
}

// transfer() has filled in the name and total size, so only the disk number changes from one disk
// to the next.
void MultiVolumeCopy::write_record(const char* failure_text) {
  m_record.DiskNumber = m_disk;
  if (write_at(m_ctl, 0, &m_record, kRecordSize) != static_cast<int64_t>(kRecordSize)) fatal(failure_text);
}

// False when the operator cancels, or when the set would need more disks
// than the one-byte disk number can count.
bool MultiVolumeCopy::change_save_disk() {
  // The data file and record must be finished and closed before the prompt, while the full disk is
  // still in the drive.
  close_or_die(m_out, m_destination);
  write_record(kFullDiskRecordUnwritable);
  close_or_die(m_ctl, m_control);
  // Tested before counting on, since 255 + 1 would wrap to 0.
  if (m_disk == UINT8_MAX) {
    abandon();
    warn_path(m_owner, m_caption, kCannotWrite, m_destination);
    return false;
  }
  ++m_disk;
  // A disk that takes nothing (no room, or failing writes) would otherwise
  // be asked after for ever.
  std::string text = format_text(kNextSavePrompt, m_title.c_str(), static_cast<unsigned>(m_disk));
  if (OkCancelMessageBox(m_owner, m_caption, text.c_str(), 0) != platform::win::IDOK) {
    abandon();
    return false;
  }
  // The result needs no test, because failures on a later disk end in fatal().
  prepare_save_disk(false);
  // The new disk's file starts at offset 0, so all bytes put so far move into the "before" total.
  m_put_before = m_put;
  m_write_offset = 0;
  return true;
}

// Fills m_block with one chunk. When restoring, the chunk may be put together from several disks;
// when saving, one read is made and got may fall short.
bool MultiVolumeCopy::read_chunk(size_t chunk, size_t& got) {
  uint64_t start = m_read_offset;
  size_t want = chunk;
  got = large_read(m_in, static_cast<int64_t>(start), m_block.data(), want);
  m_got += got;
  // Restoring, a short read means this disk's part is used up.
  while (!m_saving && got < chunk) {
    // Both files are closed before the prompt so that the operator can take the disk out.
    close_or_die(m_in, m_source);
    close_or_die(m_ctl, m_control);
    ++m_disk;
    if (!ask_restore_disk(kNextRestorePrompt)) {
      abandon();
      return false;
    }
    // Say 400 bytes of a 1,000-byte chunk are left at offset 5,000 of disk 1. The total before the
    // change is then 5,400, the next disk gives 600 from its start, and m_got = 6,000 = 600 +
    // 5,400.
    m_got_before = m_got;
    start = 0;
    want = chunk - got;
    size_t more = large_read(m_in, 0, m_block.data() + got, want);
    m_got += more;
    got += more;
  }
  // Moves on by the bytes wanted, not those received. A short read while saving therefore leaves
  // the offset ahead of m_got, and the next check or finish() reports it.
  m_read_offset = start + want;
  return true;
}

bool MultiVolumeCopy::write_chunk(size_t count) {
  size_t done = 0;
  for (;;) {
    size_t want = count - done;
    // Keeps the save within the given capacity, even if the disk itself would take more.
    if (m_saving) want = static_cast<size_t>(std::min<uint64_t>(want, m_room));
    size_t put = large_write(m_out, static_cast<int64_t>(m_write_offset), m_block.data() + done, want);
    m_put += put;
    m_write_offset += put;
    done += put;
    if (m_saving) m_room -= put;
    if (done == count) return true;
    if (!m_saving) {
      // The fixed disk is full: nothing else to change to.
      abandon();
      warn_path(m_owner, m_caption, kCannotWrite, m_destination);
      return false;
    }
    // The loop goes on with the rest on the new disk: of 1,000 bytes with room for 300, 700 are
    // left for the next one. A write refused before the room is used up also leads here.
    if (!change_save_disk()) return false;
  }
}

// An empty file comes straight here with all totals 0 and still gets its control record when
// saved.
bool MultiVolumeCopy::finish() {
  if (m_got != m_put) return logic_error(format_text(kTotalsCheck, ul(m_got), ul(m_put)));
  if (m_total != m_put) return logic_error(format_text(kSizeCheck, ul(m_total), ul(m_put)));
  // Earlier disks got their record at the change; this one is for the last disk.
  if (m_saving) write_record(kRecordUnwritable);
  close_or_die(m_in, m_source);
  if (m_saving) {
    close_or_die(m_ctl, m_control);
    close_or_die(m_out, m_destination);
    return true;
  }
  close_or_die(m_ctl, m_control);
  // PendingFile closes this handle itself, so the borrowed copy is dropped first.
  m_out = HFILE_ERROR;
  if (!m_pending->close()) fatal(kCannotClose, m_destination);
  // Commits only after the totals agree and the close has succeeded.
  if (!m_pending->commit()) fatal(kCannotDelete, m_destination);
  return true;
}

bool MultiVolumeCopy::transfer() {
  m_block.resize(kVolumeChunk);
  m_record = VolumeControlRecord{};
  // Takes the name from the path on the removable drive, whichever side that is.
  set_record_name(m_record, m_saving ? m_destination : m_source);
  m_record.TotalSize = m_total;
  uint64_t remaining = m_total;
  while (remaining > 0) {
    pump_messages(m_owner);
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(kVolumeChunk, remaining));
    // Both checks run before the offset is used, so a slip in the counting stops the copy before
    // more data moves.
    if (m_got != m_read_offset + m_got_before) {
      return logic_error(format_text(kReadCheck, ul(m_got), ul(m_got_before), ul(m_read_offset)));
    }
    size_t got = 0;
    if (!read_chunk(chunk, got)) return false;
    if (m_put != m_write_offset + m_put_before) {
      return logic_error(format_text(kWriteCheck, ul(m_put), ul(m_put_before), ul(m_write_offset)));
    }
    if (!write_chunk(got)) return false;
    // Falls by the full chunk even after a short read, so the loop always ends; the shortage shows
    // up in the checks.
    remaining -= chunk;
  }
  return finish();
}

// Only the path's letter is raised to upper case, so "a:\X.DAT" matches the drive 'A'. A drive of
// 0 matches nothing, and the caller then reports that neither side is removable.
bool starts_on(std::string_view path, char drive) {
  return drive != 0 && !path.empty() && std::toupper(static_cast<unsigned char>(path[0])) == drive;
}

}  // namespace

bool file_copy_multi_volume(HWND owner, const char* caption, std::string_view source, std::string_view destination,
                            std::string_view title, uint32_t capacity) {
  char drive = platform::fs::drive_letter(platform::fs::DRIVE_REMOVABLE);
  bool from = starts_on(source, drive), to = starts_on(destination, drive);
  if (!from && !to) {
    OkMessageBox(owner, caption, kNotRemovable);
    return false;
  }
  // Both on the one drive would need both disks in it at once.
  if (from && to) {
    OkMessageBox(owner, caption, kBothRemovable);
    return false;
  }
  MultiVolumeCopy copy(owner, caption, source, destination, title, capacity, drive);
  // Exactly one side is on the removable drive here, and that side decides the direction.
  return from ? copy.restore() : copy.save();
}

}  // namespace yorb::file

YORB_EXPORT BOOL FileCopyMultiVolume(HWND owner, const char* caption, const char* source, const char* destination,
                                     const char* title, DWORD capacity) {
  using yorb::file::text_or_empty;
  // An exception unwinds through the copy object, whose destructor closes its files, and becomes
  // FALSE.
  return yorb::file::guarded(FALSE, [&] {
    return yorb::file::file_copy_multi_volume(owner, caption, text_or_empty(source), text_or_empty(destination),
                                              text_or_empty(title), capacity);
  });
}
