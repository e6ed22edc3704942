// Making printer DCs and device modes.
#include "common/print/printer_dc_calls.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/print/printer_setting.h"
#include "common/util/file/file_messages.h"
#include "common/util/message_box.h"
#include "common/util/printer_settings/control_codes.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/print/driver_entry.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"

namespace pp = platform::print;
namespace yp = yorb::print;

namespace {

// The size of both work buffers in driver_dev_mode and of the copy that GetPrinterDeviceMode
// makes, so the caller's block at DevModePtr must be at least this long.
constexpr size_t kDevModeBlock = 16384;

std::string with_name(const char* format, const std::string& name) {
  // The two characters of %s are counted too, which leaves a little room to spare: "Fault
  // LoadLibrary(%s)" with a name of 5 characters gets 27 bytes and uses 25. The format must hold
  // exactly one %s and no other conversion.
  std::vector<char> buf(std::strlen(format) + name.size() + 1);
  std::snprintf(buf.data(), buf.size(), format, name.c_str());
  return buf.data();
}

// GaijiCell: the extent of F0 68 in the DC's current font.
void measure_gaiji(HDC dc, PrintContext& pc) {
  SIZE size{};
  // When the measurement fails, GaijiCell keeps the values it had, and the caller is not told.
  if (!platform::gdi::get_text_extent_point(dc, "\xF0\x68", 2, &size)) return;
  pc.GaijiCell[0] = size.cx;
  pc.GaijiCell[1] = size.cy;
}

// A refusal: the end of the program for GetPrinterCDC, whose failures do
// not return; a message and a failure for the other calls.
bool refused(HWND owner, const char* caption, const char* text, bool fatal) {
  // This call does not return, so the plain message below is reached only when fatal is false.
  if (fatal) AbnormalEndMessageBox(owner, caption, text);
  OkMessageBox(owner, caption, text);
  return false;
}

// A paper size the printers do not know is refused, never printed on
// some other paper: "<prefix>Fault PaperSize(<size>)".
bool paper_known(HWND owner, const char* caption, const pp::DevMode& mode, const char* prefix, bool fatal = false) {
  // Callers apply the paper rule first, so the size checked is the one that the DC or the device
  // mode would really get.
  if (pp::paper_of(mode)) return true;
  char text[96];
  std::snprintf(text, sizeof text, "%sFault PaperSize(%d)", prefix, mode.dmPaperSize);
  return refused(owner, caption, text, fatal);
}

// A setting longer than its room is refused, never used cut (it would
// name another printer or folder): "<prefix>Fault PrinterSetting(Length=n)".
bool setting_fits(HWND owner, const char* caption, const yp::ReadSetting& setting, const char* prefix,
                  bool fatal = false) {
  if (!setting.too_long) return true;
  // The longest prefix in use has 29 characters; with 28 of fixed text, up to 20 digits and the
  // bracket that makes 78, within the 96 bytes.
  char text[96];
  std::snprintf(text, sizeof text, "%sFault PrinterSetting(Length=%zu)", prefix, setting.length);
  return refused(owner, caption, text, fatal);
}

// The driver's device-mode entry, run as the printer-DC calls run it:
// the current mode, then A4 portrait, then the paper of the print
// context. Fills `out` (kDevModeBlock bytes) or shows why not.
bool driver_dev_mode(HWND owner, const char* caption, const yp::PrinterSetting& s, const std::string& port,
                     const PrintContext& pc, std::vector<char>& out) {
  std::string module = s.driver + ".DRV";
  // Checked on its own so that a missing module is named in the message instead of showing up as a
  // failed size query.
  if (!pp::driver_module_exists(module)) {
    OkMessageBox(owner, caption, with_name("Fault LoadLibrary(%s)", module).c_str());
    return false;
  }
  // With no buffers and a mode of 0 the entry only reports how many bytes its device mode needs; a
  // negative result is a failure.
  int size = pp::ext_device_mode(module, s.device, port, nullptr, nullptr, 0);
  if (size < 0) {
    OkMessageBox(owner, caption, "Fault ExtDeviceMode(Size)");
    return false;
  }
  // The buffers below have a fixed size, so a driver that needs more must be turned away before it
  // writes into them. Exactly 16384 bytes still fit.
  if (static_cast<size_t>(size) > kDevModeBlock) {
    OkMessageBox(owner, caption, "Over Size of DEVMODEALLOCSIZE");
    return false;
  }
  // a holds the mode that is edited and passed in, b receives the driver's answer. Both start
  // zeroed, so the bytes past the driver's own size are zero when the whole block is later copied
  // to a caller.
  std::vector<char> a(kDevModeBlock), b(kDevModeBlock);
  if (pp::ext_device_mode(module, s.device, port, a.data(), nullptr, pp::DM_COPY) != pp::IDOK_ENTRY) {
    OkMessageBox(owner, caption, "Fault ExtDeviceMode()1");
    return false;
  }
  auto* mode = reinterpret_cast<pp::DevMode*>(a.data());
  // Device modes count paper in tenths of a millimetre, so 2970 and 2100 stand for 297 by 210 mm.
  yp::apply_paper_rule(*mode, pc.Orientation, 0, 2970, 2100);
  bool ok =
      pp::ext_device_mode(module, s.device, port, b.data(), a.data(), pp::DM_COPY | pp::DM_MODIFY) == pp::IDOK_ENTRY;
  if (ok) {
    // The second rule works on a, which still carries the first rule's edits; the driver's first
    // answer in b is not fed back. The second call then overwrites b, so the result is the answer
    // to the context's own paper.
    yp::apply_paper_rule(*mode, pc.Orientation, pc.PaperSize, pc.PaperLength, pc.PaperWidth);
    ok = pp::ext_device_mode(module, s.device, port, b.data(), a.data(), pp::DM_COPY | pp::DM_MODIFY) == pp::IDOK_ENTRY;
  }
  if (!ok) {
    OkMessageBox(owner, caption, "Fault ExtDeviceMode()2");
    return false;
  }
  // The check looks at b, the mode the driver gave back, since the driver may have settled on
  // something other than what a asked for.
  if (!paper_known(owner, caption, *reinterpret_cast<const pp::DevMode*>(b.data()), "")) return false;
  // out is replaced only after every step has succeeded; on a failure it keeps what it held.
  out = std::move(b);
  return true;
}

// The setting of a folder's INI file; nullopt (after the message) when it
// is too long, and when it has fewer than three parts.
std::optional<yp::PrinterSetting> folder_setting(HWND owner, const char* caption, const char* folder,
                                                 const char* section, const char* prefix) {
  std::string ini = yp::folder_ini_path(folder);
  yp::ReadSetting setting = yp::read_printer_setting(ini.c_str(), section);
  if (!setting_fits(owner, caption, setting, prefix)) return std::nullopt;
  return setting.parts;
}

// The DC of GetPrinterDC and GetPrinterDC1: kept in PrinterHdc (none when
// it cannot be made, then the message); GaijiCell measured on it.
HDC caller_printer_dc(HWND owner, const char* caption, const yp::PrinterSetting& s, const std::string& port,
                      const pp::DevMode* mode, const char* failure, PrintContext& pc) {
  HDC dc = pp::create_dc(s.driver, s.device, port, mode);
  // Stored before the check, so a failed call leaves no older handle behind in PrinterHdc. An
  // older DC is not deleted here; that is up to the caller, who has to do it beforehand.
  pc.PrinterHdc = dc;
  if (!dc) {
    OkMessageBox(owner, caption, failure);
    return 0;
  }
  measure_gaiji(dc, pc);
  return dc;
}

}  // namespace

static BOOL get_printer_cdc(HWND owner, const char* caption, const char* ini_path, const char* section,
                            PrintContext* context) {
  if (!context) return FALSE;
  yp::ReadSetting read = yp::read_printer_setting(ini_path, section);
  // The result can be ignored because a fatal refusal does not come back.
  setting_fits(owner, caption, read, "[Yorb32.DLL GetPrinterCDC()]\n", true);
  auto& setting = read.parts;
  // Too few parts also end the program here, so setting can be dereferenced from this point on.
  if (!setting) AbnormalEndMessageBox(owner, caption, "[Yorb32.DLL GetPrinterCDC()]\nFault CreateDC() 99");
  auto info = pp::open_printer(setting->device);
  if (!info) {
    AbnormalEndMessageBox(owner, caption,
                          with_name("[Yorb32.DLL GetPrinterCDC()]\nFault OpenPrinter(%s)", setting->device).c_str());
  }
  // A local copy of the public part: the paper rule changes only this job's mode and not the one
  // that open_printer returned.
  pp::DevMode mode = info->dev_mode.pub;
  yp::apply_paper_rule(mode, context->Orientation, context->PaperSize, context->PaperLength, context->PaperWidth);
  paper_known(owner, caption, mode, "[Yorb32.DLL GetPrinterCDC()]\n", true);
  HDC dc = pp::create_dc(setting->driver, setting->device, setting->port, &mode);
  if (!dc) AbnormalEndMessageBox(owner, caption, "[Yorb32.DLL GetPrinterCDC()]\nFault CreateDC()88");
  // One DC fills both fields: send_by_mode prints through hDC, and DPointToLPoint prefers
  // hAttribDC. It is a single handle, so it must be deleted only once.
  context->cDC1.hDC = dc;
  context->cDC1.hAttribDC = dc;
  measure_gaiji(dc, *context);
  GetPrinterControlCode(owner, caption, context);
  return TRUE;
}

YORB_EXPORT BOOL GetPrinterCDC(HWND owner, const char* caption, const char* ini_path, const char* section,
                               PrintContext* context) {
  return yorb::file::guarded<BOOL>(FALSE, [&] { return get_printer_cdc(owner, caption, ini_path, section, context); });
}

static BOOL get_printer_device_mode32(HWND owner, const char* caption, const char* ini_path, const char* section,
                                      PrintContext* context) {
  if (!context) return FALSE;
  yp::ReadSetting read = yp::read_printer_setting(ini_path, section);
  if (!setting_fits(owner, caption, read, "")) return FALSE;
  auto& setting = read.parts;
  if (!setting) return FALSE;
  auto info = pp::open_printer(setting->device);
  if (!info) {
    OkMessageBox(owner, caption, with_name("Fault OpenPrinter(%s)", setting->device).c_str());
    return FALSE;
  }
  // The missing block is noticed only after the printer has been opened, so a bad setting or
  // printer name still gets its message first.
  if (!context->DevModePtr) return FALSE;
  // Only the size of dev_mode is copied, not the whole block. The assertion keeps that size within
  // the 16384 bytes the caller provides, and the rest of the block is left as it was.
  static_assert(sizeof info->dev_mode <= kDevModeBlock);
  std::memcpy(context->DevModePtr, &info->dev_mode, sizeof info->dev_mode);
  return TRUE;
}

YORB_EXPORT BOOL GetPrinterDeviceMode32(HWND owner, const char* caption, const char* ini_path, const char* section,
                                        PrintContext* context) {
  return yorb::file::guarded<BOOL>(
      FALSE, [&] { return get_printer_device_mode32(owner, caption, ini_path, section, context); });
}

static HDC get_printer_dc(HWND owner, const char* caption, const char* folder, const char* section, short orientation,
                          short paper_size, short paper_length, short paper_width, const char* port,
                          PrintContext* context) {
  if (!context) return 0;
  auto setting = folder_setting(owner, caption, folder, section, "[Yorb32.DLL GetPrinterDC()]\n");
  if (!setting) return 0;
  auto info = pp::open_printer(setting->device);
  if (!info) {
    OkMessageBox(owner, caption,
                 with_name("[Yorb32.DLL GetPrinterDC()]\nFault OpenPrinter(%s)", setting->device).c_str());
    return 0;
  }
  pp::DevMode mode = info->dev_mode.pub;
  yp::apply_paper_rule(mode, orientation, static_cast<uint16_t>(paper_size), paper_length, paper_width);
  // Refused before a DC is made, so PrinterHdc and GaijiCell keep their earlier values.
  if (!paper_known(owner, caption, mode, "[Yorb32.DLL GetPrinterDC()]\n")) return 0;
  return caller_printer_dc(owner, caption, *setting, std::string(), &mode,
                           "[Yorb32.DLL GetPrinterDC()]\nFault CreateDC()", *context);
}

YORB_EXPORT HDC GetPrinterDC(HWND owner, const char* caption, const char* folder, const char* section,
                             short orientation, short paper_size, short paper_length, short paper_width,
                             const char* port, PrintContext* context) {
  return yorb::file::guarded<HDC>(0, [&] {
    return get_printer_dc(owner, caption, folder, section, orientation, paper_size, paper_length, paper_width, port,
                          context);
  });
}

static BOOL get_printer_dc1(HWND owner, const char* caption, const char* folder, const char* section,
                            PrintContext* context) {
  if (!context) return FALSE;
  auto setting = folder_setting(owner, caption, folder, section, "");
  if (!setting) return FALSE;
  std::vector<char> mode;
  if (!driver_dev_mode(owner, caption, *setting, setting->port, *context, mode)) return FALSE;
  // mode has to outlive this call, which reads the device mode through a pointer into it. The
  // handle itself reaches the caller through PrinterHdc, and only its presence becomes TRUE or
  // FALSE.
  return caller_printer_dc(owner, caption, *setting, setting->port, reinterpret_cast<pp::DevMode*>(mode.data()),
                           "Fault CreateDC()", *context)
             ? TRUE
             : FALSE;
}

YORB_EXPORT BOOL GetPrinterDC1(HWND owner, const char* caption, const char* folder, const char* section,
                               PrintContext* context) {
  return yorb::file::guarded<BOOL>(FALSE, [&] { return get_printer_dc1(owner, caption, folder, section, context); });
}

static BOOL get_printer_device_mode(HWND owner, const char* caption, const char* folder, const char* section,
                                    PrintContext* context) {
  if (!context) return FALSE;
  auto setting = folder_setting(owner, caption, folder, section, "");
  if (!setting) return FALSE;
  // strnlen stops at the end of the array, so a port name that fills OutputPort without a
  // terminator is still read correctly. GetPrinterDC1 does not look at this field and uses the
  // port of the setting.
  std::string port = context->OutputPort[0]
                         ? std::string(context->OutputPort, strnlen(context->OutputPort, sizeof context->OutputPort))
                         : setting->port;
  std::vector<char> mode;
  if (!driver_dev_mode(owner, caption, *setting, port, *context, mode)) return FALSE;
  // Measured on a DC made by an earlier call, if there is one; the mode just fetched is not
  // applied to it. GaijiCell is therefore refreshed even when a null DevModePtr makes the call
  // return FALSE below.
  if (context->PrinterHdc) measure_gaiji(context->PrinterHdc, *context);
  if (!context->DevModePtr) return FALSE;
  // driver_dev_mode hands over a buffer of exactly this size, so the copy cannot read past its
  // end, however small the driver's own mode is.
  std::memcpy(context->DevModePtr, mode.data(), kDevModeBlock);
  return TRUE;
}

YORB_EXPORT BOOL GetPrinterDeviceMode(HWND owner, const char* caption, const char* folder, const char* section,
                                      PrintContext* context) {
  return yorb::file::guarded<BOOL>(FALSE,
                                   [&] { return get_printer_device_mode(owner, caption, folder, section, context); });
}
