// Where a printer's documents go: a CUPS queue, sent through libcups as a
// raw job (control codes) or a PDF job, or a folder that receives each
// document as one file, "<time>-<process>-<random>-<n>.prn" (raw) or
// ".pdf". A file appears whole or not at all: it is written under a
// temporary name, flushed and then renamed, never over a file already
// there (a taken name is tried again under a new one).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gdi/printer.h"

namespace platform::print {

struct Port {
  enum class Kind { Cups, Folder } kind;
  std::string queue;             // Cups
  std::filesystem::path folder;  // Folder
};

// nullopt for an empty port, a CUPS port without a queue name, a device
// name ("LPT1:", "COM2", "C:\PRN.TXT": no such device here) and a system
// path on a drive that does not exist.
std::optional<Port> parse_port(const std::string& port);

// Whether documents can go there now: a folder that exists; a queue is
// the scheduler's to answer when the document comes.
bool reachable(const Port& port);

// Hands the document over; false (and nothing half delivered) when the
// queue refuses it or the folder cannot take the file.
bool deliver(const Port& port, const gdi::FinishedDocument& doc);

// The two roads, for the tests.
bool send_to_cups(const std::string& queue, const gdi::FinishedDocument& doc);
bool write_to_folder(const std::filesystem::path& folder, const gdi::FinishedDocument& doc);

}  // namespace platform::print
