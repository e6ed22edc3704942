// The Btrieve requester's stop as DBMS_WBTRVSTOP calls it. The record
// manager's stand-in provides WBTRVSTOP; tests may put another in its place.
#pragma once

namespace dbms {

using BtrieveStop = int (*)();

// The stop in use. Without a requester linked into the process the stop
// answers 20 (B_RECORD_MANAGER_INACTIVE).
int btrieve_stop();

// Replaces the stop (null: back to the requester's). Returns the previous.
BtrieveStop set_btrieve_stop(BtrieveStop stop);

}  // namespace dbms
