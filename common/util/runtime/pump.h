// The loop pieces every wait of the suite is built from: pump-all (empty the
// thread's queue, dispatching each message) and a wait that blocks on the
// queue with a time-out, so no wait ever spins a core.
//
// Calling thread: the user-interface thread that owns the windows.
#pragma once
#include <functional>

#include "platform/win/message_queue.h"
#include "platform/win/types.h"

namespace yorb::runtime {

// How long a wait sleeps on an empty queue before it looks at its condition
// again (a flag may also change outside the queue: shared memory, another
// program).
inline constexpr DWORD kWaitSliceMs = 100;

// What a hook that sees each message before it is translated decides:
// dispatch it as usual, drop it (the hook took care of it), or drop it and
// end the pass, leaving later messages queued.
enum class HookAnswer { Dispatch, Handled, Stop };
using MessageHook = std::function<HookAnswer(const platform::win::MSG&)>;

enum class PumpEnd { Empty, Quit, Stopped };

// Takes, translates and dispatches every waiting message until the queue is
// empty (Empty) or the hook stops the pass (Stopped). A quit message ends
// the pass and is posted again, so that the outer loop still sees it (Quit).
PumpEnd pump_all(const MessageHook& hook = {});

// Blocks until a message arrives or kWaitSliceMs have passed.
void wait_for_messages();

// Pumps until `done()` holds: done is tested first, then after every
// message, so messages behind the one that ended the wait stay queued; on
// an empty queue the thread waits. False when a quit message
// ended the wait (posted again for the outer loop). A hook's Stop drops
// the message, as Handled does.
bool pump_while_not(const std::function<bool()>& done, const MessageHook& hook = {});

}  // namespace yorb::runtime
