/*
 * Checks compareRollNo, a natural order for roll numbers in which runs of digits compare by value.
 * Also checked is sortForRegister, which orders a student array by class name, then by roll
 * number, keeping stored order for ties. Class names come from a map of class id to name.
 */
#include "common/roll_order.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(RollOrder, NaturalOrderOfRollNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Digit runs compare by value at any length, and the twenty-digit pair is still ordered. When
    // values are equal, more leading zeros sort later. A digit comes before a letter, and a string
    // before any longer one that extends it. Letters compare without case, and on a tie upper case
    // comes first.
    const Case cases[] = {
        {"2", "10", -1},       {"1", "2", -1},
        {"10", "9", 1},        {"", "1", -1},
        {"", "", 0},           {"7", "7", 0},
        {"7A", "7B", -1},      {"7B", "10", -1},
        {"A2", "A10", -1},     {"a1", "A2", -1},
        {"A1", "a1", -1},      {"01", "1", 1},
        {"02", "1", 1},        {"1", "1A", -1},
        {"12-3", "12-10", -1}, {"B", "a", 1},
        {"1", "A", -1},        {"99999999999999999999", "100000000000000000000", -1},
        {"R 5", "R 05", -1},   {"x10y2", "x10y10", -1},
    };
    for (const auto& c : cases) {
        // Each case also runs swapped, and only signs are compared.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(compareRollNo(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareRollNo(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(RollOrder, RegisterOrderIsClassNameThenRollKeepingStoreOrderForEqualOnes) {
    const std::map<std::int64_t, std::string> classes = {{1, "Class 2"}, {2, "Class 10"}, {3, "Nursery"}};
    // Ids 2 and 6 tie and keep their array order. Id 10's classId is text, so it joins the
    // students with no class, where rolls 0, 1 and 5 put it first. In Nursery, id 7 with no roll
    // comes before id 8's numeric roll.
    Json students = Json::parse(R"([
        {"id": 1, "classId": 1, "rollNo": "10"},
        {"id": 2, "classId": 1, "rollNo": "2"},
        {"id": 3, "classId": 2, "rollNo": "1"},
        {"id": 4, "classId": 1, "rollNo": "1"},
        {"id": 5, "classId": 99, "rollNo": "5"},
        {"id": 6, "classId": 1, "rollNo": "2"},
        {"id": 7, "classId": 3},
        {"id": 8, "classId": 3, "rollNo": 3},
        {"id": 9, "rollNo": "1"},
        {"id": 10, "classId": "1", "rollNo": "0"}
    ])");
    sortForRegister(students, classes);
    std::vector<int> order;
    for (const auto& s : students)
        order.push_back(s["id"]);
    // No class (missing, unknown, or a text id) first; then Class 10 before Class 2; 1, 2, 2, 10.
    EXPECT_EQ(order, (std::vector<int>{10, 9, 5, 3, 4, 2, 6, 1, 7, 8}));
}

TEST(RollOrder, RegisterClassesFollowTheListingOrderOfEveryPage) {
    // Letters without regard to case first (so "b" before "C"), lower case before upper case.
    const std::map<std::int64_t, std::string> classes = {
        {1, "C"}, {2, "b"}, {3, "Class 10"}, {4, "class 10"}};
    Json students = Json::parse(R"([{"id": 1, "classId": 1}, {"id": 2, "classId": 2},
                                    {"id": 3, "classId": 3}, {"id": 4, "classId": 4}])");
    // Classes sort as b, C, class 10, Class 10, giving ids 2, 1, 4 and 3.
    sortForRegister(students, classes);
    std::vector<int> order;
    for (const auto& s : students)
        order.push_back(s["id"]);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3}));
}
