// Page metafiles: a metafile DC records what is drawn on it (objects
// selected, colours, modes, text, lines, shapes, fills and the pixels of
// blits as they were); closing gives a metafile that can be played onto
// any DC, any number of times, in the target's mapping as it stands (a
// metafile drawn in logical units fits any page). Text measured on a
// metafile DC is measured as on the screen.
#pragma once
#include <string>

#include "platform/gdi/types.h"

namespace platform::gdi {

HDC create_metafile_dc();
// Ends recording: deletes the DC and returns the metafile (0 on failure).
HMETAFILE close_metafile(HDC hdc);
// Plays the records onto `hdc`. The DC's state (objects, colours, modes,
// mapping, position) is the same afterwards, and the objects the replay
// made are deleted again.
BOOL play_metafile(HDC hdc, HMETAFILE metafile);
BOOL delete_metafile(HMETAFILE metafile);
int metafile_record_count(HMETAFILE metafile);

// Plays the metafile onto a white image of the given pixel size in the
// mapping mode given (y-up modes start at the top left) and writes a PNG.
bool write_metafile_png(HMETAFILE metafile, const std::string& path, int width, int height, int map_mode = MM_TEXT);

}  // namespace platform::gdi
