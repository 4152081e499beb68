/*
 * Checks the Keychain helpers against in-memory fakes. `keychain_store` must add or replace the
 * one item keyed by `bundle_id` and API base, while `keychain_read` and `keychain_delete` turn
 * statuses into a token, a failure text or a stderr trace. The `_task` wrappers must settle a
 * backend that throws. Each test or case builds its own `FakeKeychain`, or a subclass of it, and
 * scripts only the statuses it needs, so no state carries from one case to the next.
 */
#include "account/keychain.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_platform.h"
#include "lib/config.h"

namespace zevra {
namespace {

using testing::FakeKeychain;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Every test files its item under this base, so `keychain.items` is looked up with the pair
// {`bundle_id`, base}.
const std::string base = "https://api.zevra.example";

// The second store for the same base replaces the first rather than adding a second item, and the
// item under the other base stays separate. The token comes back byte for byte, with its space and
// trailing newline.
TEST(Keychain, StoreAddsThenReplacesTheItemOfItsAccount) {
    FakeKeychain keychain;
    ASSERT_TRUE(keychain_store(keychain, base, "first").ok());
    ASSERT_TRUE(keychain_store(keychain, base, "second token\n").ok());
    ASSERT_TRUE(keychain_store(keychain, "http://127.0.0.1:9", "other").ok());
    EXPECT_EQ(keychain.items.at({bundle_id, base}), "second token\n");
    EXPECT_EQ(keychain_read(keychain, base), "second token\n");
    EXPECT_EQ(keychain_read(keychain, "http://127.0.0.1:9"), "other");
}

TEST(Keychain, StoreRefusalTexts) {
    struct Case {
        std::optional<std::int32_t> add, update;
        bool existing;
        const char* text;
    };
    // Each case scripts the add status, the update status and whether an item already exists. The
    // expected text quotes the last status the store received: the add's status when it fails
    // alone, or the update's when an existing item turns the store into an update.
    const std::vector<Case> cases = {
        {-25291, std::nullopt, false, "The Keychain refused to store the sign-in (-25291)."},
        {std::nullopt, -25293, true, "The Keychain refused to store the sign-in (-25293)."},
        // The update's status replaces the add's duplicate status.
        {keychain_duplicate_item, keychain_item_not_found, false,
         "The Keychain refused to store the sign-in (-25300)."},
    };
    for (const auto& c : cases) {
        FakeKeychain keychain;
        if (c.existing) keychain.items[{bundle_id, base}] = "old";
        keychain.add_status = c.add;
        keychain.update_status = c.update;
        const auto stored = keychain_store(keychain, base, "new");
        ASSERT_FALSE(stored.ok()) << c.text;
        EXPECT_EQ(stored.error(), c.text);
        // A refused update must leave the old token in place, so a failed store does not cost a
        // working sign-in.
        if (c.existing) {
            EXPECT_EQ(keychain.items.at({bundle_id, base}), "old");
        }
    }
}

// A backend whose copy answers with a fixed status and data.
class ScriptedCopy : public FakeKeychain {
public:
    // Only `copy` is overridden, so add, update and remove still behave as in `FakeKeychain`; each
    // call hands back the same status and data.
    ScriptedCopy(std::int32_t status, std::optional<std::string> data)
        : status_(status), data_(std::move(data)) {}
    std::int32_t copy(const std::string&, const std::string&,
                      std::optional<std::string>& data) override {
        data = data_;
        return status_;
    }

private:
    std::int32_t status_;
    std::optional<std::string> data_;
};

TEST(Keychain, ReadOutcomesAndTheirTrace) {
    struct Case {
        const char* what;
        std::int32_t status;
        std::optional<std::string> data;
        std::optional<std::string> token;
        std::string trace;
    };
    // A status of 0 with data yields the data untouched, and "no item" yields nothing silently.
    // Another status yields nothing and a trace. A status of 0 with no data is traced as the
    // refusal the case spells out, while empty or invalid UTF-8 data yields nothing without a
    // trace.
    const std::vector<Case> cases = {
        {"token", 0, " tok en\n", " tok en\n", ""},
        {"no item", keychain_item_not_found, std::nullopt, std::nullopt, ""},
        {"refused", -25293, std::nullopt, std::nullopt, "zevra: keychain read refused (-25293)\n"},
        {"no data", 0, std::nullopt, std::nullopt, "zevra: keychain read refused (-50)\n"},
        {"empty data", 0, "", std::nullopt, ""},
        {"invalid UTF-8", 0,
         std::string("to\xff"
                     "ken"),
         std::nullopt, ""},
    };
    for (const auto& c : cases) {
        ScriptedCopy keychain(c.status, c.data);
        // Stderr is captured around each single read so that one case's trace cannot show up in
        // another's comparison.
        CaptureStderr();
        const auto token = keychain_read(keychain, base);
        EXPECT_EQ(GetCapturedStderr(), c.trace) << c.what;
        EXPECT_EQ(token, c.token) << c.what;
    }
}

TEST(Keychain, DeleteReportsOnlyRealRefusals) {
    FakeKeychain keychain;
    keychain.items[{bundle_id, base}] = "t";
    CaptureStderr();
    keychain_delete(keychain, base);
    // A delete that finds no item is not reported, so both deletes leave stderr empty.
    keychain_delete(keychain, base);  // nothing left: silent
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(keychain.items.empty());

    // Once a removal is refused, the status is traced with the "delete refused" prefix.
    keychain.remove_status = -25291;
    CaptureStderr();
    keychain_delete(keychain, base);
    EXPECT_EQ(GetCapturedStderr(), "zevra: keychain delete refused (-25291)\n");
}

// Every operation throws instead of returning a status, so the test reaches only the exception
// handling of the task wrappers.
class BrokenKeychain : public KeychainBackend {
    std::int32_t add(const std::string&, const std::string&, const std::string&) override {
        throw std::runtime_error("gone");
    }
    std::int32_t update(const std::string&, const std::string&, const std::string&) override {
        throw std::runtime_error("gone");
    }
    std::int32_t copy(const std::string&, const std::string&,
                      std::optional<std::string>&) override {
        throw std::runtime_error("gone");
    }
    std::int32_t remove(const std::string&, const std::string&) override {
        throw std::runtime_error("gone");
    }
};

// The task wrappers catch the throw: a store becomes the fixed "Could not reach" text, a read
// becomes no token, and a delete simply returns.
TEST(Keychain, TasksSettleAFailedOperation) {
    BrokenKeychain keychain;
    const auto stored = keychain_store_task(keychain, base, "t");
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), "Could not reach the Keychain.");
    EXPECT_EQ(keychain_read_task(keychain, base), std::nullopt);
    keychain_delete_task(keychain, base);  // returns quietly
}

}  // namespace
}  // namespace zevra
