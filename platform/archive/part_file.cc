/*
 * Ties the archiver's temporary files to one name prefix, used both to create them and to find
 * leftovers.
 */
#include "platform/archive/part_file.h"

#include <utility>

namespace platform::archive {
namespace {

constexpr char kPrefix[] = ".~part-lha-";

}  // namespace

PartFile::PartFile(int dir, std::string name, mode_t mode)
    : fs::WholeFile(dir, std::move(name), mode, Temp{kPrefix, true}) {}

void remove_left_parts(int dir) { fs::remove_unheld_temps(dir, kPrefix); }

}  // namespace platform::archive
