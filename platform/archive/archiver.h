// The archiver library's stand-in: its mode calls and one call that runs a
// command line and hands back the output text. Commands: a (add or
// replace files), u (add files that are new or newer than their entry),
// d (delete entries), x (extract with folders), e (extract into one
// folder), p (print files into the output text), l and v (list), t
// (test). Switches: -r recurse into folders when adding, -x0 store or
// extract without folder names, -z store without compression (-lh0-),
// -o / -o5 compress with -lh5- (the default); -a -c -i -m -n -p are taken,
// change nothing here, and the output says so.
//
// Entry names are read as Shift-JIS at every header level, kept in the
// case they are stored in. A damaged or cut-short archive is an error, and
// a file that starts as neither an entry header nor a program (a self-
// extracting stub), or holds more than padding after its end mark (a short
// run of 0x00 or 0x1A, as transfers pad), is damaged; a, u and d check the
// entries they keep as t does and never rewrite a damaged archive. An
// extracted file appears only when its length and CRC are right.
//
// a, u and d hold the archive locked from before they read it until their
// new archive has its name, so updates at once from several programs wait
// for each other; one that finds the archive changed by a program that
// does not lock fails and writes nothing.
//
// Extraction writes only inside its target folder: entries with absolute
// names, "..", drive or backslash forms and links are refused, and nothing
// is written through an existing link.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::archive {

// Results of run(): 0 success, else one of these.
enum Result : int {
  kOk = 0,
  kErrorCommand = 0x8001,     // the command line is not one we run
  kErrorArchiveOpen = 0x8002, // the archive is missing or cannot be opened
  kErrorArchiveWrite = 0x8003,
  kErrorNoFiles = 0x8004,     // nothing matched
  kErrorFileRead = 0x8005,
  kErrorFileWrite = 0x8006,
  kErrorUnsafeName = 0x8007,  // an entry would leave the target folder
  kErrorBadData = 0x8008,     // a CRC or length check failed, or an unknown method
  kErrorFolder = 0x8009,      // the target or base folder cannot be used
  kErrorArchiveDamaged = 0x800A,  // no LHA archive, a damaged header or an archive cut short
};

// The mode calls: true on success. The values are taken and kept.
bool set_background_mode(int mode);
bool set_cursor_mode(int mode);

// Runs `line` (Shift-JIS; paths in the system's form). The output text,
// cut to fit and NUL-terminated, goes to `output` (`size` bytes; none when
// `output` is null or `size` 0). `window` is the caller's window id, kept
// for the library's own dialogs, of which this stand-in shows none.
int run(uint32_t window, const char* line, char* output, size_t size);

// Tests: the next call of a mode function fails once.
enum class ModeCall { Background, Cursor };
void fail_next(ModeCall call);

}  // namespace platform::archive
