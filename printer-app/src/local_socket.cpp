#include "local_socket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace inkband::printer_app {

namespace {

const char* NonEmpty(const char* text) { return text != nullptr && *text != '\0' ? text : nullptr; }

std::string SocketIn(const std::string& directory, const CommandLine& command) {
    return directory + "/" + command.Program() + ".sock";
}

bool IsSocket(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Where the sub-commands look after the user's own server's socket: the
// variable's folder, else the service's, when its socket is there, else
// PAPPL's place of root's server (empty: leave it alone).
std::string ClientSocketDirectory(const CommandLine& command) {
    if (const char* directory = NonEmpty(std::getenv(kSocketDirectoryVariable))) return directory;
    if (IsSocket(SocketIn(kServiceSocketDirectory, command))) return kServiceSocketDirectory;
    return "";
}

}  // namespace

std::string ServerSocketDirectory(int num_options, cups_option_t* options) {
    if (const char* directory = NonEmpty(cupsGetOption("socket-directory", num_options, options))) return directory;
    if (const char* directory = NonEmpty(std::getenv(kSocketDirectoryVariable))) return directory;
    if (const char* directory = NonEmpty(std::getenv("RUNTIME_DIRECTORY"))) {
        // systemd lists every RuntimeDirectory= folder, separated by colons.
        const std::string list(directory);
        return list.substr(0, list.find(':'));
    }
    if (const char* spool = NonEmpty(cupsGetOption("spool-directory", num_options, options))) return spool;
    return "";
}

bool DirectLocalSocket(const CommandLine& command) {
    const std::string directory = command.Serving() ? ServerSocketDirectory(command.OptionCount(), command.Options())
                                                    : ClientSocketDirectory(command);
    if (directory.empty()) return true;
    const std::string path = SocketIn(directory, command);
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        std::fprintf(stderr, "%s: the local socket '%s' is too long a path (at most %zu characters): give a shorter "
                     "socket-directory\n", command.Program().c_str(), path.c_str(), sizeof(sockaddr_un::sun_path) - 1);
        return false;
    }
    // A non-root client tries its own user's socket first, then root's: the
    // latter is the one this moves.
    if (setenv("SNAP_COMMON", directory.c_str(), 1) != 0) {
        std::fprintf(stderr, "%s: %s\n", command.Program().c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool AddLocalSocketListener(pappl_system_t* system, const CommandLine& command) {
    if (getuid() == 0) return true;  // PAPPL binds DIR/PROGRAM.sock itself (DirectLocalSocket)
    const std::string directory = ServerSocketDirectory(command.OptionCount(), command.Options());
    if (directory.empty()) return true;
    const std::string path = SocketIn(directory, command);
    if (papplSystemAddListeners(system, path.c_str())) return true;
    std::fprintf(stderr, "%s: cannot listen on the local socket '%s'\n", command.Program().c_str(), path.c_str());
    return false;
}

}  // namespace inkband::printer_app
