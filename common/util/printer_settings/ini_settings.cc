// GetIniFile: printer settings with fallback sections and write-back.
#include "common/util/printer_settings/ini_settings.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/util/number/number_text.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/profile/profile.h"

namespace yorb::printer {
namespace {

namespace pp = platform::profile;

// Loads printer settings key by key through an IniReader bound to one section and one file. A
// printer name or number that this section lacks is looked for in the fallback sections, in the
// order listed here, and the outcome is written back. The face name skips that search. Numbers are
// read as text and cut to one byte, with 0 standing for a missing value.
constexpr const char* kFallbackSections[] = {"0000", "0010", "0020", "9990"};
// Room for the 16,383 characters StrToDbl reads at most, plus the NUL.
constexpr DWORD kNumberBuffer = 16384;

// Keeps the two pointers without copying the strings, so both must outlive the reader.
class IniReader {
 public:
  IniReader(const char* section, const char* path) : m_section(section), m_path(path) {}

  std::string read(const char* section, const char* key, DWORD size) const {
    std::vector<char> buf(size);
    pp::get_private_profile_string(section, key, "", buf.data(), size, m_path);
    return buf.data();
  }
  std::string read_own(const char* key, DWORD size) const { return read(m_section, key, size); }
  void write_own(const char* key, const std::string& value) const {
    pp::write_private_profile_string(m_section, key, value.c_str(), m_path);
  }

 private:
  const char* m_section;
  const char* m_path;
};

// The number's low byte, after truncation toward zero to 32 bits; a value
// that does not fit 32 bits gives the platform's out-of-range integer,
// whose low byte is 0.
uint8_t low_byte_of(const std::string& text) {
  double value = std::trunc(StrToDbl(text.c_str()));
  // Written as a negated range test so that NaN, which fails both comparisons, ends up here too.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return 0;
  // 300.7 was truncated to 300 and gives 44; -1 gives 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

std::string text_setting(const IniReader& ini, const char* key, DWORD size) {
  std::string value = ini.read_own(key, size);
  if (!value.empty()) return value;
  for (const char* fallback : kFallbackSections) {
    value = ini.read(fallback, key, size);
    if (!value.empty()) break;
  }
  ini.write_own(key, value);
  return value;
}

uint8_t number_setting(const IniReader& ini, const char* key) {
  // Also 0 for a text such as "256", whose low byte is 0; it counts as missing and the fallbacks
  // are searched.
  uint8_t number = low_byte_of(ini.read_own(key, kNumberBuffer));
  if (number != 0) return number;
  std::string found;
  for (const char* fallback : kFallbackSections) {
    std::string text = ini.read(fallback, key, kNumberBuffer);
    number = low_byte_of(text);
    if (number != 0) {
      // The text is kept as read, so the write-back does not store the reduced byte: "300" is
      // written while 44 is returned.
      found = text;
      break;
    }
  }
  ini.write_own(key, found);
  return number;
}

}  // namespace

void load_ini_settings(const char* section, const char* ini_path, PrintContext& pc) {
  IniReader ini(section, ini_path);
  yorb::runtime::copy_bounded(text_setting(ini, "printer", sizeof pc.PrinterName), pc.PrinterName, sizeof pc.PrinterName);
  pc.PaperKind = number_setting(ini, "paper");
  pc.PrintMode = pc.PaperKind == 1 ? 1 : 3;
  pc.PrinterType = number_setting(ini, "printertype");
  yorb::runtime::copy_bounded(ini.read_own("facename", sizeof pc.FaceName), pc.FaceName, sizeof pc.FaceName);
}

}  // namespace yorb::printer

YORB_EXPORT void GetIniFile(const char* section, const char* ini_path, PrintContext* context) {
  if (!context) return;
  try {
    yorb::printer::load_ini_settings(section ? section : "", ini_path ? ini_path : "", *context);
  } catch (...) {
    // No failure path: what could not be read stays as far as it came.
  }
}
