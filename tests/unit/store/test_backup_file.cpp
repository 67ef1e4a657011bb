/*
 * Tests the backup helpers. safeSchoolName turns a school name into text fit for a file name, and
 * backupFileName adds the UTC date taken from an ISO moment. backupStoresOf expands ticked groups
 * into store names in a fixed group order. writeBackup writes a store's records as an indented
 * JSON document and reports each store through an optional callback. backupSchoolName falls back
 * to "Sorvint" when the store holds no usable school name.
 */
#include "common/errors.h"
#include "common/iso_moment.h"
#include "school_fixture.h"
#include "store/backup_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace sorvint;

// Letters, digits and Devanagari pass through, while spaces, punctuation and each UTF-16 unit of
// any other character become one underscore. So "Café" gives "Caf_", and the emoji in "School 😀"
// gives two underscores after the space's one.
TEST(BackupFile, SafeSchoolNameKeepsLettersDigitsAndDevanagari) {
    const std::pair<std::string, std::string> cases[] = {
        {"St. Mary's School, Jaipur", "St__Mary_s_School__Jaipur"},
        {"सरस्वती विद्या मंदिर 2", "सरस्वती_विद्या_मंदिर_2"},
        {"Café", "Caf_"},          // é is one UTF-16 unit
        {"School 😀", "School___"}, // beyond the basic plane: two units
        {"", ""},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safeSchoolName(name), safe) << name;
}

TEST(BackupFile, FileNameCarriesTheUtcDate) {
    using namespace std::chrono;
    // 02:00 in India on 6 April is still 5 April in UTC.
    auto t = sys_days{2025y / April / 5} + hours(20) + minutes(30) + milliseconds(7);
    EXPECT_EQ(isoMoment(t), "2025-04-05T20:30:00.007Z");
    EXPECT_EQ(backupFileName("St. Mary's School, Jaipur", isoMoment(t)),
              "Sorvint_Backup_St__Mary_s_School__Jaipur_2025-04-05.json");
}

// The result follows group order, not argument order: "fees" is given first but its three stores
// come after school and students. The students group also brings promotionHistory.
TEST(BackupFile, GroupsGiveTheirStoresInGroupOrder) {
    EXPECT_EQ(backupStoresOf({"transport"}),
              (std::vector<std::string>{"transportRoutes", "studentTransport", "transportPayments"}));
    EXPECT_EQ(backupStoresOf({"fees", "school", "students"}),
              (std::vector<std::string>{"school", "students", "promotionHistory", "fees", "feePayments",
                                        "receipts"}));
    EXPECT_TRUE(backupStoresOf({}).empty());
    // An unknown group is refused rather than skipped.
    EXPECT_THROW(backupStoresOf({"marks"}), RefusedError);
    // Every store but none twice when all six are ticked.
    auto all = backupStoresOf({"school", "students", "academic", "exams", "fees", "transport"});
    // With all six groups the count equals the schema's store count, so no store is lost or
    // repeated.
    EXPECT_EQ(all.size(), storeSchema().size());
}

// dir is declared before store, so the folder exists before the store opens its file inside it.
class BackupWriteTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
};

TEST_F(BackupWriteTest, TextIsTheDocumentWithTwoSpaceIndentationAndWholeRecords) {
    fillEveryStore(store);
    auto stores = backupStoresOf({"school", "students", "academic", "exams", "fees", "transport"});
    std::ostringstream out;
    std::vector<std::string> seen;
    // The callback must be called once per store, in list order, with indices counting up from 0.
    writeBackup(store, stores, "2025-04-05T10:30:00.000Z", backupSchoolName(store), out,
                [&](std::size_t i, const std::string& name) {
                    EXPECT_EQ(i, seen.size());
                    seen.push_back(name);
                });
    EXPECT_EQ(seen, stores);

    // The expected text is built independently: the header fields, then for each store the full
    // record fetched by id. Comparing dump(2) output checks the exact bytes, including indentation
    // and member order.
    Json expected = {{"version", 3},
                     {"app", "Sorvint School Management"},
                     {"exportedAt", "2025-04-05T10:30:00.000Z"},
                     {"school", "St. Mary's School, Jaipur"},
                     {"stores", Json::object()}};
    for (const auto& s : stores) {
        Json list = Json::array();
        store.forEachRaw(s, [&](std::int64_t id, std::string_view) { list.push_back(*store.get(s, id)); });
        expected["stores"][s] = list;
    }
    EXPECT_EQ(out.str(), expected.dump(2));
    // Photos are written whole, never as their list address.
    EXPECT_EQ(Json::parse(out.str())["stores"]["students"][0]["photo"],
              store.get("students", 3)->at("photo"));
    // The stores object must begin with "school", the first store passed in.
    EXPECT_EQ(Json::parse(out.str())["stores"].begin().key(), "school");
}

TEST_F(BackupWriteTest, EmptyStoresAndNoProfile) {
    // With no school record, and again with an empty name, the fallback name is used.
    EXPECT_EQ(backupSchoolName(store), "Sorvint");
    store.add("school", {{"name", ""}});
    EXPECT_EQ(backupSchoolName(store), "Sorvint");
    std::ostringstream out;
    // No callback is passed here. An empty store still appears, as an empty array.
    writeBackup(store, {"transportRoutes"}, "2025-04-05T10:30:00.000Z", "Sorvint", out);
    EXPECT_EQ(out.str(), Json({{"version", 3},
                               {"app", "Sorvint School Management"},
                               {"exportedAt", "2025-04-05T10:30:00.000Z"},
                               {"school", "Sorvint"},
                               {"stores", {{"transportRoutes", Json::array()}}}})
                             .dump(2));
}
