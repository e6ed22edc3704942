// The IOCS_ exports: each turns its seven words into a call of the layer.
#include "common/iocs/iocs.h"

#include "common/iocs/layer.h"
#include "shared/record_codes.h"

namespace {

using Body = int32_t (*)(iocs::Call&);

// Gives the record layer its exported entry points: the macro below generates one function per
// operation, and each passes its seven words and a layer function to run(). There they are packed
// into a Call, and the layer function's result becomes the export's result. An exception stops
// here instead of reaching the caller, who gets B_IO_ERROR both as the result and in the block's
// Status, so the block pointer must be valid.
int32_t run(HWND owner, const char* caption, char* msg, IocsBlock* b, int32_t fn, int16_t file, int8_t key,
            Body body) {
  iocs::Call c{owner, caption, msg, b, fn, file, key};
  try {
    return body(c);
  } catch (...) {
    // Out of memory inside the layer: the call did not happen.
    b->Status = rec::B_IO_ERROR;
    return b->Status;
  }
}

// A Body takes nothing but the Call, so these four wrappers fix the flag that the shared read
// functions need.
int32_t equal(iocs::Call& c) { return iocs::keyed_read(c, true); }
int32_t ranged(iocs::Call& c) { return iocs::keyed_read(c, false); }
int32_t next_extended(iocs::Call& c) { return iocs::extended_read(c, true); }
// Serves three exports; only IOCS_GET_NEXT_EXTENDED passes true.
int32_t other_extended(iocs::Call& c) { return iocs::extended_read(c, false); }

}  // namespace

// The parameter list must stay the same as IOCS_ARGS in the header, which is undefined again at
// the header's end and cannot be reused here.
#define IOCS_EXPORT(name, body)                                                                                   \
  YORB_EXPORT int32_t name(HWND owner, const char* caption, char* msg, IocsBlock* iocs, int32_t function_no,     \
                           int16_t file_no, int8_t key_no) {                                                      \
    return run(owner, caption, msg, iocs, function_no, file_no, key_no, body);                                    \
  }

// Several exports share one body, such as insert and update, and the body receives only the Call.
// Nothing in it names the export that was used, so the caller's FunctionNo has to match the
// operation.
IOCS_EXPORT(IOCS_OPEN, iocs::open)
IOCS_EXPORT(IOCS_CLOSE, iocs::close)
IOCS_EXPORT(IOCS_CREATE, iocs::create)
IOCS_EXPORT(IOCS_STAT, iocs::stat)
IOCS_EXPORT(IOCS_SET_OWNER, iocs::set_owner)
IOCS_EXPORT(IOCS_CLEAR_OWNER, iocs::clear_owner)
IOCS_EXPORT(IOCS_INSERT, iocs::insert_or_update)
IOCS_EXPORT(IOCS_UPDATE, iocs::insert_or_update)
IOCS_EXPORT(IOCS_INSERT_EXTENDED, iocs::insert_extended)
IOCS_EXPORT(IOCS_DELETE, iocs::remove)
IOCS_EXPORT(IOCS_UNLOCK, iocs::unlock)
IOCS_EXPORT(IOCS_BEGIN_TRANSACTION, iocs::transaction)
IOCS_EXPORT(IOCS_END_TRANSACTION, iocs::transaction)
IOCS_EXPORT(IOCS_GET_EQUAL, equal)
IOCS_EXPORT(IOCS_GET_GREATER, ranged)
IOCS_EXPORT(IOCS_GET_GREATER_OR_EQUAL, ranged)
IOCS_EXPORT(IOCS_GET_LESS_THAN, ranged)
IOCS_EXPORT(IOCS_GET_LESS_THAN_OR_EQUAL, ranged)
IOCS_EXPORT(IOCS_GET_NEXT, iocs::path_read)
IOCS_EXPORT(IOCS_GET_PREVIOUS, iocs::path_read)
IOCS_EXPORT(IOCS_GET_FIRST, iocs::path_read)
IOCS_EXPORT(IOCS_GET_LAST, iocs::path_read)
IOCS_EXPORT(IOCS_GET_DIRECT, iocs::get_direct)
IOCS_EXPORT(IOCS_GET_POSITION, iocs::get_position)
IOCS_EXPORT(IOCS_STEP_FIRST, iocs::step)
IOCS_EXPORT(IOCS_STEP_NEXT, iocs::step)
IOCS_EXPORT(IOCS_STEP_PREVIOUS, iocs::step)
IOCS_EXPORT(IOCS_GET_NEXT_EXTENDED, next_extended)
IOCS_EXPORT(IOCS_GET_PREVIOUS_EXTENDED, other_extended)
IOCS_EXPORT(IOCS_STEP_NEXT_EXTENDED, other_extended)
IOCS_EXPORT(IOCS_STEP_PREVIOUS_EXTENDED, other_extended)
IOCS_EXPORT(IOCS_RESET, iocs::reset_or_stop)
IOCS_EXPORT(IOCS_STOP, iocs::reset_or_stop)
IOCS_EXPORT(IOCS_INITIATE, iocs::initiate)
IOCS_EXPORT(IOCS_WBTRVSTOP, iocs::stop_client)
IOCS_EXPORT(IOCS_TERMINATE, iocs::terminate)

YORB_EXPORT void IOCS_ERROR(HWND owner, const char* caption, char* msg, IocsBlock* iocs, int32_t function_no,
                            int16_t file_no, int8_t key_no) {
  // Does not go through run(), as there is no status to return: here the block's Status is the
  // input to the report.
  iocs::Call c{owner, caption, msg, iocs, function_no, file_no, key_no};
  iocs::report(c);
}
