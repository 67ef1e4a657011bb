/*
 * Checks the deletion preview against the deletes it describes. A fixed school is written into the
 * store, and the preview is asked for one kind and id. Its text must equal a set sentence. Its
 * counts, mapped to stores, plus one for the record itself, must equal how many records each store
 * then loses when the matching delete runs with the same id. A second test asks with an unknown
 * kind, absent ids and a wrong or missing id argument, and checks the exact refusal message of
 * each.
 */
#include "door_fixture.h"
#include "store/schema.h"

#include <map>
#include <string>

using namespace sorvint;

namespace {

// Class 10 holds three students: Asha with marks, fee payments and a transport assignment, Ravi
// with one mark and a transport payment but no assignment (so it stays), Meena with nothing. Arjun
// in Class 9 has a mark written under Class 10 and Maths, reached only through the class and the
// subject. KG is empty.
struct School {
    // Ids handed back by fill. Each case reads one of them through a member pointer, so a single
    // table of cases can name whichever record it previews.
    std::int64_t c10, c9, kg, asha, ravi, meena, arjun, maths, hindi, art, ashaBus, arjunBus;
};

// Writes the school in one fixed order and returns the ids the store assigned; the cases use these
// ids rather than assumed numbers. Records of Class 9, Arjun's and English, sit beside Class 10,
// so a count that reached past the class or student it starts from would come out too high.
School fill(RecordStore& s) {
    School k{};
    k.c10 = s.add("classes", {{"name", "Class 10"}});
    k.c9 = s.add("classes", {{"name", "Class 9"}});
    k.kg = s.add("classes", {{"name", "KG"}});
    k.asha = s.add("students", {{"name", "Asha Verma"}, {"classId", k.c10}});
    k.ravi = s.add("students", {{"name", "Ravi Kumar"}, {"classId", k.c10}});
    k.meena = s.add("students", {{"name", "Meena"}, {"classId", k.c10}});
    k.arjun = s.add("students", {{"name", "Arjun"}, {"classId", k.c9}});
    k.maths = s.add("subjects", {{"name", "Maths"}, {"classId", k.c10}});
    k.hindi = s.add("subjects", {{"name", "Hindi"}, {"classId", k.c10}});
    s.add("subjects", {{"name", "English"}, {"classId", k.c9}});
    k.art = s.add("oaSubjects", {{"name", "Art"}, {"classId", k.c10}});
    s.add("otherActivities", {{"classId", k.c10}, {"studentId", k.asha}});
    s.add("fees", {{"classId", k.c10}, {"tuition", 500}});
    s.add("marks", {{"studentId", k.asha}, {"subjectId", k.maths}, {"classId", k.c10}});
    s.add("marks", {{"studentId", k.asha}, {"subjectId", k.hindi}, {"classId", k.c10}});
    s.add("marks", {{"studentId", k.ravi}, {"subjectId", k.maths}, {"classId", k.c10}});
    // Neither Class 10 nor Maths, so no Class 10 or Maths count may include this mark.
    s.add("marks", {{"studentId", k.arjun}, {"subjectId", 99}, {"classId", k.c9}});
    // Counted for Class 10 and for Maths although Arjun is in Class 9. That makes 4 marks for the
    // class (Asha 2, Ravi 1, this one) and 3 for Maths (Asha, Ravi, this one).
    s.add("marks", {{"studentId", k.arjun}, {"subjectId", k.maths}, {"classId", k.c10}});
    s.add("workingDays", {{"studentId", k.asha}, {"classId", k.c10}, {"days", 200}});
    s.add("workingDays", {{"classId", k.c10}, {"totalWorkingDays", 220}});
    s.add("feePayments", {{"studentId", k.asha}, {"receiptNo", "RCP-0001"}, {"amount", 500}});
    s.add("feePayments", {{"studentId", k.asha}, {"receiptNo", "RCP-0002"}, {"amount", 500}});
    s.add("feePayments", {{"studentId", k.arjun}, {"receiptNo", "RCP-0003"}, {"amount", 500}});
    // The route id is used only by the two assignments. No case previews a route, and the refusal
    // test shows "route" is not a kind.
    const auto route = s.add("transportRoutes", {{"name", "Route 1"}, {"fee", 600}});
    k.ashaBus = s.add("studentTransport", {{"studentId", k.asha}, {"routeId", route}});
    k.arjunBus = s.add("studentTransport", {{"studentId", k.arjun}, {"routeId", route}});
    // Asha's two payments are counted with her assignment and Arjun's one with his. Ravi's payment
    // has no assignment, so neither transport case counts it, and his student case leaves it in
    // place.
    s.add("transportPayments", {{"studentId", k.asha}, {"month", 3}});
    s.add("transportPayments", {{"studentId", k.asha}, {"month", 4}});
    s.add("transportPayments", {{"studentId", k.ravi}, {"month", 3}});
    s.add("transportPayments", {{"studentId", k.arjun}, {"month", 3}});
    return k;
}

// The store each count stands for.
const std::map<std::string, std::string> kCountedStore = {{"students", "students"},
                                                          {"subjects", "subjects"},
                                                          {"activitySubjects", "oaSubjects"},
                                                          {"activityRecords", "otherActivities"},
                                                          {"feeStructures", "fees"},
                                                          {"marks", "marks"},
                                                          {"workingDays", "workingDays"},
                                                          {"feePayments", "feePayments"},
                                                          {"transportAssignments", "studentTransport"},
                                                          {"transportPayments", "transportPayments"}};

// One preview to check. kind and the id are the preview's arguments, remove is then called with
// that same id, ownStore gets the one record the counts leave out, and text is the whole sentence
// expected back.
struct Case {
    const char* kind;
    // Member pointer into School, read after fill so the id matches the records of this run.
    std::int64_t School::*id;
    const char* remove;   // the delete the page runs after the confirmation
    const char* ownStore; // where the record itself is
    const char* text;
};

// Each number traces to fill. Asha has 2 marks, 2 fee payments, 1 assignment and 2 transport
// payments, while Ravi's sentence names only his mark. Meena and KG have nothing, so their
// sentences name the record alone. A count of one takes the singular ("1 marks record", "1
// transport payment").
const Case kCases[] = {
    {"class", &School::c10, "deleteClassCascade", "classes",
     "Class 10 and its 3 students, 2 subjects, 4 marks records, 2 fee payments, 1 transport assignment and "
     "2 transport payments will be deleted"},
    {"class", &School::kg, "deleteClassCascade", "classes", "KG will be deleted"},
    {"subject", &School::maths, "deleteSubjectCascade", "subjects",
     "Maths (Class 10) and its 3 marks records will be deleted"},
    {"subject", &School::hindi, "deleteSubjectCascade", "subjects",
     "Hindi (Class 10) and its 1 marks record will be deleted"},
    {"activity", &School::art, "deleteOASubject", "oaSubjects", "Art (Class 10) will be deleted"},
    {"student", &School::asha, "deleteStudentCascade", "students",
     "Asha Verma with 2 marks records, 2 fee payments, 1 transport assignment and 2 transport payments "
     "will be deleted"},
    {"student", &School::ravi, "deleteStudentCascade", "students",
     "Ravi Kumar with 1 marks record will be deleted"},
    {"student", &School::meena, "deleteStudentCascade", "students", "Meena will be deleted"},
    {"transport", &School::ashaBus, "removeStudentTransport", "studentTransport",
     "The transport assignment of Asha Verma and its 2 transport payments will be deleted"},
    {"transport", &School::arjunBus, "removeStudentTransport", "studentTransport",
     "The transport assignment of Arjun and its 1 transport payment will be deleted"},
};

// Runs the single test body once for every entry of kCases.
class DeletionPreviewTest : public DoorTest, public ::testing::WithParamInterface<Case> {
  protected:
    // Counts every store in the schema, so a delete that removes from a store the preview never
    // names still shows as a difference.
    std::map<std::string, std::int64_t> countsNow() {
        std::map<std::string, std::int64_t> out;
        for (const auto& s : storeSchema())
            out[s.name] = engine.store().count(s.name);
        return out;
    }
};

} // namespace

// The text names what goes, and every count is what the delete then removes, store by store.
TEST_P(DeletionPreviewTest, SaysWhatTheDeleteThenRemoves) {
    const Case& c = GetParam();
    const School school = fill(engine.store());
    // Dereferences the case's member pointer on this run's ids.
    const auto id = school.*c.id;
    // Asked before any delete runs; the answer's counts are keyed by the names in kCountedStore,
    // not by store names.
    const Json answer = result("deletionPreview", {c.kind, id});
    EXPECT_EQ(answer.value("text", ""), c.text);

    std::map<std::string, std::int64_t> expected;
    // Counts are added, not assigned, so two keys landing on one store would sum. A key missing
    // from kCountedStore stops the test, with the key as the message.
    for (const auto& [key, n] : answer.at("counts").items()) {
        ASSERT_TRUE(kCountedStore.count(key)) << key;
        expected[kCountedStore.at(key)] += n.get<std::int64_t>();
    }
    // The counts leave out the record being deleted, so its own store expects one more. For Meena
    // that makes students the only store expected to lose a record, and only one.
    expected[c.ownStore] += 1;

    const auto before = countsNow();
    result(c.remove, {id});
    const auto after = countsNow();
    // Every store is checked, including those the preview does not mention, where the loss must be
    // 0. For Ravi, transportPayments must keep his one payment, because his case counts only a
    // mark.
    for (const auto& [store, n] : before) {
        const auto wanted = expected.count(store) ? expected[store] : 0;
        EXPECT_EQ(n - after.at(store), wanted) << c.kind << " " << id << ": " << store;
    }
}

// Makes one test instance per entry of kCases.
INSTANTIATE_TEST_SUITE_P(EveryKind, DeletionPreviewTest, ::testing::ValuesIn(kCases));

class DeletionPreviewRefusalTest : public DoorTest {};

TEST_F(DeletionPreviewRefusalTest, RefusesAnUnknownKindAndARecordThatIsGone) {
    // Filled first, so each refusal is given with other records present, not on an empty store.
    const School school = fill(engine.store());
    const struct {
        Json args;
        const char* message;
    } cases[] = {
        {{"route", 1}, "Unknown kind of delete: route"},
        {{"class", 99}, "Class not found"},
        {{"subject", 99}, "Subject not found"},
        {{"activity", 99}, "Activity not found"},
        {{"student", 99}, "Student not found"},
        {{"transport", 99}, "Transport assignment not found"},
        {{"class", "Class 10"}, "deletionPreview: id must be a number"},
        {{"class"}, "deletionPreview: missing argument id"},
    };
    // The dumped arguments are printed with a failure, to tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(refusal("deletionPreview", c.args), c.message) << c.args.dump();
    // A record that is there is counted.
    EXPECT_EQ(result("deletionPreview", {"class", school.kg})["text"], "KG will be deleted");
}
