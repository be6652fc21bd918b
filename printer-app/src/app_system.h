// The printer application's system: created from the command line's -o
// options by papplMainloop's system callback.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

// The footer of every web page; PAPPL 1.3 needs one.
extern const char* const kFooterHtml;

// Options (-o NAME=VALUE):
//   server-port=N         TCP port (0 or absent: the first free one from 8000)
//   listen-hostname=NAME  address to listen on; "localhost" by default, "*" for every address
//   server-hostname=NAME  the host name in printer URIs
//   spool-directory=DIR   job files (created when missing)
//   log-file=FILE         "-" for stderr, "syslog"; by default FILE in the spool directory
//   log-level=LEVEL       fatal, error, warn (default), info, debug
//   state-file=FILE       printers and their defaults, loaded at start and saved on change
//   socket-directory=DIR  the folder of the local socket (local_socket.h)
//   auth-service=NAME     PAM service that checks users' passwords for printing and administration over TCP
//   admin-group=GROUP     group whose members may administer the printers and see the web pages and previews
//   server-options=LIST   PAPPL's: web-remote, web-security, web-network, no-web-interface, ...
//   device-timeout=SECONDS  how long a device (a socket:// printer) may take no data before its
//                         job is aborted; 300 by default (driver/job_output.h)
//   preview-directory, preview-space, preview-days: the page previews (previews/preview_service.h)
//   threads=N             threads each job builds its rows with, 0 (default) one per core
//   memory-limit=SIZE     the memory every job's and print preview's decoded pages share
//                         (memory_budget.h), in MB or with a K, M or G suffix; default 384M
// Returns null, after a message on stderr, for a bad value.
pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* data);

}  // namespace inkband::printer_app
