// The start-up configuration.
#include "product/setup/control_get.h"

#include <cmath>
#include <cstring>

#include "common/util/number/number_text.h"
#include "common/util/sysinfo/drive_letter.h"
#include "common/util/sysinfo/identity.h"
#include "common/util/text/trim_cut.h"
#include "platform/fs/drives.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/setup/session_state.h"

namespace setup {
namespace {

constexpr const char* kAssociationName = "ホルタ連";
constexpr const char* kNoServerInformation = "nothing";

// The size field goes in by address and may come back changed, so it is set to 99 again before
// each call.
void read_computer_name(PCC& pcc) {
  pcc.ComputerNameSize = 99;
  GetCompName(0, pcc.MsgCaption, pcc.ComputerName, &pcc.ComputerNameSize);
}

// The array reference lets the compiler supply the field's width; a plain pointer does not match
// this template.
template <std::size_t N>
void put_text(char (&field)[N], const char* text) {
  copy_bounded(field, N, text);
}

// ConnParam holds pointers into the block's own buffers, not copies. PgHost and DbName are filled
// by the caller and seen through these pointers, even when changed later; a block copied elsewhere
// would still point at the old one.
void set_connection(DbmsBlock& block, const SharedSession& session) {
  put_text(block.PgPort, kDatabasePort);
  put_text(block.PgOptions, "");
  put_text(block.PgTty, "");
  put_text(block.DbUser, session.LoginID);
  put_text(block.DbPassword, session.LoginPW);
  block.ConnParam[kParamHost] = block.PgHost;
  block.ConnParam[kParamPort] = block.PgPort;
  block.ConnParam[kParamOptions] = nullptr;
  block.ConnParam[kParamTty] = nullptr;
  block.ConnParam[kParamDbName] = block.DbName;
  block.ConnParam[kParamUser] = block.DbUser;
  block.ConnParam[kParamPassword] = block.DbPassword;
}

}  // namespace

uint8_t terminal_number(const char* computer_name) {
  double value = (computer_name && computer_name[0]) ? StrToDbl(computer_name + 1) : 0.0;
  double magnitude = std::fabs(value);
  // Out of the 32-bit range the conversion gives the "indefinite" integer
  // 0x80000000, whose low byte is 0.
  uint32_t whole = magnitude < 2147483648.0 ? static_cast<uint32_t>(magnitude) : 0x80000000u;
  // The low byte is taken before the range test: "A12" gives 12 and terminal 11, "A260" gives 4
  // and terminal 3, while "A300" gives 44, which falls back to 1 and terminal 0.
  uint8_t byte = static_cast<uint8_t>(whole & 0xFF);
  if (byte < 1 || byte > 20) byte = 1;
  return static_cast<uint8_t>(byte - 1);
}

void control_get(PCC& pcc, HWND owner) {
  SharedSession& session = shared_session();
  put_text(pcc.MsgCaption, kProductTitle);
  read_computer_name(pcc);
  put_text(pcc.DataFolder, kDataFolder);

  // The box only informs: the steps below still run with the host name as it stands.
  if (std::strncmp(session.VuskHostName, kNoServerInformation, sizeof session.VuskHostName) == 0)
    platform::win::message_box(owner, "サーバー情報を取得出来ません", pcc.MsgCaption, platform::win::MB_OK);

  DbmsBlock* blocks[] = {&pcc.Dbms1, &pcc.Dbms2, &pcc.Dbms3};
  // Switch 0 puts connection 1 on this machine and connections 2 and 3 on the named server; switch
  // 1 swaps them. With another value the hosts, database names and association name keep what they
  // held.
  if (session.EnvironmentSw == 0 || session.EnvironmentSw == 1) {
    const char* local = "localhost";
    const char* first = session.EnvironmentSw == 0 ? local : session.VuskHostName;
    const char* others = session.EnvironmentSw == 0 ? session.VuskHostName : local;
    put_text(pcc.AssociationName, kAssociationName);
    put_text(pcc.Dbms1.PgHost, first);
    put_text(pcc.Dbms2.PgHost, others);
    put_text(pcc.Dbms3.PgHost, others);
    for (DbmsBlock* b : blocks) put_text(b->DbName, kDatabaseName);
  }
  for (DbmsBlock* b : blocks) set_connection(*b, session);
  session.MemberCode = 1;

  // MsgBuf serves as scratch space for the trimmed folder, so a message left there is lost.
  BlankCut(owner, pcc.MsgCaption, pcc.DataFolder, pcc.MsgBuf, 2);
  put_text(pcc.DataFolder, pcc.MsgBuf);

  pcc.FixedDrive = static_cast<char>(DriveLetter(platform::fs::DRIVE_FIXED));
  pcc.RemovableDrive = static_cast<char>(DriveLetter(platform::fs::DRIVE_REMOVABLE));
  pcc.TerminalNo = terminal_number(pcc.ComputerName);
  read_computer_name(pcc);

  pcc.ConfigMark = 2;
  // data_create picks the font from this type before it reads the INI file, so it has to be set
  // here.
  pcc.Print.PrinterType = 1;
  pcc.Iocs.NetCheckDrive = 0;
}

}  // namespace setup
