/*
 * Tests the record store, which keeps each store's records as JSON text in an SQLite file,
 * covering id numbering, reads and writes, transactions and upgrades of older files. Several tests
 * open a second RecordStore on the same file to act as another connection; with it they check the
 * kept student list, the wait for another writer's lock and the busy error. The last test
 * overwrites bytes of a real file and checks that the store opens it for reading only and leaves
 * it unchanged.
 */
#include "common/errors.h"
#include "store/record_store.h"
#include "temp_dir.h"

#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sorvint;

// dir is declared before store, so the directory exists when the store opens its file.
class RecordStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
};

TEST_F(RecordStoreTest, FreshFileHasEveryStoreEmptyAndTheIndexes) {
    for (const auto& s : storeSchema()) {
        EXPECT_EQ(store.count(s.name), 0) << s.name;
        EXPECT_EQ(store.nextId(s.name), 1) << s.name;
    }
    EXPECT_EQ(storeSchema().size(), 15u);
    EXPECT_EQ(storeSchema().front().name, "school");
    EXPECT_EQ(storeSchema().back().name, "promotionHistory");
    // Counts the indexes whose names match the LIKE pattern; in LIKE the underscore matches any
    // single character.
    sqlite3_stmt* st;
    sqlite3_prepare_v2(store.handle(),
                       "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE '%.by_%'", -1,
                       &st, nullptr);
    sqlite3_step(st);
    EXPECT_EQ(sqlite3_column_int(st, 0), 18);
    sqlite3_finalize(st);
}

// Numbering runs 1 and 2; after removing 2 the next is 3, and a clear does not reset it, so D is
// 4. A put with 50 moves it to 51, while a put with 7 leaves it at 52.
TEST_F(RecordStoreTest, IdsAreAssignedNeverReusedAndMovedPastExplicitOnes) {
    EXPECT_EQ(store.add("classes", {{"name", "A"}}), 1);
    EXPECT_EQ(store.add("classes", {{"name", "B"}}), 2);
    store.remove("classes", 2);
    EXPECT_EQ(store.add("classes", {{"name", "C"}}), 3);
    store.clear("classes");
    EXPECT_EQ(store.count("classes"), 0);
    EXPECT_EQ(store.add("classes", {{"name", "D"}}), 4);
    EXPECT_EQ(store.put("classes", {{"id", 50}, {"name", "E"}}), 50);
    EXPECT_EQ(store.add("classes", {{"name", "F"}}), 51);
    // An explicit smaller id does not move the numbering back.
    EXPECT_EQ(store.put("classes", {{"id", 7}, {"name", "G"}}), 7);
    EXPECT_EQ(store.add("classes", {{"name", "H"}}), 52);
    // The assigned id is written into the record.
    EXPECT_EQ(store.get("classes", 52)->at("id"), 52);
}

// The put replaces the whole record: the extra field of the add is gone, not merged.
TEST_F(RecordStoreTest, AddRefusesAnExistingIdAndPutReplacesWhole) {
    store.add("classes", {{"id", 3}, {"name", "A"}, {"extra", {{"x", 1}}}});
    EXPECT_THROW(store.add("classes", {{"id", 3}, {"name", "B"}}), RefusedError);
    store.put("classes", {{"id", 3}, {"name", "C"}});
    Json r = *store.get("classes", 3);
    EXPECT_EQ(r, Json({{"id", 3}, {"name", "C"}}));
    EXPECT_FALSE(store.get("classes", 99).has_value());
    // Removing an id that is not there throws nothing.
    store.remove("classes", 99); // absent key: no error
}

TEST_F(RecordStoreTest, RecordsKeepEveryFieldInOrder) {
    Json rec =
        Json::parse(R"({"zeta":1,"alpha":"₹ नमस्ते","nested":{"b":[1,2.5,null,true],"a":{}},"flag":false})");
    auto id = store.add("students", rec);
    Json back = *store.get("students", id);
    // The store writes the assigned id into what it keeps, so the expected record needs it too.
    rec["id"] = id;
    EXPECT_EQ(back.dump(), rec.dump());
}

// Refused ids are not positive, not whole, not numbers, or 2^53 and beyond. 2^53 - 1 is the
// largest taken.
TEST_F(RecordStoreTest, RefusesIdsAPageCannotReadBack) {
    const Json bad[] = {0,    -1,           1.5, "5", 9007199254740992.0, Json::parse("9007199254740992"),
                        true, Json::array()};
    for (const auto& id : bad)
        EXPECT_THROW(store.put("classes", {{"id", id}}), RefusedError) << id.dump();
    EXPECT_EQ(store.put("classes", {{"id", 9007199254740991}}), 9007199254740991);
    // With the last id taken, an addition is refused rather than given an id a page cannot read.
    EXPECT_THROW(store.add("classes", {{"name", "one too many"}}), RefusedError);
    // A whole-valued real is taken and kept as the integer 4, dumped without a decimal point.
    EXPECT_EQ(store.put("classes", {{"id", 4.0}}), 4);
    EXPECT_EQ(store.get("classes", 4)->at("id").dump(), "4");
    // Only the ids 2^53 - 1 and 4 were stored.
    EXPECT_EQ(store.count("classes"), 2);
}

// Refused, never created: an unknown store, a name holding SQL, an index no store has, and
// by_class asked of classes although students has it. A record that is not an object is refused
// too.
TEST_F(RecordStoreTest, UnknownStoreOrIndexIsRefusedNeverCreated) {
    EXPECT_THROW(store.add("hackers", {{"a", 1}}), RefusedError);
    EXPECT_THROW(store.getAll("students; DROP TABLE students"), RefusedError);
    EXPECT_THROW(store.getByIndex("students", "by_nothing", 1), RefusedError);
    EXPECT_THROW(store.getByIndex("classes", "by_class", 1), RefusedError);
    EXPECT_THROW(store.add("classes", Json::array()), RefusedError);
}

TEST_F(RecordStoreTest, IndexKeysCompareByTypeAndValue) {
    store.add("students", {{"name", "num"}, {"classId", 3}});
    store.add("students", {{"name", "text"}, {"classId", "3"}});
    store.add("students", {{"name", "real"}, {"classId", 3.0}});
    store.add("students", {{"name", "missing"}});
    store.add("students", {{"name", "null"}, {"classId", nullptr}});
    store.add("students", {{"name", "bool"}, {"classId", true}});
    store.add("students", {{"name", "other"}, {"classId", 4}});
    auto names = [](const Json& list) {
        std::vector<std::string> out;
        for (const auto& r : list)
            out.push_back(r["name"]);
        return out;
    };
    // 3 and 3.0 match each other but not the text "3"; missing, null and true match nothing; a
    // null key is refused.
    EXPECT_EQ(names(store.getByIndex("students", "by_class", 3)), (std::vector<std::string>{"num", "real"}));
    EXPECT_EQ(names(store.getByIndex("students", "by_class", "3")), (std::vector<std::string>{"text"}));
    EXPECT_EQ(names(store.getByIndex("students", "by_class", 3.0)),
              (std::vector<std::string>{"num", "real"}));
    EXPECT_TRUE(store.getByIndex("students", "by_class", 5).empty());
    EXPECT_THROW(store.getByIndex("students", "by_class", nullptr), RefusedError);
    // Working days: the class-level record (studentId null) is found by class but never by student.
    store.add("workingDays", {{"classId", 1}, {"studentId", nullptr}});
    store.add("workingDays", {{"classId", 1}, {"studentId", 9}});
    EXPECT_EQ(store.getByIndex("workingDays", "by_class", 1).size(), 2u);
    EXPECT_EQ(store.getByIndex("workingDays", "by_student", 9).size(), 1u);
}

TEST_F(RecordStoreTest, StudentListsCarryPhotoAddressesAndWritingOneBackKeepsThePhoto) {
    const std::string photo = "data:image/jpeg;base64," + std::string(40000, 'A');
    auto id = store.add("students", {{"name", "Ramesh"}, {"photo", photo}, {"classId", 1}});
    auto none = store.add("students", {{"name", "Sita"}, {"photo", ""}, {"classId", 1}});
    Json list = store.getAll("students");
    ASSERT_EQ(list.size(), 2u);
    const std::string addr = list[0]["photo"];
    // The address has the form photo/<id>?v=..., and an empty photo stays empty in the list.
    EXPECT_TRUE(addr.starts_with("photo/" + std::to_string(id) + "?v=")) << addr;
    EXPECT_EQ(list[1]["photo"], "");
    EXPECT_EQ(store.getByIndex("students", "by_class", 1)[0]["photo"], addr);
    // The key order of the record is kept.
    EXPECT_EQ(list[0].begin().key(), "name");
    // A read-change-write of a listed record keeps the photo.
    Json rec = list[0];
    rec["name"] = "Ramesh Kumar";
    store.put("students", rec);
    EXPECT_EQ(store.get("students", id)->at("photo"), photo);
    EXPECT_EQ(*store.studentPhoto(id), photo);
    // Another student's address is not a way to copy a photo.
    Json other = store.getAll("students")[1];
    // Stored as plain text on Sita, not replaced with Ramesh's photo.
    other["photo"] = addr;
    store.put("students", other);
    EXPECT_EQ(store.get("students", none)->at("photo"), addr);
    // A changed photo changes the address, so a page never shows a stale image.
    rec = *store.get("students", id);
    rec["photo"] = "data:image/jpeg;base64,BBBB";
    store.put("students", rec);
    EXPECT_NE(store.getAll("students")[0]["photo"], addr);
}

// The list of all students is kept between reads; whatever changes the table, from whichever
// connection, the next list must equal what a freshly opened store reads.
TEST_F(RecordStoreTest, KeptStudentListFollowsEveryChange) {
    const std::string file = dir.file("db.sqlite");
    // A second connection on the same file, whose writes the first store's kept list must also
    // follow.
    RecordStore other(file);
    const std::string photo = "data:image/jpeg;base64," + std::string(4000, 'A');
    const auto a = store.add("students", {{"name", "Ramesh"}, {"photo", photo}, {"classId", 1}});
    const auto b = store.add("students", {{"name", "Sita"}, {"photo", ""}, {"classId", 2}});
    auto sql = [](RecordStore& s, const char* text) {
        ASSERT_EQ(sqlite3_exec(s.handle(), text, nullptr, nullptr, nullptr), SQLITE_OK) << text;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Writes come from this store, from the other connection, from plain SQL that bypasses
    // RecordStore and to another store. Transactions roll back after a list read inside them, so a
    // list read there must not outlast the rollback.
    const Change changes[] = {
        {"add",
         [&] {
             store.add("students", {{"name", "Gita"}, {"classId", 1}});
         }},
        {"new photo",
         [&] {
             Json r = *store.get("students", a);
             r["photo"] = photo + "B";
             store.put("students", r);
         }},
        {"raw write",
         [&] { store.putRaw("students", b, R"({"id":)" + std::to_string(b) + R"(,"name":"Sita Devi"})"); }},
        {"remove", [&] { store.remove("students", b); }},
        {"another connection adds",
         [&] {
             other.add("students", {{"name", "Mohan"}, {"photo", photo}});
         }},
        {"another connection edits",
         [&] {
             Json r = *other.get("students", a);
             r["name"] = "Ramesh Kumar";
             other.put("students", r);
         }},
        {"plain SQL", [&] { sql(other, "UPDATE students SET data = json_set(data, '$.name', 'Ram')"); }},
        {"another store",
         [&] {
             store.add("classes", {{"name", "I"}});
         }},
        {"rolled back after a read inside",
         [&] {
             EXPECT_THROW(store.transaction([&] {
                 store.add("students", {{"name", "Never"}});
                 EXPECT_EQ(store.getAll("students").back()["name"], "Never");
                 throw StoreError("disk full");
             }),
                          StoreError);
         }},
        {"rolled back, then another change",
         [&] {
             EXPECT_THROW(store.transaction([&] {
                 store.remove("students", a);
                 store.getAll("students");
                 throw StoreError("disk full");
             }),
                          StoreError);
             other.add("students", {{"name", "Leela"}});
         }},
        {"clear", [&] { store.clear("students"); }},
        {"add after clear",
         [&] {
             other.add("students", {{"name", "Kiran"}, {"photo", photo}});
         }},
    };
    for (const auto& c : changes) {
        const Json before = store.getAll("students");
        // A second read in a row must equal the first, so a list served from what is kept agrees
        // with a fresh read.
        EXPECT_EQ(store.getAll("students"), before) << c.what;
        c.apply();
        // The reference is a store opened on the same file just now, which has read nothing
        // before.
        EXPECT_EQ(store.getAll("students"), RecordStore(file).getAll("students")) << c.what;
    }
}

TEST_F(RecordStoreTest, AllFieldsKeepTheirTypesAndLeaveOutMissingOnes) {
    store.add("feePayments", {{"studentId", 3}, {"amount", 1500}, {"note", std::string(5000, 'x')}});
    store.add("feePayments", {{"studentId", "3"}, {"amount", "250.5"}});
    store.add("feePayments", {{"studentId", nullptr}, {"amount", {{"odd", true}}}});
    store.add("feePayments", {{"receiptNo", "RCP-0004"}});
    // Each row holds id plus only the fields asked for, with their stored types (3 and "3" stay
    // apart). A null field stays null, while a missing one is left out, as row 4 shows.
    const Json rows = store.getAllFields("feePayments", {"studentId", "amount"});
    EXPECT_EQ(rows, Json::parse(R"([
        {"id": 1, "studentId": 3, "amount": 1500},
        {"id": 2, "studentId": "3", "amount": "250.5"},
        {"id": 3, "studentId": null, "amount": {"odd": true}},
        {"id": 4}
    ])"));
    EXPECT_THROW(store.getAllFields("payments", {"amount"}), RefusedError);
}

TEST_F(RecordStoreTest, TransactionRollsBackEverythingOnFailure) {
    store.add("classes", {{"name", "A"}});
    EXPECT_THROW(store.transaction([&] {
        store.add("classes", {{"name", "B"}});
        store.remove("classes", 1);
        throw StoreError("disk full");
    }),
                 StoreError);
    EXPECT_EQ(store.count("classes"), 1);
    EXPECT_TRUE(store.get("classes", 1).has_value());
    // Nested: an inner failure caught by the caller undoes only the inner part.
    store.transaction([&] {
        store.add("classes", {{"name", "C"}});
        try {
            store.transaction([&] {
                store.add("classes", {{"name", "D"}});
                throw RefusedError("skip");
            });
        } catch (const RefusedError&) {
        }
    });
    EXPECT_EQ(store.count("classes"), 2);
}

// A version-6 file holding one studentTransport record. Opening adds the missing store and index
// and keeps both that record and the unknown table. The next add gets 5, one past the record,
// although the next-id table holds no row for it.
TEST(RecordStoreUpgrade, AddsMissingStoresAndIndexesAndKeepsRecords) {
    TempDir dir;
    const auto path = dir.file("old.sqlite");
    {
        // A file left by an older version: no promotionHistory store, no by_route index, an extra table.
        sqlite3* db;
        sqlite3_open(path.c_str(), &db);
        const char* sql =
            "CREATE TABLE sorvint_next_id (store TEXT PRIMARY KEY, next INTEGER NOT NULL);"
            "CREATE TABLE \"studentTransport\" (id INTEGER PRIMARY KEY, data TEXT NOT NULL);"
            "INSERT INTO \"studentTransport\" VALUES (4, '{\"id\":4,\"studentId\":1,\"routeId\":2}');"
            "CREATE TABLE \"legacyThing\" (id INTEGER PRIMARY KEY, data TEXT NOT NULL);"
            "INSERT INTO \"legacyThing\" VALUES (1, '{}');"
            "PRAGMA user_version=6;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    RecordStore store(path);
    EXPECT_EQ(store.getByIndex("studentTransport", "by_route", 2).size(), 1u);
    EXPECT_EQ(store.count("promotionHistory"), 0);
    EXPECT_EQ(store.add("studentTransport", {{"studentId", 2}}), 5);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(store.handle(), "SELECT count(*) FROM legacyThing", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
}

// What the file holds besides records: every table, index and trigger with its SQL.
static std::string schemaText(sqlite3* db) {
    std::string text;
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c)
            text += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)) ?: "") + "|";
    sqlite3_finalize(st);
    return text;
}

// Reopening after the trigger is dropped must restore it, leaving the schema text exactly as the
// first open wrote it.
TEST(RecordStoreUpgrade, StepsAreIdempotentAndAFileOfThisVersionGetsTheChangeCount) {
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    std::string first;
    {
        RecordStore store(path);
        store.add("students", {{"name", "Asha"}});
        first = schemaText(store.handle());
        // A file written by an earlier build of this version: no change count.
        store.exec("DROP TRIGGER sorvint_students_updated");
    }
    RecordStore store(path);
    EXPECT_EQ(schemaText(store.handle()), first);
    Json asha = store.getAll("students")[0];
    asha["name"] = "Asha Rani";
    store.put("students", asha);
    EXPECT_EQ(store.getAll("students")[0]["name"], "Asha Rani"); // the kept list saw the change
}

// A file whose user_version is above what the store knows is refused on open.
TEST(RecordStoreUpgrade, RefusesAFileFromANewerVersion) {
    TempDir dir;
    const auto path = dir.file("new.sqlite");
    sqlite3* db;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version=8", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(RecordStore{path}, StoreError);
}

TEST(RecordStoreFile, DataSurvivesReopening) {
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    {
        RecordStore store(path);
        store.add("classes", {{"name", "Class 1"}});
        store.add("classes", {{"name", "Class 2"}});
        store.remove("classes", 2);
    }
    RecordStore store(path);
    EXPECT_EQ(store.get("classes", 1)->at("name"), "Class 1");
    // The numbering survives reopening: 2 was used before the file was closed, so it is not used
    // again.
    EXPECT_EQ(store.add("classes", {{"name", "Class 3"}}), 3);
}

namespace {

// Shared by a's busy handler and the main thread, both guarded by m. waiting is set when a first
// meets b's lock, and ended when a's transaction has returned or failed.
struct LockWatch {
    std::mutex m;
    std::condition_variable cv;
    bool waiting = false;
    bool ended = false;
};

} // namespace

// A change that reads before it writes, while another connection is writing: it waits for that
// writer and then works on what the writer left, instead of failing at its first write.
TEST(RecordStoreLocking, AChangeWaitsForAnotherWriterAndSeesItsWork) {
    TempDir dir;
    RecordStore a(dir.file("db.sqlite")), b(dir.file("db.sqlite"));
    LockWatch watch;
    // Told when `a` meets the lock, so that `b` lets go then: no guessing at times.
    sqlite3_busy_handler(
        a.handle(),
        [](void* p, int) {
            // Returning 1 tells SQLite to try again, so a keeps waiting for as long as b holds the
            // lock.
            auto* w = static_cast<LockWatch*>(p);
            {
                std::lock_guard<std::mutex> lock(w->m);
                w->waiting = true;
            }
            w->cv.notify_all();
            std::this_thread::yield();
            return 1;
        },
        &watch);
    // b takes the write lock and adds its class without committing.
    b.exec("BEGIN IMMEDIATE");
    b.add("classes", {{"name", "From b"}});
    std::string error;
    std::thread t([&] {
        try {
            a.transaction([&] {
                // The count is read inside a's transaction, so "after 1" shows a saw b's committed
                // class before it wrote.
                a.add("classes", {{"name", "after " + std::to_string(a.count("classes"))}});
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard<std::mutex> lock(watch.m);
        watch.ended = true;
        watch.cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(watch.m);
        // Waits until a is blocked, or already done so that a failure cannot hang the test, before
        // b commits.
        watch.cv.wait(lock, [&] { return watch.waiting || watch.ended; });
    }
    b.exec("COMMIT");
    t.join();
    EXPECT_EQ(error, "");
    Json names = Json::array();
    for (const auto& c : a.getAll("classes"))
        names.push_back(c["name"]);
    EXPECT_EQ(names, Json({"From b", "after 1"}));
}

TEST(RecordStoreLocking, AWriteThatCannotGetTheLockSaysSo) {
    TempDir dir;
    RecordStore a(dir.file("db.sqlite")), b(dir.file("db.sqlite"));
    // Returning 0 makes SQLite give up at once instead of waiting.
    sqlite3_busy_handler(
        a.handle(), [](void*, int) { return 0; }, nullptr); // the timeout ran out
    b.exec("BEGIN IMMEDIATE");
    b.add("classes", {{"name", "From b"}});
    // A single add and a write inside a transaction must each fail with the same busy message.
    for (auto write : std::initializer_list<std::function<void()>>{
             [&] {
                 a.add("classes", {{"name", "x"}});
             },
             [&] { a.transaction([&] { a.clear("marks"); }); },
         }) {
        try {
            write();
            ADD_FAILURE() << "written under another writer's lock";
        } catch (const StoreError& e) {
            EXPECT_STREQ(e.what(), "The records are busy in another window of the program; try again");
        }
    }
    b.exec("COMMIT");
    // After b commits, a's add gets 2, b's class being 1, so the refused writes took no id.
    EXPECT_EQ(a.add("classes", {{"name", "x"}}), 2);
}

// A file damaged on disk opens for reading only: its bytes stay as they were, every write is
// refused with a message that says what to do, and reads still work where the pages are sound.
TEST(RecordStoreFile, ADamagedFileOpensForReadingOnly) {
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    {
        RecordStore store(path);
        store.add("classes", {{"name", "Class 1"}});
        store.transaction([&] {
            // 3000 marks with 200-character notes make the file large enough for its middle to
            // hold record pages.
            for (int i = 0; i < 3000; ++i)
                store.add("marks", {{"studentId", i}, {"classId", i % 10}, {"note", std::string(200, 'm')}});
        });
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 400000u);
    // About half the file's length, rounded down to a multiple of 4096; 3000 bytes from there are
    // overwritten with one fixed byte.
    const std::size_t at = bytes.size() / 2 / 4096 * 4096;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + 3000), '\x5A');
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        RecordStore store(path, RecordStore::Open::Checked);
        ASSERT_TRUE(store.damaged());
        for (const char* part : {"damaged", "reading only", "backup", path.c_str()})
            EXPECT_NE(store.damageMessage().find(part), std::string::npos)
                << part << ": " << store.damageMessage();
        // A class written before the marks can still be read.
        EXPECT_EQ(store.get("classes", 1)->at("name"), "Class 1");
        for (auto write : std::initializer_list<std::function<void()>>{
                 [&] {
                     store.add("classes", {{"name", "x"}});
                 },
                 [&] { store.remove("classes", 1); },
                 [&] { store.clear("classes"); },
                 [&] { store.putRaw("classes", 5, R"({"id":5})"); },
             }) {
            try {
                write();
                ADD_FAILURE() << "a write reached a damaged file";
            } catch (const StoreError& e) {
                EXPECT_NE(std::string(e.what()).find("Restore your latest backup"), std::string::npos)
                    << e.what();
            }
        }
    }
    std::string after;
    {
        std::ifstream in(path, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Neither the checked open nor the refused writes changed a byte of the file.
    EXPECT_TRUE(after == bytes) << "the damaged file was changed";
    // A sound file passes the check and opens for writing.
    RecordStore sound(dir.file("sound.sqlite"));
    sound.add("classes", {{"name", "A"}});
    RecordStore checked(dir.file("sound.sqlite"), RecordStore::Open::Checked);
    EXPECT_FALSE(checked.damaged());
    // A checked open of a sound file is writable, and numbering goes on from the first open.
    EXPECT_EQ(checked.add("classes", {{"name", "B"}}), 2);
}
