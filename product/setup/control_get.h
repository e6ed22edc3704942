// The first start-up step: the configuration part of a work area from
// fixed values, the machine and SharedSession (caption, computer name,
// data folder, drives, terminal number, the three connections' parameters).
// Opens and allocates nothing.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace setup {

inline constexpr const char* kProductTitle = "カデナ共通検索32";
inline constexpr const char* kDataFolder = "C:\\R77140\\DATA\\";
inline constexpr const char* kDatabaseName = "r77140";
inline constexpr const char* kDatabasePort = "5432";

// Fills the work area as the first start-up step does; shows one box over
// `owner` when the shared state says there is no server information.
void control_get(PCC& pcc, HWND owner);

// The terminal number (0-19) a computer name gives: the name from its
// second character on read as a number, its magnitude's low byte, 1 when
// that is outside 1-20, less one.
uint8_t terminal_number(const char* computer_name);

}  // namespace setup
