/*
 * Decides from a local account's user and group ids whether it may see printed documents.
 * AccountGroups and ResolveAdminGroup look up the system's accounts and groups, and
 * LocalPeerMaySee applies the rule to their results without any lookup of its own.
 */
#include "previews/local_peer.h"

#include <algorithm>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace inkband::printer_app {

bool LocalPeerMaySee(uid_t peer, const std::vector<gid_t>& groups, uid_t server, const AdminGroup& admin) {
    if (peer == 0 || peer == server) return true;
    if (!admin.named) return true;
    // A named group that was not found refuses, instead of counting as no group set.
    if (!admin.gid) return false;
    return std::find(groups.begin(), groups.end(), *admin.gid) != groups.end();
}

std::vector<gid_t> AccountGroups(uid_t uid, gid_t gid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* account = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &account) != 0 || account == nullptr) return {gid};
    // A member of more groups than this is cut to the first ones; 256 is far
    // beyond what accounts have and keeps the lookup bounded.
    std::vector<gid_t> groups(256);
    int count = static_cast<int>(groups.size());
    // When the groups do not fit, count becomes the number needed. Left at 300, it would make the
    // resize below add 44 entries of group 0.
    if (getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) count = static_cast<int>(groups.size());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    // The caller's gid can differ from the account's primary group, so it is added if absent.
    if (std::find(groups.begin(), groups.end(), gid) == groups.end()) groups.push_back(gid);
    return groups;
}

AdminGroup ResolveAdminGroup(const char* name) {
    AdminGroup admin;
    if (name == nullptr || *name == '\0' || std::strcmp(name, "none") == 0) return admin;
    admin.named = true;
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) admin.gid = found->gr_gid;
    return admin;
}

}  // namespace inkband::printer_app
