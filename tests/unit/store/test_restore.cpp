/*
 * Exercises reading, restoring and exporting backups of a record store, and the reset that empties
 * it. Backup text comes either from exporting a filled store through backupOf, or from a
 * hand-written stores object wrapped in a version-3 envelope by fileWith. everything captures
 * every store's parsed records, so contents can be compared before and after. Restores run in
 * Replace and Merge modes, with a listener that can watch or interrupt each store in turn. One
 * test restores from a checked file read span by span, which must give what the whole text gives.
 */
#include "common/errors.h"
#include "school_fixture.h"
#include "store/backup_file.h"
#include "store/checked_file.h"
#include "store/restore.h"
#include "store/statement.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

using namespace sorvint;

namespace {

// Exports the named groups with a fixed export moment instead of the clock, so the text depends
// only on the store's contents.
std::string backupOf(RecordStore& store,
                     const std::vector<std::string>& groups = {"school", "students", "academic", "exams",
                                                               "fees", "transport"}) {
    std::ostringstream out;
    writeBackup(store, backupStoresOf(groups), "2025-04-05T10:30:00.000Z", backupSchoolName(store), out);
    return out.str();
}

// Every record of every store, whole, by store name.
Json everything(RecordStore& store) {
    // Keyed by store name, each value lists records in the order forEachRaw visits them. Comparing
    // two results checks ids, contents and order at once.
    Json all = Json::object();
    for (const auto& s : storeSchema()) {
        Json list = Json::array();
        // The raw text is ignored and each record is fetched again through get, so the comparison
        // is between parsed records, not stored text.
        store.forEachRaw(s.name,
                         [&](std::int64_t id, std::string_view) { list.push_back(*store.get(s.name, id)); });
        all[s.name] = list;
    }
    return all;
}

// Builds a minimal backup: version 3, a fixed export time, school "X", and the caller's text
// spliced in unchecked as the stores member, so malformed stores can be tried.
std::string fileWith(const std::string& stores) {
    return R"({"version":3,"app":"Sorvint School Management","exportedAt":"2025-04-05T10:30:00.000Z",)"
           R"("school":"X","stores":)" +
           stores + "}";
}

} // namespace

TEST(BackupInfo, RefusesWhatIsNotABackup) {
    // Each case pairs text with the start of the expected refusal. kNotParsed is for text that is
    // not JSON. kNotABackup is for text that parses but lacks a truthy version or an object under
    // stores. The zero, empty-string, false and null versions show that falsy values of each JSON
    // kind are refused.
    const std::pair<std::string, std::string> cases[] = {
        {"not json at all", kNotParsed},
        {R"({"version":3,"stores":{})", kNotParsed},
        {R"([1,2])", kNotABackup},
        {R"("text")", kNotABackup},
        {R"({"stores":{}})", kNotABackup},
        {R"({"version":3})", kNotABackup},
        {R"({"version":0,"stores":{}})", kNotABackup},
        {R"({"version":0.0,"stores":{}})", kNotABackup},
        {R"({"version":"","stores":{}})", kNotABackup},
        {R"({"version":false,"stores":{}})", kNotABackup},
        {R"({"version":null,"stores":{}})", kNotABackup},
        {R"({"version":3,"stores":null})", kNotABackup},
        // `stores` that is not an object would restore nothing (and Replace All would wipe the school).
        {R"({"version":3,"stores":[{"id":1}]})", kNotABackup},
        {R"({"version":3,"stores":"students"})", kNotABackup},
        {R"({"version":3,"stores":true})", kNotABackup},
        // A record nested beyond any reader's reach: refused whole, with what is wrong and where.
        {fileWith(R"({"classes":[{"id":1,"deep":)" + std::string(50000, '[') + std::string(50000, ']') +
                  "}]}"),
         std::string(kNotParsed) + "a value nested deeper than 256 levels at line 1, column"},
    };
    // A case passes only if readBackupInfo throws RefusedError with the expected start; returning
    // normally fails it, and any other exception escapes the test.
    for (const auto& [text, message] : cases) {
        try {
            readBackupInfo(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const RefusedError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(message)) << text << ": " << e.what();
        }
    }
}

TEST(BackupInfo, CountsListMembersAndKeepsTheFileOrder) {
    // The leading three bytes are a UTF-8 byte order mark, which must be skipped. records totals
    // list lengths only: marks 2 + fees 0 + nope 3 = 5, with the object under classes adding
    // nothing. nope is still listed and counted.
    BackupInfo info = readBackupInfo(
        "\xEF\xBB\xBF" +
        fileWith(R"({"marks":[{"id":1},{"id":2}],"classes":{"id":1},"fees":[],"nope":[1,2,3]})"));
    EXPECT_EQ(info.records, 5u);
    ASSERT_EQ(info.members.size(), 4u);
    EXPECT_EQ(info.members[0].name, "marks");
    EXPECT_FALSE(info.members[1].isList);
    EXPECT_EQ(info.members[3].records, 3u);
    EXPECT_EQ(info.school, "X");
    EXPECT_EQ(info.exportedAt, "2025-04-05T10:30:00.000Z");
    // `version` of any truthy kind will do; `app` and `school` are not looked at.
    EXPECT_NO_THROW(readBackupInfo(R"({"version":"2","stores":{}})"));
    // A school holding an object comes back as null rather than causing a refusal.
    EXPECT_TRUE(readBackupInfo(R"({"version":[],"stores":{},"school":{"a":1}})").school.is_null());
}

// Each test gets its own temporary directory and a fresh store file in it; dir is declared first,
// so it is built before store opens its file and destroyed after.
class RestoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
};

TEST_F(RestoreTest, ReplaceAllBringsBackEveryRecordAndMovesTheNumberingPast) {
    fillEveryStore(store);
    const Json before = everything(store);
    const std::string text = backupOf(store);
    resetAllData(store);
    for (const auto& s : storeSchema())
        EXPECT_EQ(store.count(s.name), 0) << s.name;

    // 16 is the number of records fillEveryStore puts in the exported groups; there is one outcome
    // per schema store.
    RestoreResult r = restoreBackup(store, text, RestoreMode::Replace);
    EXPECT_EQ(r.failed, 0u);
    EXPECT_EQ(r.written, 16u);
    EXPECT_EQ(r.stores.size(), storeSchema().size());
    EXPECT_EQ(everything(store), before); // promotion history included
    // resetAllData kept the numbering and the restore does not lower it, so new ids continue at 10
    // for students and 41 for feePayments.
    EXPECT_EQ(store.add("students", {{"name", "New"}}), 10);
    EXPECT_EQ(store.add("feePayments", {{"receiptNo", "RCP-0041"}}), 41);
    // The restored records are found through the indexes as before.
    EXPECT_EQ(store.getByIndex("students", "by_class", 1).size(), 2u);
    EXPECT_EQ(store.getByIndex("workingDays", "by_student", 3).size(), 0u);
}

TEST_F(RestoreTest, MergeTwiceLeavesWhatMergeOnceLeaves) {
    fillEveryStore(store);
    const std::string text = backupOf(store);
    TempDir other;
    RecordStore target(other.file("db.sqlite"));
    // The target's own class takes id 1, which the backup also holds, while class 5 exists only in
    // the target.
    target.add("classes", {{"name", "Own class"}});
    target.put("classes", {{"id", 5}, {"name", "Another"}});
    restoreBackup(target, text, RestoreMode::Merge);
    const Json once = everything(target);
    restoreBackup(target, text, RestoreMode::Merge);
    EXPECT_EQ(everything(target), once);
    // The backup's class 1 replaced the own class 1; class 5 stayed.
    EXPECT_EQ(target.get("classes", 1)->at("name"), "Class 1");
    EXPECT_EQ(target.get("classes", 5)->at("name"), "Another");
}

TEST_F(RestoreTest, MergeReplacesSameIdsAndKeepsTheRest) {
    for (int i = 1; i <= 20; ++i)
        store.put("students", {{"id", i}, {"name", "old " + std::to_string(i)}});
    std::string list;
    for (int i = 1; i <= 10; ++i)
        list += std::string(i > 1 ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"name":"new"})";
    // The backup holds students 1 to 10 as "new". Those ten are overwritten and 11 to 20 are
    // untouched, so the count stays 20.
    restoreBackup(store, fileWith(R"({"students":[)" + list + "]}"), RestoreMode::Merge);
    EXPECT_EQ(store.count("students"), 20);
    EXPECT_EQ(store.get("students", 10)->at("name"), "new");
    EXPECT_EQ(store.get("students", 11)->at("name"), "old 11");
}

TEST_F(RestoreTest, ReplaceAllWithOnlyMarksLeavesEveryOtherStoreEmpty) {
    fillEveryStore(store);
    // Replace clears the stores the backup leaves out, not only those it lists.
    restoreBackup(store, fileWith(R"({"marks":[{"id":4,"studentId":1}]})"), RestoreMode::Replace);
    for (const auto& s : storeSchema())
        EXPECT_EQ(store.count(s.name), s.name == "marks" ? 1 : 0) << s.name;
    // Cleared stores do not hand out their old numbers again.
    EXPECT_EQ(store.add("feePayments", {{"receiptNo", "x"}}), 41);
}

TEST_F(RestoreTest, RecordsThatCannotBeWrittenAreCountedAndSkipped) {
    std::vector<StoreOutcome> seen;
    RestoreListener listener;
    // storeDone fires once per member of stores, in file order, so seen[2] is studentsX, seen[3]
    // fees and seen[4] marks.
    listener.storeDone = [&](std::size_t, std::size_t, const StoreOutcome& o) { seen.push_back(o); };
    // classes has 14 members. Seven objects whose id is not a positive whole number up to 2^53 - 1
    // fail, and so do four members that are not objects: 11 failures. 5.0 and the two records
    // without a usable id are written: 3.
    RestoreResult r = restoreBackup(store, fileWith(R"({
        "classes": [
            {"id": "x"}, {"id": 1.5}, {"id": 0}, {"id": -3}, {"id": 9007199254740992}, {"id": true}, {"id": {}},
            [1], "text", 7, null,
            {"id": 5.0, "name": "five"}, {"name": "no id"}, {"id": null, "name": "null id"}
        ],
        "subjects": [{"id": 9007199254740991, "name": "largest"}],
        "studentsX": [{"id": 1}, {"id": 2}, {"id": 3}],
        "fees": {"id": 1},
        "marks": []
    })"),
                                    RestoreMode::Merge, listener);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].written, 3u);
    EXPECT_EQ(seen[0].failed, 11u);
    EXPECT_EQ(seen[2].failed, 3u);
    EXPECT_EQ(seen[2].written, 0u);
    // fees, an object, and marks, an empty list, are reported as skipped rather than counted as
    // written or failed.
    EXPECT_TRUE(seen[3].skipped);
    EXPECT_TRUE(seen[4].skipped);
    // The totals add the per-store counts: written 3 + 1 = 4, failed 11 + 3 = 14.
    EXPECT_EQ(r.written, 4u);
    EXPECT_EQ(r.failed, 14u);
    EXPECT_EQ(store.get("classes", 5)->at("id"), 5); // 5.0 is the whole number 5
    // Records with no id, or a null one, get the next ids after the highest present, 5, in order:
    // 6, then 7.
    EXPECT_EQ(store.get("classes", 6)->at("name"), "no id");
    EXPECT_EQ(store.get("classes", 7)->at("name"), "null id");
    // 9007199254740991 is 2^53 - 1, the largest integer a double holds exactly; it is accepted,
    // while the value one above it fails in classes.
    EXPECT_EQ(store.get("subjects", 9007199254740991)->at("name"), "largest");
    // A store name the store does not have is never made into a table.
    sqlite3_stmt* st;
    // Looks the name up in sqlite_master to show that no table of that name was created.
    sqlite3_prepare_v2(store.handle(), "SELECT count(*) FROM sqlite_master WHERE name='studentsX'", -1, &st,
                       nullptr);
    sqlite3_step(st);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
}

// A store damaged on disk: a record whose text is not JSON stops the export, naming the record,
// so that no file is handed out that a restore would refuse.
TEST_F(RestoreTest, AnExportStopsAtADamagedRecordAndNamesIt) {
    // Text that SQLite's own JSON functions (and so the indexes) take, but that is not JSON: a
    // broken byte, an unpaired surrogate, a number no reader can hold.
    const char* damaged[] = {"{\"id\":3,\"name\":\"Sita \xFF\"}", R"({"id":3,"name":"\ud800"})",
                             R"({"id":3,"fee":1e999})"};
    for (const char* text : damaged) {
        // Each round first adds a sound student, then writes the damaged text under id 3 with a
        // direct INSERT OR REPLACE that bypasses the store's own writing.
        store.add("students", {{"name", "Whole"}});
        Statement put(store.handle(), "INSERT OR REPLACE INTO students (id, data) VALUES (3, ?1)");
        put.bind(1, std::string_view(text));
        put.step();
        // The export must throw StoreError naming the record and its store; producing text instead
        // fails the test.
        try {
            backupOf(store);
            ADD_FAILURE() << "written with " << text;
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("Record 3 of store students is damaged"), std::string::npos)
                << e.what();
        }
        // Removing the damaged record gives the next round a clean start, and shows that the
        // export then yields text readBackupInfo accepts.
        store.remove("students", 3);
        // Without it, the file restores.
        EXPECT_NO_THROW(readBackupInfo(backupOf(store))) << text;
    }
}

TEST_F(RestoreTest, AFailureMidwayLeavesTheSchoolAsItWas) {
    fillEveryStore(store);
    const Json before = everything(store);
    // Two stores let the listener fail after the first, marks, has been written; the throw at
    // index 1 must undo that write.
    const std::string text = fileWith(R"({"marks":[{"id":1,"x":1}],"fees":[{"id":1}]})");
    RestoreListener listener;
    listener.storeStarted = [](std::size_t i, std::size_t, const std::string&) {
        if (i == 1)
            throw StoreError("disk full");
    };
    // Both modes must roll back completely, leaving everything equal to the state before.
    for (auto mode : {RestoreMode::Replace, RestoreMode::Merge}) {
        EXPECT_THROW(restoreBackup(store, text, mode, listener), StoreError);
        EXPECT_EQ(everything(store), before);
    }
    // A backup refused in Replace mode must not clear anything before refusing.
    EXPECT_THROW(restoreBackup(store, "{\"version\":3,\"stores\":[]}", RestoreMode::Replace), RefusedError);
    EXPECT_EQ(everything(store), before);
}

TEST_F(RestoreTest, ResetClearsEveryStoreAndKeepsTheNumbering) {
    fillEveryStore(store);
    resetAllData(store);
    for (const auto& s : storeSchema())
        EXPECT_EQ(store.count(s.name), 0) << s.name;
    // The stores are empty, but ids continue where they were, so the next student is 10.
    EXPECT_EQ(store.add("students", {{"name", "x"}}), 10);
    Json summary = storeSummary(store);
    // storeSummary gives one entry per store, 15 in all, each a store name with its count;
    // students comes second.
    ASSERT_EQ(summary.size(), 15u);
    EXPECT_EQ(summary[1], Json({{"store", "students"}, {"count", 1}}));
}

// A restore that takes its records from the checked file piece by piece: it writes what the whole
// text writes, and a file changed under it midway undoes it.
TEST_F(RestoreTest, RecordsReadFromTheCheckedFileAreThoseOfTheWholeText) {
    fillEveryStore(store);
    const Json before = everything(store);
    // The source is a second store, filled the same way plus 40 large students, while the target
    // keeps its own records so a rollback can be checked against before.
    RecordStore other(dir.file("other.sqlite"));
    fillEveryStore(other);
    // At 100000 bytes of photo each, the added students come to about 4 MB, enough for the
    // assertion below that the prints span more than three blocks.
    for (int id = 20; id < 60; ++id) // over four blocks of prints, so that later records lie in later blocks
        other.put("students",
                  {{"id", id}, {"name", "S" + std::to_string(id)}, {"photo", std::string(100000, 'P')}});
    const std::string text = backupOf(other);
    const std::string path = dir.file("upload.json");
    auto writeFile = [&](const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    writeFile(text);
    // checkBackup gives an offset and size into the text for each record, FilePrints::of
    // fingerprints the text block by block, and the reader compares the file against those prints.
    const CheckedBackup checked = checkBackup(text);
    const FilePrints prints = FilePrints::of(text);
    ASSERT_GT(prints.blocks.size(), 3u);

    CheckedFileReader reader(path, prints);
    ASSERT_TRUE(reader.unchanged());
    std::string changed = text;
    // The change comes after reader.unchanged() passed at open, and lies in the last photo, in a
    // late block; restoreBackup must throw FileChangedError and roll back what it already wrote.
    changed[text.rfind("PPPP")] = 'Q'; // the last photo, after the reader's check
    writeFile(changed);
    // Adapts the reader to the record source restoreBackup takes, so each span is read from the
    // file during the restore rather than from the text.
    auto fromReader = [&](const CheckedBackup::Span& s) { return reader.bytes(s.offset, s.size); };
    for (auto mode : {RestoreMode::Replace, RestoreMode::Merge}) {
        EXPECT_THROW(restoreBackup(store, checked, fromReader, mode), FileChangedError);
        EXPECT_EQ(everything(store), before);
    }

    // With the original bytes back, the span-by-span restore must equal both the source store and
    // a whole-text restore.
    writeFile(text);
    restoreBackup(store, checked, fromReader, RestoreMode::Replace);
    const Json fromFile = everything(store);
    EXPECT_EQ(fromFile, everything(other));
    restoreBackup(store, text, RestoreMode::Replace);
    EXPECT_EQ(everything(store), fromFile);
}
