/*
 * Drives the frame commands through the DoorTest fixture's result helper: the examination list
 * must have a fixed order, labels and default maxima, and a subject saved without maxima must
 * carry each examination's default.
 */
#include "door_fixture.h"

using namespace sorvint;

class FrameCommandsTest : public DoorTest {};

TEST_F(FrameCommandsTest, ExaminationsInTheirOrderWithTheirDefaultMaxima) {
    const Json exams = result("getExaminations");
    ASSERT_EQ(exams.size(), 5u);
    const char* labels[] = {"FA1", "FA2", "SA1", "FA3", "SA2"};
    const int maxima[] = {10, 10, 70, 10, 100};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(exams[i]["label"], labels[i]);
        EXPECT_EQ(exams[i]["defaultMax"], maxima[i]);
        // The max field name is built from the key, and the last loop uses it to read the subject.
        EXPECT_EQ(exams[i]["maxField"], "mm_" + exams[i]["key"].get<std::string>());
    }
    // A subject saved without maxima gets exactly these.
    const Json cls = result("saveClassForm", {{{"name", "Class 1"}}});
    result("saveSubjectForm", {{{"classId", cls}, {"name", "Maths"}, {"type", "Main"}}});
    const Json subject = result("getAllSubjectsSorted")[0];
    for (const auto& e : exams)
        EXPECT_EQ(subject[e["maxField"].get<std::string>()], e["defaultMax"]);
}
