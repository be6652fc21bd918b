#include "previews/job_content_access.h"

#include <sys/socket.h>
#include <unistd.h>

#include "previews/local_peer.h"

namespace inkband::printer_app {

bool AuthorizeJobContent(pappl_client_t* client) {
    if (!papplClientHTMLAuthorize(client)) return false;
    pappl_system_t* system = papplClientGetSystem(client);
    http_t* http = papplClientGetHTTP(client);
    // Without an auth-service PAPPL treats the local socket as it treats
    // 127.0.0.1 (and a web password applies to both): nothing to add.
    if (papplSystemGetAuthService(system) == nullptr || httpAddrFamily(httpGetAddress(http)) != AF_LOCAL) return true;
    ucred peer{};
    socklen_t length = sizeof(peer);
    bool allowed = false;
    if (getsockopt(httpGetFd(http), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer)) {
        char group[256];
        allowed = LocalPeerMaySee(peer.uid, AccountGroups(peer.uid, peer.gid), geteuid(),
                                  ResolveAdminGroup(papplSystemGetAdminGroup(system, group, sizeof(group))));
    }
    if (!allowed) {
        papplLogClient(client, PAPPL_LOGLEVEL_WARN, "Local user %u may not see printed documents (not in the admin group).",
                       static_cast<unsigned>(peer.uid));
        // A password cannot help here: the account is known, and refused.
        papplClientRespond(client, HTTP_STATUS_FORBIDDEN, nullptr, nullptr, 0, 0);
    }
    return allowed;
}

}  // namespace inkband::printer_app
