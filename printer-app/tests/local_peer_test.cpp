// The local socket's rule for seeing printed documents: who passes with and
// without an admin group, and the account lookups it rests on.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "previews/local_peer.h"

namespace inkband::printer_app {
namespace {

TEST(LocalPeer, TheAdminGroupDecidesForOtherAccounts) {
    constexpr uid_t kServer = 1000;
    const AdminGroup none{};
    const AdminGroup lpadmin{true, gid_t{120}};
    const AdminGroup missing{true, std::nullopt};
    struct Case {
        uid_t peer;
        std::vector<gid_t> groups;
        AdminGroup admin;
        bool allowed;
    };
    const Case cases[] = {
        {0, {0}, missing, true},              // root
        {kServer, {1000}, missing, true},     // the server's own account
        {1001, {1001}, none, true},           // no group named: any account, as any password over the network
        {1001, {1001, 120}, lpadmin, true},   // a member
        {1001, {120}, lpadmin, true},         // the group is its primary one
        {1001, {1001, 27}, lpadmin, false},   // not a member
        {1001, {}, lpadmin, false},
        {1001, {1001}, missing, false},       // a group that does not exist admits no one else
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalPeerMaySee(c.peer, c.groups, kServer, c.admin), c.allowed)
            << "peer " << c.peer << ", " << c.groups.size() << " groups";
    }
}

TEST(LocalPeer, LooksAccountsAndGroupsUp) {
    const std::vector<gid_t> root = AccountGroups(0, 0);
    EXPECT_NE(std::find(root.begin(), root.end(), gid_t{0}), root.end());
    // The peer's own group counts even when the account's entry does not list it.
    const std::vector<gid_t> withPeerGroup = AccountGroups(0, 4242);
    EXPECT_NE(std::find(withPeerGroup.begin(), withPeerGroup.end(), gid_t{4242}), withPeerGroup.end());
    EXPECT_EQ(AccountGroups(4'000'000'000U, 77), std::vector<gid_t>{77});

    EXPECT_FALSE(ResolveAdminGroup(nullptr).named);
    EXPECT_FALSE(ResolveAdminGroup("none").named);
    const AdminGroup rootGroup = ResolveAdminGroup("root");
    EXPECT_TRUE(rootGroup.named);
    EXPECT_EQ(rootGroup.gid, std::optional<gid_t>{0});
    const AdminGroup unknown = ResolveAdminGroup("inkband-no-such-group");
    EXPECT_TRUE(unknown.named);
    EXPECT_FALSE(unknown.gid.has_value());
}

}  // namespace
}  // namespace inkband::printer_app
