// Loading a program's printer settings from the product's INI file into
// the print context.
#pragma once
#include "shared/export.h"
#include "shared/print_context.h"

namespace yorb::printer {

// See GetIniFile.
void load_ini_settings(const char* section, const char* ini_path, PrintContext& pc);

}  // namespace yorb::printer

// Reads "printer", "paper", "printertype" and "facename" of `section` (the
// program's 4-digit number) of the INI file `ini_path` into `context`.
// "printer", "paper" and "printertype" that are missing or empty (0 for the
// two numbers) are taken from the sections "0000", "0010", "0020" and
// "9990", the first that has them, and written back into `section`;
// "facename" comes from `section` alone. PrintMode becomes 1 when
// PaperKind is 1, else 3. No result and no message.
YORB_EXPORT void GetIniFile(const char* section, const char* ini_path, PrintContext* context);
