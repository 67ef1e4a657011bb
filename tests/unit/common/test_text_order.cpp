/*
 * Checks textBefore and compareText, the order used for listing names. Characters compare one by
 * one with case ignored, and case only breaks a tie between otherwise equal texts, lower case
 * first. Devanagari sorts after Latin, and bytes that are not valid UTF-8 still get an order.
 */
#include "common/text_order.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sorvint;

TEST(TextOrder, ListsNamesCharacterByCharacter) {
    std::vector<std::string> names = {"KG",     "Class 2",  "class 1", "Class 10", "Class 1", "UKG",
                                      "कक्षा 5", "Class-1A", "Nursery", "1st",      "",        "LKG"};
    // textBefore serves directly as the less-than of std::sort.
    std::sort(names.begin(), names.end(), textBefore);
    EXPECT_EQ(names, (std::vector<std::string>{"", "1st", "class 1", "Class 1", "Class 10", "Class 2",
                                               "Class-1A", "KG", "LKG", "Nursery", "UKG", "कक्षा 5"}));
}

TEST(TextOrder, ThreeWayAndConsistent) {
    EXPECT_EQ(compareText("VIII-A", "VIII-A"), 0);
    EXPECT_LT(compareText("a", "B"), 0); // case does not decide before the letters do
    EXPECT_GT(compareText("B", "a"), 0);
    EXPECT_LT(compareText("abc", "ABC"), 0);
    // A text sorts before any longer text that extends it.
    EXPECT_LT(compareText("Class", "Class 1"), 0);
    EXPECT_LT(compareText("\xFF", "\xFF\xFE"), 0); // bytes that are no UTF-8 still order
}
