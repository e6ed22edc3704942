// The small selection dialogs of the common library: a drive from a list,
// a file or a folder from a tree of drives and folders, a text to read or
// edit; and the two folder listings. Paths follow the platform's limit of
// 260 bytes with the NUL.
#pragma once
#include <deque>
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

inline constexpr size_t kPathBytes = 260;
inline constexpr size_t kHelpTextBytes = 16384;

// The caller's list of names for FileSearch/FolderSearch.
using NameList = std::deque<std::string>;

// A drive from a drop-down list. 1 after OK with the drive letter (lower
// case) in *letter; 64, 16, 8 from キャンセル, 終了, 戻る; 2 from Esc. OK
// with no drive selected is refused with a beep.
YORB_EXPORT WORD DriveSel(HWND parent, WORD unused, WORD mask, BYTE* letter, BYTE index);

// A file (FileSelect) or folder (FolderSelect) from the tree. `path`
// receives the selected item's full path whenever the selection changes
// and must hold kPathBytes bytes; a path that does not fit is not written
// and cannot be taken. 1 after OK on a file (a folder or drive), 64, 16, 8
// from the buttons, 2 from Esc; 0 without a dialog when the drive, pattern
// or folder text is kPathBytes long or longer.
YORB_EXPORT WORD FileSelect(HWND parent, WORD unused, WORD mask, const char* drive, const char* pattern,
                            const char* folder, char* path);
YORB_EXPORT WORD FolderSelect(HWND parent, const char* title, WORD mask, const char* drive, const char* pattern,
                              const char* folder, char* path);

// Shows `text` to read (mode 0) or edit. 0 after the first button, with
// the edited text in `text` (which must hold kHelpTextBytes bytes; the text
// is cut there on a character boundary); 64 after the second, the text
// untouched. A text of kHelpTextBytes bytes or more is refused: 64, no
// dialog.
YORB_EXPORT WORD CustomHelp(WORD unused1, BYTE mode, char* text, WORD unused2);

// Appends to `list` the names in `folder` that `pattern` matches: plain
// files of non-zero size (FileSearch) or folders (FolderSearch), never a
// name that begins with '.'.
YORB_EXPORT void FileSearch(const char* folder, NameList* list, const char* pattern);
YORB_EXPORT void FolderSearch(const char* folder, NameList* list, const char* pattern);
