// The operations of the manager on the client of this process. BTRCALL
// decodes the operation code into a Call and runs it through an Engine
// while it holds the client's lock; waits for locks release it.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/btrieve/client.h"

namespace btrieve {

struct Call {
  int base = 0;         // operation without biases
  int lock = 0;         // 0 or the lock bias (100, 200, 300, 400)
  bool key_only = false;  // the get-key bias
  bool concurrent = false;  // a concurrent transaction (begin + 1000)
  uint8_t* pos = nullptr;
  uint8_t* data = nullptr;
  uint32_t* length = nullptr;  // never null
  uint8_t* key = nullptr;
  uint8_t key_length = 0;
  int8_t key_no = 0;
};

// Splits an operation code. Returns false when the biases do not fit the
// operation.
bool decode_operation(uint16_t code, Call& call);

class Engine {
 public:
  Engine(ClientState& client, std::unique_lock<std::mutex>& lock) : m_c(client), m_lock(lock) {}
  int16_t run(Call& call);

  // Closes every file, rolls back the transaction and drops every lock.
  void reset();
  // Puts the new file in place of the data file (BTRREPLACE).
  int16_t replace(const std::string& new_file, const std::string& data_file);

 private:
  int16_t dispatch(Call& call);

  // Files.
  int16_t open(Call& call);
  int16_t close(Call& call);
  int16_t create(Call& call);
  int16_t stat(Call& call);
  int16_t set_owner(Call& call);
  int16_t clear_owner(Call& call);
  int16_t version(Call& call);
  int16_t bring_up_to_date(SharedFile& f, const std::string& owner, bool exclusive);
  int16_t set_directory(Call& call);
  int16_t get_directory(Call& call);

  // Records.
  int16_t get(Call& call);
  int16_t step(Call& call);
  int16_t get_direct(Call& call);
  int16_t get_position(Call& call);
  int16_t insert(Call& call);
  int16_t update(Call& call);
  int16_t remove(Call& call);
  int16_t unlock(Call& call);
  int16_t get_extended(Call& call);
  int16_t insert_extended(Call& call);

  // Transactions.
  int16_t begin_transaction(Call& call);
  int16_t end_transaction(bool commit);

  // Helpers shared by the operations.
  Handle* handle_of(const uint8_t* pos_block);
  // Checks that no other process has the file in a transaction and that no
  // group commit is left to settle on it; inside this process's
  // transaction, enlists the file; for a write outside one, takes the
  // storage's write lock until the call ends (finish_plain_writes). `wait`
  // waits for another process's transaction to end instead of answering 85.
  int16_t touch(Handle& h, bool write, bool wait);
  // Commits the writes of this call made outside a transaction; the
  // call's status, or the commit's failure.
  int16_t finish_plain_writes(int16_t status);
  // Takes the record lock that `lock_bias` asks for. `taken` is set when
  // the lock is new: the row read before it may have been changed and
  // released by another process meanwhile, so the caller reads it again.
  int16_t lock_record(Handle& h, int64_t pos, int lock_bias, bool& taken);
  bool locked_by_other(Handle& h, int64_t pos);
  void release_record(SharedFile& f, int64_t pos);
  // The lock of a record just written: released once the write is committed.
  void release_written(SharedFile& f, int64_t pos);
  void release_locks(Handle& h);
  void release_transaction_locks();
  void close_handle(uint32_t id);
  void drop_if_unused(const std::shared_ptr<SharedFile>& f);
  // The lock descriptor of a file this process has open, else null.
  LockFile* lock_file_here(const std::string& path);
  // Takes the open byte of the file at `path` (whose stat is `st`)
  // exclusively into `held`: that proves it open nowhere. `io_error`
  // answers a failure to open it.
  int16_t hold_unopened(const std::string& path, const struct stat& st, LockFile& held, int16_t io_error);
  // The same for a data file about to be replaced, whose unfinished group
  // commits are settled first.
  int16_t hold_data_file(const std::string& path, const struct stat& st, LockFile& held, int16_t io_error);
  // Sleeps between tries of a wait with the client's lock released; false
  // when the handle went away meanwhile.
  bool pause(uint32_t handle_id, int& tries);

  // Record helpers.
  int16_t put_record(Call& call, const RowView& row);
  int16_t check_key_buffer(Call& call, const KeyDef& key);
  void put_key(Call& call, const KeyDef& key, const uint8_t* record);
  int16_t build_keys(SharedFile& f, const uint8_t* record, std::vector<KeyColumn>& keys);
  int16_t check_record_length(const FileDef& def, uint32_t length);
  int16_t assign_autoincrement(SharedFile& f, std::string& record);
  int16_t insert_one(Handle& h, const uint8_t* data, uint32_t length, int key_no, int64_t& pos, std::string& key_sort,
                     int64_t& key_seq);
  void set_current(Handle& h, const RowView& row, int key);
  int16_t stand_on_damaged(Handle& h, const RowView& row, int key, int16_t status);
  // The handle of a write: 3 without one, 46 when it may only read, 8 when
  // the write needs a current record and there is none.
  Handle* writer_of(Call& call, int16_t& status, bool needs_record = false);
  int16_t write_path(Call& call, const FileDef& def, int& key);
  // The position after a write on key path `key`.
  void set_written(Handle& h, int key, const std::string& sort, int64_t seq, int64_t pos);

  ClientState& m_c;
  std::unique_lock<std::mutex>& m_lock;
  std::vector<std::shared_ptr<SharedFile>> m_plain_writes;
  std::vector<std::pair<SharedFile*, int64_t>> m_written_locks;
};

}  // namespace btrieve
