/*
 * Tests the school setup step: schoolProfileFromForm keeps a fixed set of profile fields, trims
 * them, requires name, address and first contact, checks both contacts as telephone numbers and
 * stamps the given time as setupDate, and saveSchoolSetup stores that profile as the single school
 * record. The at helper turns zone-less ISO text into a UTC time point, so setupDate can be
 * compared exactly.
 */
#include "common/errors.h"
#include "frame/school_setup.h"
#include "store/accessors.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;
using namespace std::chrono;

namespace {

// strptime fills the broken-down time and timegm reads it as UTC, so "2025-04-05T10:00:00" comes
// back as setupDate "2025-04-05T10:00:00.000Z" with no local offset.
system_clock::time_point at(const char* iso) {
    std::tm tm{};
    strptime(iso, "%Y-%m-%dT%H:%M:%S", &tm);
    return system_clock::from_time_t(timegm(&tm));
}

// The padded name and contact and the trailing newline in the address exercise trimming, and the
// unknown key checks that fields outside the profile are dropped.
const Json kForm = {{"name", "  Bal Vidya Mandir "},
                    {"address", "Jaipur\nRajasthan\n"},
                    {"contact1", " 9876543210"},
                    {"contact2", ""},
                    {"email", "office@school.in"},
                    {"affiliation", "RBSE/1"},
                    {"principal", "Smt. Sharma"},
                    {"logo", "data:image/png;base64,AAA"},
                    {"directorSign", ""},
                    {"unknown", "dropped"}};

} // namespace

TEST(SchoolSetup, RequiredFieldsAfterTrimming) {
    for (const char* field : {"name", "address", "contact1"}) {
        // Blank text, empty text, null and a number all count as missing, and every required field
        // gets the same refusal message.
        for (const Json& empty : {Json("   "), Json(""), Json(), Json(5)}) {
            Json form = kForm;
            form[field] = empty;
            try {
                schoolProfileFromForm(form, at("2025-04-05T10:00:00"));
                ADD_FAILURE() << field << " " << empty.dump();
            } catch (const RefusedError& e) {
                EXPECT_STREQ(e.what(), "Name, Address and Contact are required");
            }
        }
    }
}

TEST(SchoolSetup, SavesTheProfileFieldsOnlyTrimmed) {
    const Json p = schoolProfileFromForm(kForm, at("2025-04-05T10:00:00"));
    EXPECT_EQ(p, Json({{"name", "Bal Vidya Mandir"},
                       {"address", "Jaipur\nRajasthan"},
                       {"contact1", "9876543210"},
                       {"contact2", ""},
                       {"email", "office@school.in"},
                       {"affiliation", "RBSE/1"},
                       {"principal", "Smt. Sharma"},
                       {"logo", "data:image/png;base64,AAA"},
                       {"directorSign", ""},
                       {"setupDate", "2025-04-05T10:00:00.000Z"}}));
}

TEST(SchoolSetup, SavingTwiceKeepsOneRecordAndDropsTheOldContact) {
    TempDir dir;
    RecordStore store(dir.file("db.sqlite"));
    // An earlier record with an old contact key is replaced rather than merged: the second save
    // reuses the first id, one school record remains, the old key is gone, and a refused save
    // leaves the stored profile as it was.
    store.add("school", {{"name", "Old"}, {"address", "A"}, {"contact", "12345"}, {"logo", "x"}});
    const auto id = saveSchoolSetup(store, kForm, at("2025-04-05T10:00:00"));
    Json form = kForm;
    form["name"] = "Second";
    EXPECT_EQ(saveSchoolSetup(store, form, at("2025-04-06T11:00:00")), id);
    EXPECT_EQ(store.count("school"), 1);
    const Json p = loadSchoolInfo(store);
    EXPECT_EQ(p["id"], id);
    EXPECT_EQ(p["name"], "Second");
    EXPECT_EQ(p["setupDate"], "2025-04-06T11:00:00.000Z");
    EXPECT_FALSE(p.contains("contact"));
    EXPECT_FALSE(p.contains("unknown"));

    Json bad = kForm;
    bad["address"] = " ";
    EXPECT_THROW(saveSchoolSetup(store, bad, at("2025-04-07T11:00:00")), RefusedError);
    EXPECT_EQ(loadSchoolInfo(store)["name"], "Second");
}

TEST(SchoolSetup, AContactThatIsNoTelephoneNumberIsRefusedNamingTheField) {
    struct Case {
        const char* field;
        const char* value;
        const char* refusal; // nullptr: accepted
    };
    const char* kNotPrimary =
        "Primary Contact must be a 10-digit mobile number or a landline number with its STD code";
    const char* kNotAlternate =
        "Alternate Contact must be a 10-digit mobile number or a landline number with its STD code";
    // Accepted are 10-digit mobiles, with or without a +91 prefix, and landlines starting with 0
    // and their STD code, with spaces, a hyphen or brackets around the code as separators; an
    // empty alternate contact is allowed, and an accepted value is kept unchanged.
    const Case cases[] = {
        {"contact1", "abc", kNotPrimary},
        {"contact1", "98290 1234x", kNotPrimary},
        {"contact1", "12345", kNotPrimary},
        {"contact1", "2345678", kNotPrimary}, // a landline without its STD code
        {"contact1", "0141--2345678", kNotPrimary},
        {"contact1", "(141) 2345678", kNotPrimary},
        {"contact1", "98290/12345", kNotPrimary},
        {"contact2", "call office", kNotAlternate},
        {"contact2", "+1 415 555 0100", kNotAlternate},
        {"contact1", "9829012345", nullptr},
        {"contact1", "0141-2345678", nullptr},
        {"contact1", "+91 98290 12345", nullptr},
        {"contact1", "+91-9829012345", nullptr},
        {"contact1", "(0141) 2345678", nullptr},
        {"contact1", "(0141)-2345678", nullptr},
        {"contact2", "0744 250 1234", nullptr},
        {"contact2", "", nullptr},
    };
    for (const auto& c : cases) {
        Json form = kForm;
        form[c.field] = c.value;
        try {
            const Json p = schoolProfileFromForm(form, at("2025-04-05T10:00:00"));
            EXPECT_EQ(c.refusal, nullptr) << c.field << " = " << c.value << " was accepted";
            EXPECT_EQ(p[c.field], c.value);
        } catch (const RefusedError& e) {
            EXPECT_STREQ(e.what(), c.refusal ? c.refusal : "(accepted)") << c.field << " = " << c.value;
        }
    }
}
