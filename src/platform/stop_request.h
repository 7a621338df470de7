// Requests from outside to stop the process: SIGTERM and SIGINT on POSIX; Ctrl-C, Ctrl-Break and closing the
// console on Windows. A program that must stop cleanly (a server that still has rows to write) catches them.
#pragma once

namespace quendra::platform {

// From now on the first request only sets the flag stop_requested() reports; the program polls it and stops
// in its own time. A second request ends the process as the system would have without this call.
void catch_stop_requests();
bool stop_requested();

}  // namespace quendra::platform
