// Another program running one archiver command, for the tests that need
// real processes at once (two updates of one archive) or a process to
// kill. Drive C: is the folder given; the output text goes to standard
// output and the result, in hex, to standard error. With ARCHIVE_CHILD_GATE
// set to a descriptor it inherited, it starts the command only when that
// pipe is closed, so that several children start at one moment.
// Usage: archive_child <folder of C:> <command line>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/archive/archiver.h"
#include "platform/fs/drives.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: archive_child <folder of C:> <command line>\n");
    return 2;
  }
  if (const char* gate = std::getenv("ARCHIVE_CHILD_GATE")) {
    char c;
    while (::read(std::atoi(gate), &c, 1) > 0) {
    }
  }
  namespace pf = platform::fs;
  pf::set_drives(std::make_shared<pf::DriveMap>(argv[1], std::vector<pf::DriveSpec>{{'C', pf::DRIVE_FIXED, argv[1]}}));
  std::string output(1 << 16, '\0');
  int r = platform::archive::run(0, argv[2], output.data(), output.size());
  std::fputs(output.c_str(), stdout);
  std::fprintf(stderr, "%X\n", r);
  return r == 0 ? 0 : 1;
}
