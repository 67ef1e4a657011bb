#include "../store/accessors.h"
#include "../store/risky_steps.h"
#include "../store/unreadable_records.h"
#include "../store/view_store.h"
#include "dispatcher.h"

namespace sorvint {

namespace {

// The typed accessors that are one generic operation on one store.
enum class Kind { Save, Get, Delete, GetAll, ByIndex };
struct Accessor {
    const char* name;
    Kind kind;
    const char* store;
    const char* index = nullptr;
};

const Accessor kAccessors[] = {
    {"saveStudent", Kind::Save, "students"},
    {"getStudent", Kind::Get, "students"},
    {"deleteStudent", Kind::Delete, "students"},
    {"getAllStudents", Kind::GetAll, "students"},
    {"getStudentsByClass", Kind::ByIndex, "students", "by_class"},
    {"saveClass", Kind::Save, "classes"},
    {"getAllClasses", Kind::GetAll, "classes"},
    {"getClass", Kind::Get, "classes"},
    {"deleteClass", Kind::Delete, "classes"},
    {"saveSubject", Kind::Save, "subjects"},
    {"getSubjectsByClass", Kind::ByIndex, "subjects", "by_class"},
    {"getAllSubjects", Kind::GetAll, "subjects"},
    {"deleteSubject", Kind::Delete, "subjects"},
    {"saveMark", Kind::Save, "marks"},
    {"getMarksByClass", Kind::ByIndex, "marks", "by_class"},
    {"getMarksByStudent", Kind::ByIndex, "marks", "by_student"},
    {"saveOtherActivity", Kind::Save, "otherActivities"},
    {"getOtherActivitiesByClass", Kind::ByIndex, "otherActivities", "by_class"},
    {"saveOASubject", Kind::Save, "oaSubjects"},
    {"getOASubjectsByClass", Kind::ByIndex, "oaSubjects", "by_class"},
    {"getAllOASubjects", Kind::GetAll, "oaSubjects"},
    {"saveWorkingDay", Kind::Save, "workingDays"},
    {"getWorkingDaysByClass", Kind::ByIndex, "workingDays", "by_class"},
    {"getWorkingDaysByStudent", Kind::ByIndex, "workingDays", "by_student"},
    {"saveFee", Kind::Save, "fees"},
    {"getFeeByClass", Kind::ByIndex, "fees", "by_class"},
    {"getAllFees", Kind::GetAll, "fees"},
    {"savePayment", Kind::Save, "feePayments"},
    {"getPaymentsByStudent", Kind::ByIndex, "feePayments", "by_student"},
    {"getAllPayments", Kind::GetAll, "feePayments"},
    {"saveTransportRoute", Kind::Save, "transportRoutes"},
    {"getAllTransportRoutes", Kind::GetAll, "transportRoutes"},
    {"deleteTransportRoute", Kind::Delete, "transportRoutes"},
    {"saveStudentTransportRecord", Kind::Save, "studentTransport"},
    {"getAllStudentTransport", Kind::GetAll, "studentTransport"},
    {"getStudentTransportByStudent", Kind::ByIndex, "studentTransport", "by_student"},
    {"getStudentTransportByRoute", Kind::ByIndex, "studentTransport", "by_route"},
    {"deleteStudentTransportRecord", Kind::Delete, "studentTransport"},
    {"saveTransportPayment", Kind::Save, "transportPayments"},
    {"getAllTransportPayments", Kind::GetAll, "transportPayments"},
    {"getTransportPaymentsByStudent", Kind::ByIndex, "transportPayments", "by_student"},
    {"deleteTransportPayment", Kind::Delete, "transportPayments"},
    {"deletePromotionHistory", Kind::Delete, "promotionHistory"},
};

Json orNull(std::optional<Json> v) {
    return v ? std::move(*v) : Json(nullptr);
}

Handler accessorHandler(const Accessor& a) {
    const std::string store = a.store;
    switch (a.kind) {
    case Kind::Save:
        return [store](Engine& e, const Args& args) {
            return Json(saveRecord(e.store(), store, args.object(0, "data")));
        };
    case Kind::Get:
        return
            [store](Engine& e, const Args& args) { return orNull(e.store().get(store, args.key(0, "id"))); };
    case Kind::Delete:
        return [store](Engine& e, const Args& args) {
            e.store().remove(store, args.key(0, "id"));
            return Json(nullptr);
        };
    case Kind::GetAll:
        return [store](Engine& e, const Args&) { return e.store().getAll(store); };
    case Kind::ByIndex:
        break;
    }
    const std::string index = a.index;
    return [store, index](Engine& e, const Args& args) {
        return e.store().getByIndex(store, index, args.value(0, "value"));
    };
}

} // namespace

void registerStoreCommands(Dispatcher& d) {
    // Generic operations by store name.
    // dbAdd(store, data) → new id; see record_store.h
    d.addWrite("dbAdd", [](Engine& e, const Args& a) {
        return Json(e.store().add(a.text(0, "store"), a.object(1, "data")));
    });
    // dbPut(store, data) → id; see record_store.h
    d.addWrite("dbPut", [](Engine& e, const Args& a) {
        return Json(e.store().put(a.text(0, "store"), a.object(1, "data")));
    });
    // dbGet(store, id) → record or null; see record_store.h
    d.addRead("dbGet", [](Engine& e, const Args& a) {
        return orNull(e.store().get(a.text(0, "store"), a.key(1, "id")));
    });
    // dbDelete(store, id) → null; see record_store.h
    d.addWrite("dbDelete", [](Engine& e, const Args& a) {
        e.store().remove(a.text(0, "store"), a.key(1, "id"));
        return Json(nullptr);
    });
    // dbGetAll(store) → records; see record_store.h
    d.addRead("dbGetAll", [](Engine& e, const Args& a) { return e.store().getAll(a.text(0, "store")); });
    // dbGetByIndex(store, idx, val) → records; see record_store.h
    d.addRead("dbGetByIndex", [](Engine& e, const Args& a) {
        return e.store().getByIndex(a.text(0, "store"), a.text(1, "idx"), a.value(2, "val"));
    });
    // dbClear(store) → null; see record_store.h
    d.addWrite("dbClear", [](Engine& e, const Args& a) {
        e.store().clear(a.text(0, "store"));
        return Json(nullptr);
    });

    // Each accessor: saveX(data) → id, getX(id) → record or null, deleteX(id) → null, getAllX() →
    // records, getXByY(value) → records; see accessors.h
    for (const auto& a : kAccessors)
        d.add(a.name, a.kind == Kind::Save || a.kind == Kind::Delete ? Access::Write : Access::Read,
              accessorHandler(a));

    // saveSchoolInfo(data) → id; see accessors.h
    d.addWrite("saveSchoolInfo",
               [](Engine& e, const Args& a) { return Json(saveSchoolInfo(e.store(), a.object(0, "data"))); });
    // loadSchoolInfo() → the school profile or null; see accessors.h
    d.addRead("loadSchoolInfo", [](Engine& e, const Args&) { return loadSchoolInfo(e.store()); });
    // savePromotionHistory(entry) → id; see accessors.h
    d.addWrite("savePromotionHistory", [](Engine& e, const Args& a) {
        return Json(savePromotionHistory(e.store(), a.object(0, "entry")));
    });
    // getAllPromotionHistory() → entries; see accessors.h
    d.addRead("getAllPromotionHistory",
              [](Engine& e, const Args&) { return getAllPromotionHistory(e.store()); });
    // clearAllPromotionHistory() → null; see record_store.h
    d.addWrite("clearAllPromotionHistory", [](Engine& e, const Args&) {
        e.store().clear("promotionHistory");
        return Json(nullptr);
    });
    // The page hands over the text earlier versions kept; the answer says whether to remove it.
    // migratePromotionHistory(text) → whether to remove it; see accessors.h
    d.addWrite("migratePromotionHistory", [](Engine& e, const Args& a) {
        return Json(migratePromotionHistory(e.store(), a.text(0, "text")));
    });
    // deleteClassCascade(classId) → {undo}; see accessors.h, risky_steps.h
    d.addWrite("deleteClassCascade", [](Engine& e, const Args& a) {
        const auto id = a.key(0, "classId");
        return Json{{"undo", undoJson(keepDeletion(e.store(), Deletion::Class, id, e.snapshotsDir(), e.now(),
                                                   [&] { deleteClassCascade(e.store(), id); }))}};
    });
    // deleteStudentCascade(studentId) → {undo}; see accessors.h, risky_steps.h
    d.addWrite("deleteStudentCascade", [](Engine& e, const Args& a) {
        const auto id = a.key(0, "studentId");
        return Json{{"undo", undoJson(keepDeletion(e.store(), Deletion::Student, id, e.snapshotsDir(),
                                                   e.now(), [&] { deleteStudentCascade(e.store(), id); }))}};
    });
    // deleteOASubject(id) → {undo}; see risky_steps.h
    d.addWrite("deleteOASubject", [](Engine& e, const Args& a) {
        const auto id = a.key(0, "id");
        return Json{{"undo", undoJson(keepDeletion(e.store(), Deletion::Activity, id, e.snapshotsDir(),
                                                   e.now(), [&] { e.store().remove("oaSubjects", id); }))}};
    });
    // dbReady on the page side: answers once the store is open, with its schema version, where its
    // file is, whether it was found damaged (then with the message every page shows), and the
    // records that lists leave out because they cannot be read ("unreadable": [{store, id,
    // message}]), which every page shows once.
    // `copy` names the copy of the school being looked at instead of the live records (null for
    // those); every page shows it.
    // storeInfo() → {name, version, stores, path, damaged, message, unreadable, copy}; see
    // unreadable_records.h, view_store.h
    d.addRead("storeInfo", [](Engine& e, const Args&) {
        Json stores = Json::array();
        for (const auto& s : storeSchema())
            stores.push_back(s.name);
        Json info = {{"name", "SorvintSchoolDB"},
                     {"version", kSchemaVersion},
                     {"stores", stores},
                     {"path", e.store().path()},
                     {"damaged", e.store().damaged()}};
        if (e.store().damaged())
            info["message"] = e.store().damageMessage();
        Json unreadable = Json::array();
        for (const auto& r : unreadableRecords(e.store()))
            unreadable.push_back({{"store", r.store}, {"id", r.id}, {"message", unreadableRecordMessage(r)}});
        info["unreadable"] = unreadable;
        auto copy = e.copy();
        info["copy"] = copy ? copy->info() : Json(nullptr);
        return info;
    });
}

} // namespace sorvint
