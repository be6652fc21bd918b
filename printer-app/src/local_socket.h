// The server's local socket, through which the sub-commands (submit, jobs,
// status, shutdown, ...) reach it. PAPPL 1.3.1 names it after the program
// and puts it in one place per user: /run/PROGRAM.sock for root,
// TMPDIR/PROGRAMUID.sock for others; so every server root starts, whatever
// its folders, would take the same socket from the others. Here a server's
// socket is DIR/PROGRAM.sock, DIR being the first of
//   -o socket-directory=DIR, $INKBAND_PRINTER_APP_SOCKET_DIR,
//   systemd's $RUNTIME_DIRECTORY (the unit's RuntimeDirectory=),
//   the spool folder, when -o spool-directory names one,
// and PAPPL's own place when none is given. The sub-commands look for their
// user's own server where PAPPL does, then in $INKBAND_PRINTER_APP_SOCKET_DIR,
// else in the service's folder (/run/inkband-printer-app) when its socket is
// there, else in /run as PAPPL does.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "command_line.h"

namespace inkband::printer_app {

inline constexpr const char* kSocketDirectoryVariable = "INKBAND_PRINTER_APP_SOCKET_DIR";
inline constexpr const char* kServiceSocketDirectory = "/run/inkband-printer-app";

// The folder of a server's socket from its options and environment, as
// above; empty for PAPPL's own place.
std::string ServerSocketDirectory(int num_options, cups_option_t* options);

// Before papplMainloop: steers PAPPL to the socket chosen above, the
// server's own or the one a sub-command looks for. PAPPL takes a root
// process's socket folder from SNAP_COMMON (meant for snaps; PAPPL reads it
// nowhere else once the state file and spool folder are given, as the app
// always gives them). Returns false, after a message, for a folder whose
// socket name is too long for a socket address.
bool DirectLocalSocket(const CommandLine& command);

// For a server not run as root, whose socket PAPPL puts in the temporary
// folder under the user's id: also listen on DIR/PROGRAM.sock.
bool AddLocalSocketListener(pappl_system_t* system, const CommandLine& command);

}  // namespace inkband::printer_app
