// FileComp: folder trees compared in chunks of 32,767 bytes.
#include "common/util/file/file_compare.h"

#include <cstring>
#include <vector>

#include "common/util/file/file_messages.h"
#include "common/util/file/folder_walk.h"
#include "common/util/file/large_io.h"
#include "common/util/message_box.h"
#include "platform/win/messages.h"

namespace yorb::file {
namespace {

// Folder 1 drives a recursive walk, and each of its files is opened, read chunk by chunk beside
// its namesake in folder 2, and closed again. Differences become questions, and a No travels back
// up through the calls as true, ending the walk at every level. Names found only in folder 2 go
// unnoticed. One pair of buffers serves the whole walk.
constexpr const char* kOpenQuestion = "ファイル[%s][%d]を、\nオープン出来ません。\n続行しますか？";
constexpr const char* kLengthQuestion = "ファイル[%s] 長さ違い\n続行しますか？";
constexpr const char* kContentQuestion = "ファイル[%s] 内容違い\n続行しますか？";

class TreeComparison {
 public:
  // The caption pointer is kept, not its text, so it must outlive the comparison.
  TreeComparison(HWND owner, const char* caption)
      : m_owner(owner), m_caption(caption), m_block1(kCompareChunk), m_block2(kCompareChunk) {}

  // True when the user stopped the comparison.
  bool compare_folders(const std::string& folder1, const std::string& folder2) {
    auto entries = list_folder(folder1);
    // Every file is compared: this file system keeps no archive or
    // compressed attribute that could tell files apart.
    for (const auto& e : entries) {
      if (is_folder(e) || is_dot_name(e.name)) continue;
      if (compare_files(child_path(folder1, e.name), child_path(folder2, e.name), e.attributes)) return true;
    }
    // Sub-folders wait until the files of this folder are done, so no recursive call overwrites
    // the shared buffers while a file pair is still being compared.
    for (const auto& e : entries) {
      if (!may_descend(folder1, e) || e.size != 0) continue;
      if (compare_folders(child_path(folder1, e.name), child_path(folder2, e.name))) return true;
    }
    return false;
  }

 private:
  // True means go on, the opposite of the stop results elsewhere in this class, which is why
  // callers negate it.
  bool ask(const std::string& text) {
    return YesNoMessageBox(m_owner, m_caption, text.c_str(), 0) == platform::win::IDYES;
  }

  // Opens one side; a file that cannot be opened reads as empty once the
  // user chose to go on. Sets `stop` when the user chose No.
  HFILE open_side(const std::string& path, uint32_t attributes, bool& stop) {
    HFILE file = open_for_read(path);
    // Once the first file has been answered with No, a failure on the second is not asked about
    // again.
    if (file == HFILE_ERROR && !stop) {
      stop = !ask(format_text(kOpenQuestion, path.c_str(), static_cast<int>(attributes)));
    }
    return file;
  }

  size_t read_chunk(HFILE file, int64_t offset, std::vector<char>& block) {
    // Zero bytes stand for an unopened file. Against a file with content this leads on to the
    // length question, while against an empty or equally unopened one the pair passes as equal.
    return file == HFILE_ERROR ? 0 : large_read(file, offset, block.data(), kCompareChunk);
  }

  bool compare_files(const std::string& path1, const std::string& path2, uint32_t attributes) {
    bool stop = false;
    HFILE file1 = open_side(path1, attributes, stop);
    HFILE file2 = open_side(path2, attributes, stop);
    // The contents are skipped after a No, but both handles still go through close_side below, so
    // whichever side did open is released.
    if (!stop) stop = !compare_contents(path1, file1, file2);
    close_side(file1, path1);
    close_side(file2, path2);
    return stop;
  }

  // False when the user answered a difference with No.
  bool compare_contents(const std::string& path1, HFILE file1, HFILE file2) {
    for (int64_t offset = 0;; offset += static_cast<int64_t>(kCompareChunk)) {
      // Messages are handled before each chunk so that the window stays responsive during large
      // files.
      pump_messages(m_owner);
      size_t n1 = read_chunk(file1, offset, m_block1);
      size_t n2 = read_chunk(file2, offset, m_block2);
      if (n1 == 0 && n2 == 0) return true;
      // Lengths are judged by chunk, not in advance. Files of 40,000 and 50,000 bytes first
      // compare 32,767 bytes each, then read 7,233 and 17,233 and ask about length; if the first
      // chunks differ, the content question comes instead. Either question ends this pair.
      if (n1 != n2) return ask(format_text(kLengthQuestion, path1.c_str()));
      if (std::memcmp(m_block1.data(), m_block2.data(), n1) != 0) {
        return ask(format_text(kContentQuestion, path1.c_str()));
      }
      // A short chunk is the last one. A file of exactly 32,767 bytes takes another round, where
      // both reads give 0.
      if (n1 < kCompareChunk) return true;
    }
  }

  void close_side(HFILE file, const std::string& path) {
    if (file != HFILE_ERROR && !close_file(file)) fatal_path(m_owner, m_caption, kCannotClose, path);
  }

  HWND m_owner;
  const char* m_caption;
  std::vector<char> m_block1, m_block2;
};

}  // namespace

bool file_compare(HWND owner, const char* caption, std::string_view folder1, std::string_view folder2) {
  TreeComparison comparison(owner, caption);
  return comparison.compare_folders(std::string(folder1), std::string(folder2));
}

}  // namespace yorb::file

YORB_EXPORT BOOL FileComp(HWND owner, const char* caption, const char* folder1, const char* folder2) {
  return yorb::file::guarded(FALSE, [&] {
    return yorb::file::file_compare(owner, caption, yorb::file::text_or_empty(folder1),
                                    yorb::file::text_or_empty(folder2));
  });
}
