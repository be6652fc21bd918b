// Who, of the processes on this machine, may see what users printed when
// they come through the server's local socket. PAPPL lets every local-socket
// client past its checks (the socket is open to every local user), so a
// server that asks network clients for a password would otherwise show
// anyone on the machine every user's documents there. The kernel names the
// peer's account instead; the rule is the one a password unlocks over the
// network: the administrators' group when one is set, any account otherwise.
#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

namespace inkband::printer_app {

// The server's admin-group option as PAPPL resolved it.
struct AdminGroup {
    bool named = false;          // an admin-group other than "none" is set
    std::optional<gid_t> gid;    // its number, when the group exists
};

// The peer's account may see the jobs' documents: root and the server's own
// account always (they can read the spool anyway); others when no admin
// group is named, or when one of `groups` is the admin group. A named group
// that does not exist admits nobody else.
bool LocalPeerMaySee(uid_t peer, const std::vector<gid_t>& groups, uid_t server, const AdminGroup& admin);

// The groups of the account `uid` (its primary group `gid` and the groups
// that list it), as PAPPL looks up a user who gave a password; just `gid`
// when the account is unknown.
std::vector<gid_t> AccountGroups(uid_t uid, gid_t gid);

// AdminGroup for a group name (null or "none": none named).
AdminGroup ResolveAdminGroup(const char* name);

}  // namespace inkband::printer_app
