// The keyed record manager's client interface: the three entry points the
// record layer calls, with the client library's argument lists. Each data
// file is one SQLite database (see STORAGE.md beside this header).
//
// Contract: calls may come from any thread of a process; the manager keeps
// one client per process (its open files, record locks and transaction).
// Buffers are the caller's: the key buffer of BTRCALL must hold the key
// length the file defines for the key number (never more than that is
// written back, whatever `key_length` says), the data buffer
// `*data_length` bytes.
#pragma once
#include <cstdint>

// One record operation: `operation` is the operation code plus its biases,
// `pos_block` the caller's 128-byte position block, `data_length` the data
// buffer's length in and the length returned out, `key_number` the key
// path (or, for open, the open mode). Returns the status (0 = success).
extern "C" int16_t BTRCALL(uint16_t operation, void* pos_block, void* data_buffer,
                           uint32_t* data_length, void* key_buffer, uint8_t key_length,
                           int8_t key_number);

// Starts the client with an option string ("/M:64 /P:4096 ... /T:path").
// Returns 0, or the status of the option that is wrong.
extern "C" int16_t WBTRVINIT(const char* options);

// Puts the complete keyed file `new_file` in place of `data_file` (both
// named as for open), as a create does: neither may be open anywhere, and
// from that check to the rename no process can open the data file (85
// while one would, which then opens the new file). The old file's log,
// index and journals are settled or removed first. Returns 0, 85 when
// either file is open, 12 when the new file is missing, else the error.
extern "C" int16_t BTRREPLACE(const char* new_file, const char* data_file);

// Stops the client: rolls back an open transaction, releases every lock and
// closes every file of this process. Returns 0.
extern "C" int16_t WBTRVSTOP(void);
