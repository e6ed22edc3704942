// Record locks on the database: every row's exflag holds 0 (free), the
// SessionId of the work area that holds it, or 1 (held for exclusive use).
// A claim and a keyed update test exflag in the same statement that
// changes it, so two work areas can never both come to hold one row and an
// update never overwrites a row another work area holds.
#pragma once
#include <cstdint>
#include <string>

#include "product/tables/dispatch/request.h"

namespace dispatch {

inline constexpr uint32_t kRowFree = 0;
inline constexpr uint32_t kRowExclusive = 1;

// The lock rules of a keyed read whose row has just been converted (its
// exflag in the block's RowExflag): 46 for a row held for exclusive use,
// 84 for a row another work area holds (unless Extra is set), else, for a
// read with a bias, the claim of a free row, which converts the row again
// as the claim found it. Returns the Status.
int16_t apply_read_locks(const Request& r);

// A keyed update (its statement built from the record) that changes the
// row only while it is free or this work area's. A row held elsewhere gets
// 84 (46 when held for exclusive use) and is left as it was.
int16_t guarded_update(const Request& r);

// " AND exflag IN ('0', '<id>')": the condition that the row is free or
// held by `session_id`.
std::string holder_condition(uint32_t session_id);

// Puts the holder condition and `tail` in front of the ";" that ends the
// block's statement. False (statement unchanged) when it does not end so
// or they do not fit.
bool add_holder_condition(DbmsBlock& block, uint32_t session_id, const char* tail = "");

}  // namespace dispatch
