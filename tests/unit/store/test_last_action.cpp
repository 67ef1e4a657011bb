/*
 * Tests the kept-records undo. Each write path runs inside keepRecordsAction on a store where
 * every store is filled, and is then undone with undoLastAction. Every store must then read back
 * byte for byte as before, with no store's next id moved back. A second test shows a change that
 * throws keeps no action, has its writes rolled back and leaves the previous action the newest one
 * that can be undone.
 */
#include "common/errors.h"
#include "school_fixture.h"
#include "store/last_action.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace sorvint;

namespace {

using Records = std::map<std::string, std::map<std::int64_t, std::string>>;
// Raw stored text of every record of every schema store, keyed by store and id, so the comparison
// is of bytes, not of parsed values.
Records records(RecordStore& s) {
    Records out;
    for (const auto& def : storeSchema())
        s.forEachRaw(def.name, [&](std::int64_t id, std::string_view text) { out[def.name][id] = text; });
    return out;
}

} // namespace

// The kept records come from triggers on the connection, not from the code that writes: whatever
// path a change writes by, its undo puts every store back as it was.
TEST(KeptRecords, EveryWritePathIsUndoneByteForByte) {
    // Each entry writes by a different route. The last one creates, rewrites and removes one
    // record, then rewrites and removes the school record, so the undo must bring back records it
    // saw change twice.
    const std::vector<std::pair<const char*, std::function<void(RecordStore&)>>> paths = {
        {"add",
         [](RecordStore& s) {
             s.add("marks", {{"studentId", 9}, {"fa1", 3}});
         }},
        {"put over a record",
         [](RecordStore& s) {
             s.put("students", {{"id", 3}, {"name", "Asha changed"}});
         }},
        {"remove", [](RecordStore& s) { s.remove("feePayments", 40); }},
        {"putRaw", [](RecordStore& s) { s.putRaw("classes", 1, R"({"id":1,"name":"Raw"})"); }},
        {"a raw writer",
         [](RecordStore& s) {
             RecordStore::RawWriter w(s, "receipts");
             w.put(1, R"({"id":1,"no":"Y-1"})");
             w.put(77, R"({"id":77,"no":"Y-77"})");
             w.finish();
         }},
        {"clear", [](RecordStore& s) { s.clear("students"); }},
        {"written, then deleted",
         [](RecordStore& s) {
             const auto id = s.add("oaSubjects", {{"name", "Dance"}});
             s.put("oaSubjects", {{"id", id}, {"name", "Dance 2"}});
             s.remove("oaSubjects", id);
             s.put("school", {{"id", 1}, {"name", "Renamed"}});
             s.remove("school", 1);
         }},
    };
    for (const auto& [what, change] : paths) {
        SCOPED_TRACE(what);
        TempDir dir;
        RecordStore store(dir.file("db.sqlite"));
        fillEveryStore(store);
        const Records before = records(store);
        std::map<std::string, std::int64_t> next;
        // The next ids are read inside the change, after its writes. The undo may not bring a
        // store's numbering back below them.
        const auto undo = keepRecordsAction(store, what, "2026-12-16T04:03:00.000Z", [&] {
            change(store);
            for (const auto& def : storeSchema())
                next[def.name] = store.nextId(def.name);
        });
        ASSERT_NE(undo.id, 0);
        // Stops a path that changed nothing from passing the undo check trivially.
        ASSERT_NE(records(store), before);
        undoLastAction(store, undo.id, dir.file("snapshots"));
        EXPECT_EQ(records(store), before);
        for (const auto& def : storeSchema())
            EXPECT_GE(store.nextId(def.name), next[def.name]) << def.name;
    }
}

TEST(KeptRecords, AChangeThatFailsKeepsNothingAndLeavesTheNewestActionAlone) {
    TempDir dir;
    RecordStore store(dir.file("db.sqlite"));
    fillEveryStore(store);
    // The action the failed change must leave as the newest.
    const auto first = keepRecordsAction(store, "Subject Hindi deleted", "2026-12-16T04:03:00.000Z",
                                         [&] { store.remove("subjects", 1); });
    const Records before = records(store);
    // The change removes a mark and then throws; the StoreError must pass through
    // keepRecordsAction.
    EXPECT_THROW(keepRecordsAction(store, "Half a change", "2026-12-16T04:04:00.000Z",
                                   [&] {
                                       store.remove("marks", 1);
                                       throw StoreError("the disk is full");
                                   }),
                 StoreError);
    // The removed mark is back, so the failed change's writes were rolled back.
    EXPECT_EQ(records(store), before);
    const Json last = lastAction(store, dir.file("snapshots"));
    EXPECT_EQ(last["id"], first.id);
    EXPECT_EQ(last["undoable"], true);
    // The watch ended with the failed change: later writes are not kept as part of anything.
    store.add("marks", {{"studentId", 3}});
    // A write outside any action after the newest one makes that action no longer undoable.
    EXPECT_EQ(lastAction(store, dir.file("snapshots"))["undoable"], false);
}
