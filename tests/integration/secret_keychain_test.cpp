// The Keychain item against a real Secret Service (run by keychain.cmake in a
// private D-Bus session with its own unlocked keyring).

#include <gtest/gtest.h>

#include "account/keychain.h"
#include "account/sign_out.h"
#include "fake_platform.h"
#include "linux/secret_keychain.h"

namespace zevra {
namespace {

// Each test works on two bases, so every step also shows that the other base's item is left
// untouched.
TEST(SecretKeychain, StoresReplacesReadsAndDeletesTheToken) {
    SecretKeychain keychain;
    const std::string base = "http://127.0.0.1:8123";
    const std::string other_base = "https://api.zevra.example";
    // The leading spaces and trailing newline check that the stored token comes back byte for
    // byte, untrimmed.
    const std::string token = "  token with spaces\n";

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(keychain_read(keychain, base), std::nullopt);
    ASSERT_TRUE(keychain_store(keychain, base, "first").ok());
    ASSERT_TRUE(keychain_store(keychain, other_base, "other").ok());
    // A raw add over an existing item reports keychain_duplicate_item, yet keychain_store on the
    // same base below still succeeds and replaces the value.
    EXPECT_EQ(keychain.add(keychain_item_query(base).service, base, "x"), keychain_duplicate_item);
    const auto replaced = keychain_store(keychain, base, token);
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(keychain_read(keychain, base), token);
    EXPECT_EQ(keychain_read(keychain, other_base), "other");

    keychain_delete(keychain, base);
    EXPECT_EQ(keychain_read(keychain, base), std::nullopt);
    EXPECT_EQ(keychain.remove(keychain_item_query(base).service, base), keychain_item_not_found);
    EXPECT_EQ(keychain.update(keychain_item_query(base).service, base, "x"),
              keychain_item_not_found);
    // A second delete of an item already gone must neither fail nor write anything to stderr.
    keychain_delete(keychain, base);
    EXPECT_EQ(keychain_read(keychain, other_base), "other");
    keychain_delete(keychain, other_base);
    // No call since the capture began, including those on a missing item, may have logged
    // anything.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(SecretKeychain, SignOutCleanupRemovesTheAccountsItemOnly) {
    SecretKeychain keychain;
    const std::string base = "http://127.0.0.1:8124";
    const std::string other_base = "https://api.zevra.example";
    ASSERT_TRUE(keychain_store(keychain, base, "signed-in").ok());
    ASSERT_TRUE(keychain_store(keychain, other_base, "other").ok());
    testing::FakeNotifications notifications;
    notifications.pending_json = R"(["zevra.test:1","zevra.reminder:i:2"])";

    // The cleanup removes only this base's item and cancels only the pending ids with the reminder
    // prefix, leaving "zevra.test:1" scheduled.
    sign_out_cleanup_task(keychain, notifications, base);
    EXPECT_EQ(keychain_read(keychain, base), std::nullopt);
    EXPECT_EQ(keychain_read(keychain, other_base), "other");
    // All matching ids arrive as a single JSON array, in one cancel call.
    EXPECT_EQ(notifications.cancelled, std::vector<std::string>{R"(["zevra.reminder:i:2"])"});
    keychain_delete(keychain, other_base);
}

}  // namespace
}  // namespace zevra
