// XlsJob: one spreadsheet job as the calling programs describe it to
// Tabulo32XlsCreate. Packed, 797 bytes; the callers are built separately,
// so the order and widths are binding. The texts may fill their fields
// without a NUL: read them bounded.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct XlsJob {
  char BasePath[260];   // path and base name of every file of the job
  char Extension[255];  // "xlsx" or another text
  uint8_t PageMode;     // 0 growing page, 1 whole pages, other: no growth
  uint32_t HeaderRows;  // rows above the first detail block (mode 0)
  uint32_t PageRows;    // rows of the template (one page), at most 65535
  uint32_t Columns;     // printed columns of the template, at most 255
  uint8_t Unused[4];
  uint8_t UseLayout;    // 0: only the steps after the build
  uint8_t StartExcel;
  uint8_t PreviewAfter;
  uint8_t PrintAfter;
  uint8_t SheetNo;      // sheet the print step selects
  char MacroName[255];
  uint8_t ExtraColumns;  // columns right of Columns that move with the pages
  uint32_t BlockRows;    // rows of one detail block (mode 0)
};
#pragma pack(pop)

static_assert(offsetof(XlsJob, Extension) == 260);
static_assert(offsetof(XlsJob, PageMode) == 515);
static_assert(offsetof(XlsJob, HeaderRows) == 516);
static_assert(offsetof(XlsJob, PageRows) == 520);
static_assert(offsetof(XlsJob, Columns) == 524);
static_assert(offsetof(XlsJob, UseLayout) == 532);
static_assert(offsetof(XlsJob, SheetNo) == 536);
static_assert(offsetof(XlsJob, MacroName) == 537);
static_assert(offsetof(XlsJob, ExtraColumns) == 792);
static_assert(offsetof(XlsJob, BlockRows) == 793);
static_assert(sizeof(XlsJob) == 797);
