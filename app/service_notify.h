// Tells the service manager how the add-on is: systemd starts a Type=notify
// service with $NOTIFY_SOCKET set and takes it as started at "READY=1"; a
// "STATUS=..." line is what `systemctl status` shows. Without $NOTIFY_SOCKET
// nothing is sent, and Windows has no such manager.
#pragma once

// Sends `state` ("READY=1\nSTATUS=...", one assignment a line) as one
// datagram to $NOTIFY_SOCKET. Failures are ignored: the add-on runs the same
// whether or not anyone listens.
#ifdef _WIN32
inline void notify_service(const char*) {}
#else
void notify_service(const char* state);
#endif
