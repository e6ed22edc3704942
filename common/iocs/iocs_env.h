// What the keyed-file record layer needs from outside itself: the record
// manager's client, the network check and its interval, the pumped wait,
// memory blocks and the owner name. One replaceable accessor, so tests can
// script statuses, count waits and fail chosen calls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace iocs {

class Env {
 public:
  virtual ~Env() = default;
  virtual int16_t btr_call(uint16_t op, void* pos, void* data, uint32_t* length, void* key, uint8_t key_length,
                           int8_t key_no) = 0;
  virtual int16_t btr_init(const char* options) = 0;
  virtual int16_t btr_stop() = 0;
  // True when the connection has been idle longer than the check interval;
  // every ask restarts the interval.
  virtual bool check_interval_elapsed() = 0;
  // Returns when the file server answers (at once for drive 0); otherwise
  // ends the program.
  virtual void network_check(HWND owner, const char* caption, char* msg, uint8_t drive, const char* path) = 0;
  // Waits `ms` milliseconds keeping the windows alive.
  virtual void wait(HWND owner, const char* caption, char* msg, uint16_t ms) = 0;
  // A zero-filled block, locked; ends the program when there is none.
  virtual uint8_t* alloc_block(HWND owner, const char* caption, uint32_t size, const char* name, HGLOBAL* handle) = 0;
  virtual void free_block(HWND owner, const char* caption, HGLOBAL* handle, const char* name) = 0;
  // The owner name the data files carry (setting OwnerName).
  virtual std::string owner_name() = 0;
};

// The services of the running system.
class SystemEnv : public Env {
 public:
  int16_t btr_call(uint16_t op, void* pos, void* data, uint32_t* length, void* key, uint8_t key_length,
                   int8_t key_no) override;
  int16_t btr_init(const char* options) override;
  int16_t btr_stop() override;
  bool check_interval_elapsed() override;
  void network_check(HWND owner, const char* caption, char* msg, uint8_t drive, const char* path) override;
  void wait(HWND owner, const char* caption, char* msg, uint16_t ms) override;
  uint8_t* alloc_block(HWND owner, const char* caption, uint32_t size, const char* name, HGLOBAL* handle) override;
  void free_block(HWND owner, const char* caption, HGLOBAL* handle, const char* name) override;
  std::string owner_name() override;
};

Env& env();
// Installs another environment (null: the system's); returns the previous.
std::shared_ptr<Env> set_env(std::shared_ptr<Env> e);

}  // namespace iocs
