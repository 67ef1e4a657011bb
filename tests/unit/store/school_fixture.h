/*
 * Fills a record store with sixteen records over fifteen stores, the counts the restore test
 * expects back. Records written with put carry their own ids (3, 9, 40), while the rest take the
 * ids the store hands out.
 */
#pragma once

#include "store/record_store.h"

#include <string>

// A small school with a record in every store, a photo and a logo among them, ids with gaps, and
// fields no page knows, for the backup and restore tests.
inline void fillEveryStore(sorvint::RecordStore& store) {
    using sorvint::Json;
    // A long data URL, used as both the logo and a photo, so large fields go through the backup.
    const std::string photo = "data:image/jpeg;base64," + std::string(3000, 'Q') + "==";
    store.add("school", {{"name", "St. Mary's School, Jaipur"}, {"logo", photo}, {"address", "MI Road"}});
    store.put("students", {{"id", 3}, {"name", "Asha"}, {"classId", 1}, {"rollNo", "2"}, {"photo", photo}});
    // Quotes, braces and Devanagari in a name, and an empty photo, must survive the JSON round
    // trip.
    store.put("students",
              {{"id", 9}, {"name", "राहुल \"R\" {x}"}, {"classId", 1}, {"rollNo", "10"}, {"photo", ""}});
    store.add("classes", {{"name", "Class 1"}, {"sections", {"A", "B"}}});
    store.add("subjects", {{"classId", 1}, {"name", "Hindi"}, {"mm_fa1", 20}});
    store.add("marks",
              {{"studentId", 3}, {"subjectId", 1}, {"classId", 1}, {"fa1", 18.5}, {"fa1_abs", false}});
    store.add("otherActivities", {{"classId", 1}, {"grades", {{"3", {{"art", "A"}}}}}});
    store.add("oaSubjects", {{"classId", 1}, {"name", "Art"}});
    // A null studentId marks the class's own working days, as the cascade tests also use it.
    store.add("workingDays", {{"classId", 1}, {"studentId", nullptr}, {"days", 220}});
    store.add("fees", {{"classId", 1}, {"inst", {1000, 1000, 1000, 500}}});
    store.put("feePayments", {{"id", 40}, {"studentId", 3}, {"receiptNo", "RCP-0040"}, {"amount", 1500}});
    store.add("transportRoutes", {{"name", "Route 1"}, {"fee", 600}});
    store.add("studentTransport", {{"studentId", 3}, {"routeId", 1}});
    store.add("transportPayments", {{"studentId", 3}, {"month", "Apr"}, {"receiptNo", "TR-0001"}});
    store.add("receipts", {{"no", "X-1"}, {"unknownField", {{"deep", {1, 2}}}}});
    store.add("promotionHistory",
              {{"date", "2025-04-01T05:00:00.000Z"}, {"from", "Class 1"}, {"to", "Class 2"}});
}
