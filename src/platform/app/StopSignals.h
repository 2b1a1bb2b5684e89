#pragma once
// StopSignals: the system's requests to end the program taken as a quit, for as long as one is alive, so
// that the run ends as a player's quit ends it (what is being recorded kept, the preferences saved):
// SIGTERM (a shutdown, a supervisor, `kill`), SIGHUP (the terminal or the session closing) and SIGINT
// (Ctrl+C). A second request ends the program at once, as it would have without this. The handler only
// notes the signal; the loops look at Requested() between ticks and frames. A browser page has no signals.
#include <csignal>

namespace platform {

class StopSignals {
public:
    StopSignals();
    /// The handlers that were there before are put back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// The signal that asked the program to end since the last StopSignals was made; 0 when none has.
    static int Requested();
    /// "SIGTERM", "SIGHUP", "SIGINT": the signal's name as a log line says it.
    static const char* Name(int signal);

private:
#ifndef __EMSCRIPTEN__
    struct sigaction before[3] = {};
#endif
};

}  // namespace platform
