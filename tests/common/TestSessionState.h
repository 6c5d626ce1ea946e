#pragma once

#include "session/Session.h"

// A session put straight into the state a case starts from, as the use cases that lead there
// would have left it.
struct TestSessionState {
    static void Put(Session& session, AppState state) { session.SetState(state); }
};
