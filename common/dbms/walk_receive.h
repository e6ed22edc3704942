// Internal to the suite: a walk that asked for its next batch ahead takes
// in what of it has arrived while it works through the current one. The
// server writes a batch into the connection's socket as it computes it and
// stops when the socket is full; read here, it goes on computing.
#pragma once
#include "shared/dbms_block.h"
#include "shared/export.h"

// Reads what has arrived on the block's connection into libpq's own
// buffer and parses it, without waiting. Nothing happens unless a
// statement is in flight on a sound connection and bytes are waiting: a
// closed or failed connection is left for the walk's next fetch to find,
// which answers it exactly as it would have without this call.
YORB_EXPORT void DBMS_WALK_RECEIVE(const DbmsBlock* block);
