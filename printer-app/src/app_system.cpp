/*
 * Builds the PAPPL system that papplMainloop runs: either a bare one that can only list drivers,
 * or the full print server. For a server, CreateSystem goes through the -o options first, then
 * creates the system and its listeners, registers the drivers, loads the saved printers and takes
 * up interrupted jobs. The small parsers report failure by their result and leave the output value
 * alone, so a default set beforehand stays in force. The order of the later steps matters, because
 * PAPPL calls PrinterCreated for the printers it makes while the state file loads.
 */
#include "app_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line.h"
#include "deferred_save.h"
#include "dnssd_announcement.h"
#include "driver/document_filter.h"
#include "driver/job_options.h"
#include "driver/job_output.h"
#include "driver/job_recovery.h"
#include "driver/printer_driver.h"
#include "inkband/version.h"
#include "local_socket.h"
#include "memory_budget.h"
#include "previews/preview_pages.h"
#include "previews/preview_service.h"
#include "server_memory.h"
#include "size_option.h"
#include "strings_registration.h"
#include "supplies/ink_page.h"
#include "supplies/ink_supplies.h"
#include "without_avahi.h"

namespace inkband::printer_app {

// Joined at compile time, so the version macro has to be a string literal.
const char* const kFooterHtml = "inkband printer application " INKBAND_VERSION_STRING;

namespace {

// Starts the messages on stderr and also forms file names: the default log file, and outside root
// the spool folder and state file. Changing it would make a user's server look for its saved
// printers under another name. The root paths are spelled out separately and would not follow.
constexpr const char* kAppName = "inkband-printer-app";


// Gives null when the option is absent. The text belongs to the options array and is valid only as
// long as that array is.
const char* Option(const char* name, int count, cups_option_t* options) {
    return cupsGetOption(name, count, options);
}

// The match is exact and case-sensitive. An unknown word leaves `level` as the caller set it.
bool ParseLogLevel(const char* text, pappl_loglevel_t& level) {
    struct Name {
        const char* text;
        pappl_loglevel_t level;
    };
    static constexpr Name kLevels[] = {{"fatal", PAPPL_LOGLEVEL_FATAL}, {"error", PAPPL_LOGLEVEL_ERROR},
                                       {"warn", PAPPL_LOGLEVEL_WARN},   {"info", PAPPL_LOGLEVEL_INFO},
                                       {"debug", PAPPL_LOGLEVEL_DEBUG}};
    for (const Name& name : kLevels) {
        if (std::strcmp(text, name.text) == 0) {
            level = name.level;
            return true;
        }
    }
    return false;
}

// A whole number from `low` to `high`, nothing after it.
bool ParseWhole(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // No digits at all leaves end at text, and "80a" stops at the "a"; both are refused. A number
    // too large for long comes back from strtol as the largest or smallest long, which the range
    // test then turns away, so errno need not be read. The cast below is safe because low and high
    // are ints.
    if (end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// PAPPL's own server-options keywords.
pappl_soptions_t ServerOptions(const char* list) {
    // These three hold when the option is absent, and are also the starting point for a given
    // list, which adds to them or takes from them.
    pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_LOG;
    if (list == nullptr) return options;
    struct Keyword {
        const char* text;
        pappl_soptions_t set;
        pappl_soptions_t clear;
    };
    // Each keyword first clears the bits in `clear`, then sets those in `set`. The mask of "none"
    // has every bit on, so it wipes the defaults and whatever came before it.
    static constexpr Keyword kKeywords[] = {
        {"none", PAPPL_SOPTIONS_NONE, ~pappl_soptions_t{0}},
        {"dnssd-host", PAPPL_SOPTIONS_DNSSD_HOST, 0},
        {"no-multi-queue", 0, PAPPL_SOPTIONS_MULTI_QUEUE},
        {"raw-socket", PAPPL_SOPTIONS_RAW_SOCKET, 0},
        {"usb-printer", PAPPL_SOPTIONS_USB_PRINTER, 0},
        {"no-web-interface", 0, PAPPL_SOPTIONS_WEB_INTERFACE},
        {"web-log", PAPPL_SOPTIONS_WEB_LOG, 0},
        {"web-network", PAPPL_SOPTIONS_WEB_NETWORK, 0},
        {"web-remote", PAPPL_SOPTIONS_WEB_REMOTE, 0},
        {"web-security", PAPPL_SOPTIONS_WEB_SECURITY, 0},
        {"no-tls", PAPPL_SOPTIONS_NO_TLS, 0},
    };
    std::string rest(list);
    // Words apply from left to right, so order counts: "none,web-remote" leaves web-remote alone,
    // while "web-remote,none" leaves nothing. Each pass cuts one word off the front; without a
    // comma, substr takes the whole rest and the loop ends.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string word = rest.substr(0, comma);
        for (const Keyword& keyword : kKeywords) {
            // A word that matches no keyword changes nothing and gives no message.
            if (word == keyword.text) options = (options & ~keyword.clear) | keyword.set;
        }
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return options;
}

// The folder of the state file a server run as root keeps by default, the
// one the service's StateDirectory= makes.
constexpr const char* kSystemStateDirectory = "/var/lib/inkband-printer-app";

// Where printers and job files live when no option says: the system's
// folders when run as root, the user's configuration folder otherwise.
std::string DefaultLocation(const char* rootPath, const char* userSuffix) {
    if (getuid() == 0) return rootPath;
    std::string base;
    // An empty variable counts as unset, here and for HOME. Otherwise the result would be a path
    // directly under the root folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::string(home) + "/.config";
        // The result is not checked: the folder usually exists already, and if it cannot be made,
        // creating the spool directory inside it fails with a message.
        mkdir(base.c_str(), 0700);
    } else {
        base = papplGetTempDir();
    }
    // With HOME=/home/u and no XDG_CONFIG_HOME, the suffix ".d" gives
    // /home/u/.config/inkband-printer-app.d and ".state" gives the state file beside it.
    return base + "/" + kAppName + userSuffix;
}

// `drivers` asks a system for its drivers only: it gets one that keeps
// nothing, so that listing them touches no folder, state or log of a server.
pappl_system_t* ListingSystem() {
    pappl_system_t* system = papplSystemCreate(PAPPL_SOPTIONS_NONE, "inkband printer app", 0, nullptr,
                                               papplGetTempDir(), "-", PAPPL_LOGLEVEL_ERROR, nullptr, false);
    if (system != nullptr) {
        papplSystemSetPrinterDrivers(system, DriverCount(), Drivers(), /*autoadd_cb=*/nullptr, nullptr,
                                     DriverCallback, nullptr);
    }
    return system;
}

// Makes only the last folder of the path, open to its owner alone; the parents must exist. A
// folder that is already there counts as success and keeps its mode.
bool EnsureDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "%s: cannot create the spool directory '%s': %s\n", kAppName, path.c_str(),
                 std::strerror(errno));
    return false;
}

// Every printer PAPPL creates, at start from the state file or added while
// the server runs: its preview and ink pages, and its DNS-SD announcement.
void PrinterCreated(pappl_printer_t* printer, void* data) {
    AddPreviewPages(printer, data);
    AddInkPage(printer);
    AnnounceCreatedPrinter(printer);
}

}  // namespace

// `data` must point at the CommandLine of this run. The caller gets the system on success. Until
// papplSystemCreate succeeds, a bad value can simply return null; after it, a failing step must
// delete the system first.
pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* data) {
    const CommandLine& command = *static_cast<const CommandLine*>(data);
    if (!command.Serving()) return ListingSystem();
    // A sub-command that finds no server starts one of its own ("server -o
    // private-server=true", no other options). Run as root it would take the
    // system's folders and state, which the service's account owns.
    if (getuid() == 0 && cupsGetOption("private-server", num_options, options) != nullptr) {
        std::fprintf(stderr, "%s: no server is running (systemctl start inkband-printer-app, or run `%s server` "
                     "with its options)\n", kAppName, command.Program().c_str());
        return nullptr;
    }
    pappl_loglevel_t logLevel = PAPPL_LOGLEVEL_WARN;
    if (const char* level = Option("log-level", num_options, options); level != nullptr && !ParseLogLevel(level, logLevel)) {
        std::fprintf(stderr, "%s: bad log-level '%s': fatal, error, warn, info or debug\n", kAppName, level);
        return nullptr;
    }
    // Stays 0 without the option, which has PAPPL pick a free port.
    int port = 0;
    if (const char* text = Option("server-port", num_options, options); text != nullptr && !ParseWhole(text, 0, 65535, port)) {
        std::fprintf(stderr, "%s: bad server-port '%s': a port number, 0 for the first free one\n", kAppName, text);
        return nullptr;
    }
    if (const char* text = Option("device-timeout", num_options, options)) {
        int seconds = 0;
        if (!ParseWhole(text, 1, 86400, seconds)) {
            std::fprintf(stderr, "%s: bad device-timeout '%s': seconds, from 1 to 86400\n", kAppName, text);
            return nullptr;
        }
        SetDeviceTimeout(seconds);
    }
    if (const char* text = Option("threads", num_options, options)) {
        int threads = 0;
        if (!ParseWhole(text, 0, 256, threads)) {
            std::fprintf(stderr, "%s: bad threads '%s': from 0 (one per core) to 256\n", kAppName, text);
            return nullptr;
        }
        SetJobThreads(threads);
    }
    const char* spoolOption = Option("spool-directory", num_options, options);
    // Settled before the previews and the log file, since both take this path for their defaults.
    // The folder must exist by the time PAPPL and the log use it.
    const std::string spool = spoolOption != nullptr ? spoolOption : DefaultLocation("/var/spool/inkband-printer-app", ".d");
    if (!EnsureDirectory(spool)) return nullptr;
    const std::optional<PreviewSettings> previews = PreviewSettingsFrom(num_options, options, spool);
    if (!previews) return nullptr;
    if (const char* limit = Option("memory-limit", num_options, options)) {
        const std::optional<std::uintmax_t> bytes = ParseSizeOption(limit);
        // Zero is refused as well as text that does not parse. Without the option the budget keeps
        // the limit it already has.
        if (!bytes || *bytes == 0) {
            std::fprintf(stderr, "%s: bad memory-limit '%s': a size in MB, or with K, M or G, above 0\n", kAppName,
                         limit);
            return nullptr;
        }
        ServerMemoryBudget().SetLimit(*bytes);
    }
    const char* logOption = Option("log-file", num_options, options);
    const std::string logFile = logOption != nullptr ? logOption : spool + "/" + kAppName + ".log";
    const char* stateOption = Option("state-file", num_options, options);
    // Needed only for root's default path, whose folder may not exist on a first run. If it does
    // exist, mkdir fails and nothing changes.
    if (stateOption == nullptr && getuid() == 0) mkdir(kSystemStateDirectory, 0755);
    const std::string stateFile =
        stateOption != nullptr ? stateOption
                               : DefaultLocation("/var/lib/inkband-printer-app/inkband-printer-app.state", ".state");

    LimitHeapArenas();
    pappl_system_t* system =
        papplSystemCreate(ServerOptions(Option("server-options", num_options, options)), "inkband printer app", port,
                          "_print,_universal", spool.c_str(), logFile.c_str(), logLevel,
                          Option("auth-service", num_options, options), /*tls_only=*/false);
    if (system == nullptr) {
        std::fprintf(stderr, "%s: cannot create the printing system\n", kAppName);
        return nullptr;
    }

    // Loopback unless told otherwise: the printers are not on the network
    // until a listen-hostname says so.
    const char* listen = Option("listen-hostname", num_options, options);
    if (!papplSystemAddListeners(system, listen != nullptr ? listen : "localhost")) {
        std::fprintf(stderr, "%s: cannot listen on %s port %d\n", kAppName, listen != nullptr ? listen : "localhost", port);
        papplSystemDelete(system);
        return nullptr;
    }
    if (!AddLocalSocketListener(system, command)) {
        papplSystemDelete(system);
        return nullptr;
    }
    if (const char* hostname = Option("server-hostname", num_options, options)) papplSystemSetHostName(system, hostname);
    if (const char* group = Option("admin-group", num_options, options)) papplSystemSetAdminGroup(system, group);

    // Static storage is zero-filled, so the fields not set below stay empty or 0, among them the
    // fourth version number. snprintf cuts a name that is too long instead of overrunning the
    // field.
    static pappl_version_t versions[1] = {};
    std::snprintf(versions[0].name, sizeof(versions[0].name), "%s", kAppName);
    std::snprintf(versions[0].sversion, sizeof(versions[0].sversion), "%s", INKBAND_VERSION_STRING);
    versions[0].version[0] = INKBAND_VERSION_MAJOR;
    versions[0].version[1] = INKBAND_VERSION_MINOR;
    versions[0].version[2] = INKBAND_VERSION_PATCH;
    papplSystemSetVersions(system, 1, versions);
    papplSystemSetFooterHTML(system, kFooterHtml);
    AddAppStrings(system);
    AddDocumentFilters(system);
    if (!AvahiRunning()) AddPrinterPageWithoutBrowsing(system);
    // Before the printers are loaded: each gets its preview pages as it is created.
    // The renderer counts every printed page's ink in the levels.
    StartInkSupplies(system, stateFile);
    StartPreviews(system, *previews, RunningInkLedger());
    // Has to come before papplSystemLoadState: PAPPL needs the driver list and DriverCallback to
    // recreate the saved printers, and calls PrinterCreated for them as it does so.
    papplSystemSetPrinterDrivers(system, DriverCount(), Drivers(), /*autoadd_cb=*/nullptr, PrinterCreated,
                                 DriverCallback, nullptr);

    // Runs before the load because it works on the file PAPPL is about to read. The jobs it
    // returns wait for RecoverJobs, which needs the printers to exist.
    const std::vector<InterruptedJob> interrupted = RecoverStateFile(stateFile, spool);
    // Fails on a first run, when there is no state file yet. Only then is the default DNS-SD name
    // set, so a name kept in the state file is not overwritten.
    if (!papplSystemLoadState(system, stateFile.c_str())) {
        papplSystemSetDNSSDName(system, "inkband printer app");
    }
    RecoverJobs(system, interrupted);
    // Comes last, so that saving does not start before the old state has been read and its jobs
    // taken up.
    StartStateSaving(system, stateFile);
    return system;
}

}  // namespace inkband::printer_app
