/*
 * Writes help text to standard output, each block opened by an empty line that sets it apart from
 * what was printed before. The server text is fixed, while the app's option text is put together
 * at run time from the preset table, so a preset added there shows up without an edit here. The
 * two functions share no state and can be called in either order.
 */
#include "command_line_help.h"

#include <cstdio>
#include <string>

#include "driver/printer_driver.h"
#include "inkband/print_modes.h"

namespace inkband::printer_app {

// The defaults quoted here are plain text, not read from the code that applies them, so a default
// changed elsewhere has to be changed here as well.
void PrintServerOptions() {
    std::puts("");
    std::puts("Copies (submit): -n COPIES or -c COPIES, the same as -o copies=COPIES.");
    std::puts("");
    std::puts("Server options (server -o NAME=VALUE):");
    std::puts("  server-port=N            TCP port; the first free one from 8000 when absent or 0");
    std::puts("  listen-hostname=NAME     address to listen on: localhost (default), * for every address");
    std::puts("  server-hostname=NAME     the host name in printer URIs");
    std::puts("  spool-directory=DIR      job files (created when missing)");
    std::puts("  state-file=FILE          printers and their defaults, kept across restarts");
    std::puts("  log-file=FILE            - for stderr, syslog; default: in the spool directory");
    std::puts("  log-level=LEVEL          fatal, error, warn (default), info, debug");
    std::puts("  auth-service=NAME        PAM service that checks passwords over TCP");
    std::puts("  admin-group=GROUP        who may administer printers and see previews");
    std::puts("  server-options=LIST      PAPPL's: web-security, no-tls, raw-socket, ...");
    std::puts("  threads=N                threads each job builds rows with (default 0: one per core)");
    std::puts("  memory-limit=SIZE        memory all jobs' decoded pages share (default 384M)");
    std::puts("  device-timeout=SECONDS   a device taking no data that long aborts its job (default 300)");
    std::puts("  preview-directory=DIR    page previews and ink figures (default: previews in the spool)");
    std::puts("  preview-space=SIZE       the previews' room per printer (default 100M; 0: no previews)");
    std::puts("  preview-days=N           days a job's previews are kept at most (default 7)");
}

void PrintAppOptions() {
    std::string modes = kAutoMode;
    // The comma goes before each preset, so the list never ends in one: presets A and B give
    // kAutoMode's text followed by ",A,B", and an empty table leaves kAutoMode alone.
    for (const host::ModePreset& preset : host::ModePresets()) modes += std::string(",") + preset.name;
    std::puts("");
    std::puts("Options of this printer application:");
    std::printf("  -o %s=%s (submit)\n", kModeAttribute, modes.c_str());
    std::printf("  -o %s-default=%s (modify)\n", kModeAttribute, modes.c_str());
}

}  // namespace inkband::printer_app
