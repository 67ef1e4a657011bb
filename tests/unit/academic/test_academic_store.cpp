/*
 * Tests the save and cascade-delete operations against a RecordStore kept in a SQLite file in a
 * temporary directory. A save runs the form through normalisation and validation and stores the
 * result under a new id or the edited one. A refusal throws RefusedError and stores nothing. Edits
 * of deleted records are refused rather than re-created, and a subject with marks may not change
 * class. Cascade deletes remove the records that depend on their target, and the two failure tests
 * show that the store keeps its earlier counts when a step throws.
 */
#include "academic/academic_store.h"
#include "common/errors.h"
#include "store/accessors.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

class AcademicStoreTest : public ::testing::Test {
  protected:
    // Declared before store, so the directory exists when the store opens its file and is
    // destroyed only after the store.
    TempDir dir;
    RecordStore store{dir.file("test.sqlite")};

    // Every record must hold a whole-number id; at() throws for a record without one.
    std::vector<std::int64_t> ids(const char* name) {
        std::vector<std::int64_t> out;
        for (const auto& r : store.getAll(name))
            out.push_back(r.at("id").get<std::int64_t>());
        return out;
    }
    // Returns "" when fn completes, so an accepted save compares equal to an empty message. Other
    // exceptions propagate and fail the test.
    std::string refusal(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const RefusedError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(AcademicStoreTest, SavesStoreTheNormalisedRecordAndEditsReplaceIt) {
    const auto cls = saveClassForm(store, {{"name", " Class 8 "}, {"code", "c8a "}, {"sections", " A, B "}});
    // The stored record is exactly the normalised form plus a numeric id equal to the key the save
    // returned.
    EXPECT_EQ(*store.get("classes", cls),
              (Json{{"name", "Class 8"}, {"code", "C8A"}, {"sections", "A, B"}, {"id", cls}}));

    // A field some other page added is gone after an edit: the record is exactly the form's.
    store.put("classes", {{"id", cls}, {"name", "Class 8"}, {"note", "x"}});
    // The id arrives as text and still matches, so the edit returns the same key. The "note" field
    // is gone, and absent fields are reset to "".
    EXPECT_EQ(saveClassForm(store, {{"id", std::to_string(cls)}, {"name", "VIII"}}), cls);
    EXPECT_EQ(*store.get("classes", cls),
              (Json{{"name", "VIII"}, {"code", ""}, {"sections", ""}, {"id", cls}}));

    // A classId given as text is stored as a number, which lets the later index lookup by number
    // find linked records.
    const auto subj =
        saveSubjectForm(store, {{"classId", std::to_string(cls)}, {"name", "Maths"}, {"type", "Main"}});
    // No mm_sa2 in the form, so the default of 100 is stored.
    EXPECT_EQ(store.get("subjects", subj)->at("mm_sa2"), 100);
    const auto act =
        saveOASubjectForm(store, {{"classId", cls}, {"name", "Art"}, {"type", "marks"}, {"max", "50"}});
    EXPECT_EQ(store.get("oaSubjects", act)->at("max"), 50);
    EXPECT_EQ(store.getByIndex("oaSubjects", "by_class", cls).size(), 1u); // linked by number
}

TEST_F(AcademicStoreTest, RefusalsStoreNothing) {
    EXPECT_EQ(refusal([&] { saveClassForm(store, {{"name", " "}}); }), "Class name required");
    EXPECT_EQ(refusal([&] {
                  saveSubjectForm(store, {{"name", "Maths"}, {"type", "Main"}});
              }),
              "Please select a class");
    EXPECT_EQ(refusal([&] {
                  saveOASubjectForm(store, {{"classId", 1}, {"name", "Art"}, {"type", "marks"}});
              }),
              "Insert Max marks");
    // The sum is zero, so none of the three refused saves left a record behind.
    EXPECT_EQ(store.count("classes") + store.count("subjects") + store.count("oaSubjects"), 0);
}

TEST_F(AcademicStoreTest, AnEditOfADeletedRecordDoesNotBringItBack) {
    const auto cls = saveClassForm(store, {{"name", "KG"}});
    const auto subj = saveSubjectForm(store, {{"classId", cls}, {"name", "Rhymes"}, {"type", "Main"}});
    const auto act = saveOASubjectForm(store, {{"classId", cls}, {"name", "Play"}});
    deleteSubjectCascade(store, subj);
    store.remove("oaSubjects", act);
    deleteClassCascade(store, cls);
    // An edit whose id no longer exists is refused instead of being added as a new record; the
    // zero sum below confirms that.
    EXPECT_EQ(refusal([&] {
                  saveClassForm(store, {{"id", cls}, {"name", "KG"}});
              }),
              "This class no longer exists. Cancel the edit and add it again.");
    EXPECT_EQ(refusal([&] {
                  saveSubjectForm(store, {{"id", subj}, {"classId", 1}, {"name", "R"}, {"type", "Main"}});
              }),
              "This subject no longer exists. Cancel the edit and add it again.");
    EXPECT_EQ(refusal([&] {
                  saveOASubjectForm(store, {{"id", act}, {"classId", 1}, {"name", "P"}});
              }),
              "This activity no longer exists. Cancel the edit and add it again.");
    EXPECT_EQ(store.count("classes") + store.count("subjects") + store.count("oaSubjects"), 0);
}

TEST_F(AcademicStoreTest, ASubjectWithMarksStaysInItsClass) {
    const auto c1 = saveClassForm(store, {{"name", "Class 1"}});
    const auto c2 = saveClassForm(store, {{"name", "Class 2"}});
    const auto bare = saveSubjectForm(store, {{"classId", c1}, {"name", "EVS"}, {"type", "Main"}});
    const auto marked = saveSubjectForm(store, {{"classId", c1}, {"name", "Maths"}, {"type", "Main"}});
    // This mark references the subject, and that alone blocks the later class move.
    store.add("marks", {{"studentId", 1}, {"classId", c1}, {"subjectId", marked}, {"fa1", 8}});

    // Without marks it moves freely; with marks it may change anything but its class.
    EXPECT_EQ(saveSubjectForm(store, {{"id", bare}, {"classId", c2}, {"name", "EVS"}, {"type", "Main"}}),
              bare);
    EXPECT_EQ(store.get("subjects", bare)->at("classId"), c2);
    EXPECT_EQ(
        refusal([&] {
            saveSubjectForm(store, {{"id", marked}, {"classId", c2}, {"name", "Maths"}, {"type", "Main"}});
        }),
        "Marks are already entered for this subject in \"Class 1\", so it cannot be moved to another class. "
        "Add it to the other class as a new subject.");
    // After the refusal the subject still sits in its first class.
    EXPECT_EQ(store.get("subjects", marked)->at("classId"), c1);
    // An edit that keeps the class is allowed even with marks present, and it changes the name and
    // a maximum.
    saveSubjectForm(
        store, {{"id", marked}, {"classId", c1}, {"name", "Mathematics"}, {"type", "Main"}, {"mm_sa2", 80}});
    EXPECT_EQ(store.get("subjects", marked)->at("name"), "Mathematics");
    EXPECT_EQ(store.get("subjects", marked)->at("mm_sa2"), 80);
}

TEST_F(AcademicStoreTest, SubjectDeleteTakesItsMarksAndOnlyThose) {
    const auto cls = saveClassForm(store, {{"name", "Class 5"}});
    const auto maths = saveSubjectForm(store, {{"classId", cls}, {"name", "Maths"}, {"type", "Main"}});
    const auto hindi = saveSubjectForm(store, {{"classId", cls}, {"name", "Hindi"}, {"type", "Main"}});
    store.add("marks", {{"studentId", 1}, {"classId", cls}, {"subjectId", maths}});
    store.add("marks", {{"studentId", 1}, {"classId", cls}, {"subjectId", hindi}});
    // Marks are matched by subjectId alone, so this one under class 99 is deleted too.
    store.add("marks",
              {{"studentId", 2}, {"classId", 99}, {"subjectId", maths}}); // entered under an old class
    // This subjectId is text, and the delete leaves it in place.
    store.add("marks", {{"studentId", 2}, {"classId", cls}, {"subjectId", std::to_string(maths)}});
    deleteSubjectCascade(store, maths);
    EXPECT_EQ(ids("subjects"), (std::vector<std::int64_t>{hindi}));
    // Marks 1 and 3 go. Mark 2 belongs to Hindi, and mark 4's subjectId is the text form of the
    // id.
    EXPECT_EQ(ids("marks"), (std::vector<std::int64_t>{2, 4}));
}

TEST_F(AcademicStoreTest, ASubjectDeleteThatFailsMidwayDeletesNothing) {
    const auto cls = saveClassForm(store, {{"name", "Class 5"}});
    const auto maths = saveSubjectForm(store, {{"classId", cls}, {"name", "Maths"}, {"type", "Main"}});
    store.add("marks", {{"studentId", 1}, {"classId", cls}, {"subjectId", maths}});
    // A record that cannot be read back as a record stops the cascade after the first mark went.
    store.exec("INSERT INTO marks (id, data) VALUES (50, '{\"subjectId\":1,\"id\":\"broken\"}')");
    EXPECT_ANY_THROW(deleteSubjectCascade(store, maths));
    EXPECT_EQ(ids("subjects"), (std::vector<std::int64_t>{maths}));
    // Two marks remain, the original and the broken row, so the removal made before the failure
    // was undone.
    EXPECT_EQ(store.count("marks"), 2);
}

// The class delete the page calls: it takes the class's academic records together with its students,
// and leaves the other classes whole.
TEST_F(AcademicStoreTest, ClassDeleteTakesSubjectsActivitiesAndStudents) {
    // Both classes get an identical set of linked records, so the delete can be checked to take
    // exactly one of each.
    const auto keep = saveClassForm(store, {{"name", "Class 1"}});
    const auto gone = saveClassForm(store, {{"name", "Class 2"}});
    for (auto cls : {keep, gone}) {
        const auto subj = saveSubjectForm(store, {{"classId", cls}, {"name", "Maths"}, {"type", "Main"}});
        const auto act = saveOASubjectForm(store, {{"classId", cls}, {"name", "Art"}});
        const auto student = store.add("students", {{"name", "S"}, {"classId", cls}});
        store.add("marks", {{"studentId", student}, {"classId", cls}, {"subjectId", subj}});
        // Activity values are keyed "act_" followed by the activity's id.
        store.add("otherActivities",
                  {{"studentId", student}, {"classId", cls}, {"act_" + std::to_string(act), "A"}});
        store.add("fees", {{"classId", cls}});
    }
    deleteClassCascade(store, gone);
    for (const char* name :
         {"classes", "subjects", "oaSubjects", "students", "marks", "otherActivities", "fees"}) {
        ASSERT_EQ(store.count(name), 1) << name;
        const Json left = store.getAll(name)[0];
        // The surviving class is checked by its id, and every other table by its classId.
        EXPECT_EQ(name == std::string("classes") ? left.at("id") : left.at("classId"), keep) << name;
    }
}

TEST_F(AcademicStoreTest, AClassDeleteThatFailsMidwayKeepsSubjectsAndActivities) {
    const auto cls = saveClassForm(store, {{"name", "Class 3"}});
    saveSubjectForm(store, {{"classId", cls}, {"name", "Maths"}, {"type", "Main"}});
    saveOASubjectForm(store, {{"classId", cls}, {"name", "Art"}});
    store.add("students", {{"name", "S"}, {"classId", cls}});
    // Activity subjects go last before the class itself; a bad one there undoes all before it.
    store.exec("INSERT INTO oaSubjects (id, data) VALUES (40, '{\"classId\":1,\"id\":\"broken\"}')");
    EXPECT_ANY_THROW(deleteClassCascade(store, cls));
    EXPECT_EQ(store.count("classes"), 1);
    EXPECT_EQ(store.count("subjects"), 1);
    // Two activities remain, the real one and the broken row. Together with the class, subject and
    // student counts this shows that nothing deleted before the failure stayed deleted.
    EXPECT_EQ(store.count("oaSubjects"), 2);
    EXPECT_EQ(store.count("students"), 1);
}
