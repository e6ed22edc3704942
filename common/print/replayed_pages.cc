// Notes of replays into printer DC pages.
#include "common/print/replayed_pages.h"

#include <map>
#include <mutex>

#include "platform/gdi/printer.h"

namespace yorb::print {
namespace {

struct Note {
  int page;  // the DC's page count when the replay began
  ReplayedPage replayed;
};

std::mutex g_mutex;
std::map<HDC, Note> g_notes;
// DC handles are never used again, so a note left by a DC that went
// (a replay whose page was never ended) only takes room: the oldest go.
constexpr size_t kMostNotes = 64;

}  // namespace

void note_replay(HDC dc) {
  int page = platform::gdi::printer_page_count(dc);
  std::lock_guard lock(g_mutex);
  auto it = g_notes.find(dc);
  if (it != g_notes.end() && it->second.page == page) return;  // a further file into the same page
  g_notes[dc] = Note{page, {}};
  if (g_notes.size() > kMostNotes) g_notes.erase(g_notes.begin());
}

void note_recorded_page_end(HDC dc) {
  std::lock_guard lock(g_mutex);
  auto it = g_notes.find(dc);
  if (it != g_notes.end()) it->second.replayed.page_ends_recorded = true;
}

std::optional<ReplayedPage> take_replayed_page(HDC dc) {
  int page = platform::gdi::printer_page_count(dc);
  std::lock_guard lock(g_mutex);
  auto it = g_notes.find(dc);
  if (it == g_notes.end()) return std::nullopt;
  Note note = it->second;
  g_notes.erase(it);
  if (note.page != page) return std::nullopt;
  return note.replayed;
}

}  // namespace yorb::print
