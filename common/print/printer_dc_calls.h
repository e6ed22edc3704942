// Printer device contexts and device modes from the printer setting
// (YORB32 exports). GetPrinterCDC serves the suite's own print paths and
// ends the program on any failure; the others report with a message box
// and return none or FALSE (a setting of fewer than three parts: without
// a message).
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// The printer DC with the paper of the print context, attached to cDC1;
// GaijiCell measured on it; PrinterCodes refilled. Always TRUE.
YORB_EXPORT BOOL GetPrinterCDC(HWND owner, const char* caption, const char* ini_path, const char* section,
                               PrintContext* context);
// The printer's default device mode (with the driver's part) copied into
// the block at DevModePtr (16,384 bytes).
YORB_EXPORT BOOL GetPrinterDeviceMode32(HWND owner, const char* caption, const char* ini_path, const char* section,
                                        PrintContext* context);
// A printer DC with the paper of the arguments (the setting is read from
// "\<folder>\DATA\<folder>.INI"); stored in PrinterHdc; the caller deletes
// it. `port` has no effect.
YORB_EXPORT HDC GetPrinterDC(HWND owner, const char* caption, const char* folder, const char* section,
                             short orientation, short paper_size, short paper_length, short paper_width,
                             const char* port, PrintContext* context);
// The same through the driver's device-mode entry, with the paper of the
// print context; TRUE when PrinterHdc holds the new DC.
YORB_EXPORT BOOL GetPrinterDC1(HWND owner, const char* caption, const char* folder, const char* section,
                               PrintContext* context);
// The driver's device mode with the paper of the print context (for the
// device on OutputPort when that is not empty), 16,384 bytes of it copied
// to DevModePtr.
YORB_EXPORT BOOL GetPrinterDeviceMode(HWND owner, const char* caption, const char* folder, const char* section,
                                      PrintContext* context);
