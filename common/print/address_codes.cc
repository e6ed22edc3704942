// The control-code sequences of the postcard and the long envelopes.
#include "common/print/address_codes.h"

#include <cstring>
#include <string>

#include "common/print/pass_through_calls.h"
#include "common/util/file/file_messages.h"
#include "common/util/message_box.h"
#include "common/util/runtime/bounded_copy.h"
#include "common/util/text/width.h"
#include "platform/gdi/printer.h"

namespace {

// Prints one address page by sending control codes and text straight to the printer. The exports
// choose stationery and prompt, and print_address opens the page, shows the prompt, sends the
// set-up codes, runs the matching body and closes with a form feed and further codes.
// AddressSender turns digits, margins and feeds into pass-through calls. Nothing is placed by
// coordinates: the order of the sends is the layout, so a moved or dropped send shifts what
// follows.
enum class Stationery { Postcard, Envelope };

// A field of the record as text: up to its NUL, never past its width.
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

// Holds a reference to the caller's record and plain pointers, owning none of them, so it must not
// outlive the print_address call that creates it.
class AddressSender {
 public:
  AddressSender(HDC dc, PrintContext* pc, const HagakiAddress& a) : m_dc(dc), m_pc(pc), m_a(a) {}

  template <size_t N>
  void send(const ControlString<N>& slot) {
    // The pointer starts at the count and drops N, so one function serves slots of different
    // sizes.
    PassThroughControl(m_dc, &slot.count, m_pc);
  }
  void byte(BYTE n) { PassThroughPutC(m_dc, n); }
  void text(const std::string& t) {
    std::string buffer = t;  // converted in place for the printer
    PassThroughPutS(m_dc, buffer.data(), m_pc);
  }
  // The postal-code digit at position k (1 to 8) as one full-width
  // character; a position past the code's end sends an empty text.
  void digit(int k) {
    std::string code = field(m_a.PostalCode);
    char buffer[8] = {};
    // In "123-4567" position 3 is the 3, position 4 the hyphen, which neither body asks for, and
    // position 5 the 4. For the shorter "123-45" position 7 sends nothing.
    if (static_cast<size_t>(k) <= code.size()) buffer[0] = code[k - 1];
    SbcsDbcs(buffer);
    PassThroughPutS(m_dc, buffer, m_pc);
  }
  // A line begins with the margin and, when asked, an advance.
  void start_line(int feed_by = 0) {
    text(std::string(m_a.Margin, ' '));
    if (feed_by) feed(feed_by);
  }
  void plain_digit(int k) {
    text(" ");
    digit(k);
  }
  // A digit between the auxiliary codes 6 and 7.
  void framed_digit(int k) {
    send(codes().CodeAux6);
    digit(k);
    send(codes().CodeAux7);
  }
  // The amount is the operand of the feed code and must follow it directly. Printer type 2 gets a
  // second feed of half the amount, rounded down: 12 becomes 12 + 6, and 5 becomes 5 + 2.
  void feed(int n) {
    send(codes().CodePaperFeed);
    byte(static_cast<BYTE>(n));
    if (m_pc->PrinterType == 2) {
      send(codes().CodePaperFeed);
      byte(static_cast<BYTE>(n / 2));
    }
  }
  const PrinterCodes& codes() const { return m_pc->Codes; }

 private:
  HDC m_dc;
  PrintContext* m_pc;
  const HagakiAddress& m_a;
};

void postcard_body(AddressSender& s, const HagakiAddress& a) {
  const PrinterCodes& c = s.codes();
  // Finishes a line that already holds a digit. It goes back to mode 1 before the new line, so the
  // next digit is not printed in the address's mode.
  auto address_line = [&](const std::string& line) {
    s.send(c.CodeCharMode4);
    s.send(c.CodeAux6);
    s.text(std::string(6, ' ') + line);
    s.send(c.CodeAux7);
    s.send(c.CodeCharMode1);
    s.send(c.CodeNewLine);
  };
  s.start_line();
  // The code runs backwards down the card: "123-4567" prints 7, 6, 5, 4 here and 3, 2, 1 below.
  // The 6 and the 4 share their lines with the two addresses.
  s.plain_digit(8);
  s.send(c.CodeNewLine);
  s.start_line(12);
  s.plain_digit(7);
  address_line(field(a.Address1));
  s.start_line(12);
  s.plain_digit(6);
  s.send(c.CodeNewLine);
  s.start_line(12);
  s.plain_digit(5);
  address_line(field(a.Address2));
  s.start_line(10);
  s.framed_digit(3);
  s.send(c.CodeNewLine);
  s.start_line(12);
  s.framed_digit(2);
  // Mode 2 prints the name cut after 22 bytes, on a whole character; the
  // caller's record keeps the full name.
  std::string name = field(a.Name);
  if (a.NameMode == 2) name = std::string(yorb::runtime::cut_to(name, 22));
  s.send(a.NameMode == 1 || a.NameMode == 2 ? c.CodeCharMode4 : c.CodeCharMode3);
  s.send(c.CodeAux6);
  // The honorific is added after the cut, so a shortened name still carries it.
  s.text(" " + name + "様");
  s.send(c.CodeAux7);
  s.send(c.CodeCharMode1);
  s.send(c.CodeNewLine);
  s.start_line(12);
  s.framed_digit(1);
  s.send(c.CodeNewLine);
  s.send(c.CodeNewLine);
}

void envelope_body(AddressSender& s, const HagakiAddress& a) {
  const PrinterCodes& c = s.codes();
  auto new_lines = [&](int n) {
    for (int i = 0; i < n; ++i) s.send(c.CodeNewLine);
  };
  // Unlike on the postcard, an address takes a line of its own, without a digit or a change of
  // mode.
  auto address_line = [&](const std::string& line) {
    s.start_line();
    s.text(std::string(14, ' ') + line);
    new_lines(1);
  };
  s.start_line();
  s.plain_digit(6);
  new_lines(1);
  address_line(field(a.Address1));
  s.start_line();
  s.plain_digit(5);
  new_lines(1);
  address_line(field(a.Address2));
  s.start_line(6);
  s.framed_digit(3);
  new_lines(2);
  s.start_line(6);
  s.framed_digit(2);
  new_lines(2);
  s.start_line();
  s.send(c.CodeAux6);
  s.digit(1);
  // Mode 2 has no special meaning on envelopes: it falls to the third character mode and the name
  // is printed uncut. The mode is not reset here; print_address does that after the form feed.
  s.send(a.NameMode == 1 ? c.CodeCharMode4 : c.CodeCharMode3);
  s.send(c.CodeAux6);
  s.text(" " + field(a.Name) + "様");
  s.send(c.CodeAux7);
  new_lines(2);
}

void print_address(HWND owner, const char* caption, HDC dc, const HagakiAddress* address, PrintContext* pc,
                   Stationery kind, const char* prompt) {
  if (!address || !pc) return;
  // A page that failed to start is not ended, and the user is not asked for paper.
  if (platform::gdi::start_page(dc) < 1) {
    OkMessageBox(owner, caption, "Fault StartPage()");
    return;
  }
  // The box holds the program until it is answered, so the stationery can be inserted before the
  // first code goes out.
  OkMessageBox(owner, caption, prompt);
  AddressSender s(dc, pc, *address);
  const PrinterCodes& c = pc->Codes;
  s.send(c.CodeCharMode1);
  s.send(c.CodeLineSpacing5);
  s.send(c.CodePageLength);
  // This byte completes the page-length code before it; nothing may be sent between the two.
  s.byte(66);
  s.feed(address->Feed);
  s.send(c.CodeAux2);
  s.send(c.CodeAux4);
  if (kind == Stationery::Postcard) {
    postcard_body(s, *address);
  } else {
    envelope_body(s, *address);
  }
  // The closing codes must go out before end_page, while the page is still open.
  s.send(c.CodeFormFeed);
  s.send(c.CodeCharMode1);
  s.send(c.CodeAux5);
  s.send(c.CodeAux3);
  if (platform::gdi::end_page(dc) < 1) OkMessageBox(owner, caption, "Fault EndPage()");
}

void guarded_print(HWND owner, const char* caption, HDC dc, const HagakiAddress* address, PrintContext* pc,
                   Stationery kind, const char* prompt) {
  yorb::file::guarded(0, [&] {
    // The result is dropped and the exports are void, so the caller receives no status; page
    // faults show only as message boxes.
    print_address(owner, caption, dc, address, pc, kind, prompt);
    return 0;
  });
}

}  // namespace

YORB_EXPORT void Hagaki(HWND owner, const char* caption, HDC dc, const HagakiAddress* address, PrintContext* context) {
  guarded_print(owner, caption, dc, address, context, Stationery::Postcard, "葉書をセットして下さい。");
}

YORB_EXPORT void Letter_L4(HWND owner, const char* caption, HDC dc, const HagakiAddress* address,
                           PrintContext* context) {
  guarded_print(owner, caption, dc, address, context, Stationery::Envelope, "封筒(長４)をセットして下さい。");
}

YORB_EXPORT void Letter_L3(HWND owner, const char* caption, HDC dc, const HagakiAddress* address,
                           PrintContext* context) {
  // Same layout as Letter_L4, with only the prompt differing; an adjustment to the envelope's size
  // has to come from the record's Feed and Margin.
  guarded_print(owner, caption, dc, address, context, Stationery::Envelope, "封筒(長３)をセットして下さい。");
}
