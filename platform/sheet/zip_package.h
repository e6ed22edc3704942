// The zip package of a workbook: the original entries are read on demand,
// changed and new entries are kept in memory, and saving writes every
// entry once, untouched ones copied as they were.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace platform::sheet {

class ZipPackage {
 public:
  // Takes the bytes of a zip file; throws SheetError when they are none.
  explicit ZipPackage(std::string bytes);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool has(const std::string& name) const;
  // The entry's bytes; throws SheetError when it is missing, or when it
  // holds (or claims) more than kMaxPartBytes, or the entries read so far
  // more than kMaxInflatedBytes: a file that does is a zip bomb, no
  // workbook.
  std::string read(const std::string& name) const;
  static constexpr size_t kMaxPartBytes = size_t{256} << 20;
  static constexpr size_t kMaxInflatedBytes = size_t{1} << 30;
  // Replaces or adds an entry.
  void write(const std::string& name, std::string data);
  // Drops an entry (no error when it is missing).
  void remove(const std::string& name);
  std::vector<std::string> names() const;

  // Writes the package to `native_path` through a temporary file in the
  // same folder and a rename, so an existing file is replaced whole or not
  // at all. Throws SheetError on failure.
  void save(const std::string& native_path) const;

 private:
  std::string m_bytes;  // libzip reads the original from here
  zip* m_archive = nullptr;
  std::vector<std::string> m_order;  // original entries, then new ones
  std::map<std::string, std::string> m_changed;
  mutable size_t m_inflated = 0;  // bytes read out of the original entries
};

}  // namespace platform::sheet
