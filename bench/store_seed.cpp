/*
 * Builds the benchmark school: benchPhoto makes each student's photo text, and seedBenchSchool
 * writes the school, its classes and its students in one transaction. Each photo is filled from a
 * xorshift generator seeded by the student's number, so photos differ between students yet come
 * out the same on every run. Fee structures, subjects and marks refer to classes and subjects by
 * ids computed from loop counters rather than by ids returned from add.
 */
#include "store_seed.h"

namespace sorvint::bench {

std::string benchPhoto(int studentNo, int photoKB) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string photo = "data:image/jpeg;base64,";
    unsigned x = 2463534242u + static_cast<unsigned>(studentNo) * 7919u;
    // One character is appended per round until the whole string, prefix included, reaches photoKB
    // × 1024. For 40 that gives exactly 40,960 characters, 23 of them the prefix. With zero or a
    // negative size the photo is the prefix alone.
    while (photo.size() < static_cast<size_t>(photoKB) * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low six bits of the state pick one of the 64 characters.
        photo += alphabet[x & 63];
    }
    return photo;
}

void seedBenchSchool(RecordStore& store, int photoKB) {
    store.transaction([&] {
        store.add("school",
                  {{"schoolName", "Bench Public School"}, {"address", "Jaipur"}, {"phone", "9000000000"}});
        for (int c = 1; c <= 20; ++c) {
            store.add("classes", {{"name", "Class " + std::to_string(c)}, {"sections", {"A", "B"}}});
            // Takes classId from the counter c rather than from the id that add returned for the
            // class.
            store.add("fees", {{"classId", c},
                               {"annualFee", 12000},
                               {"inst1", 3000},
                               {"inst2", 3000},
                               {"inst3", 3000},
                               {"inst4", 3000},
                               {"miscFee", 500}});
            // Five subjects per class in class order, 100 in all, which the marks below address by
            // position.
            for (int s = 1; s <= 5; ++s)
                store.add("subjects",
                          {{"classId", c}, {"name", "Subject " + std::to_string(s)}, {"mm_fa1", 10}});
        }
        for (int n = 0; n < 2000; ++n) {
            // Students 0 to 99 go to class 1 and student 1999 to class 20. Roll numbers restart at
            // 1 in each class, while section and gender alternate by parity.
            const int classId = n / 100 + 1;
            const auto id = store.add("students", {{"name", "Student " + std::to_string(n + 1)},
                                                   {"fatherName", "Father " + std::to_string(n + 1)},
                                                   {"classId", classId},
                                                   {"section", n % 2 ? "B" : "A"},
                                                   {"rollNo", std::to_string(n % 100 + 1)},
                                                   {"gender", n % 2 ? "Female" : "Male"},
                                                   {"dob", "2012-05-14"},
                                                   {"address", "12, Gandhi Nagar, Jaipur"},
                                                   {"mobile", "9876543210"},
                                                   {"photo", benchPhoto(n, photoKB)},
                                                   {"createdAt", "2025-04-01T05:30:00.000Z"}});
            for (int s = 1; s <= 5; ++s)
                store.add("marks", {{"studentId", id},
                                    {"classId", classId},
                                    {"subjectId", (classId - 1) * 5 + s},
                                    {"fa1", 8},
                                    {"fa2", 9},
                                    {"sa1", 55},
                                    {"fa3", 7},
                                    {"sa2", 80},
                                    {"absent_fa1", false},
                                    {"absent_sa2", false}});
            // Three 2,500 payments per student. Receipt numbers n × 3 + i never repeat: student 0
            // gets RCP-1 to RCP-3 and student 1999 gets RCP-5998 to RCP-6000.
            for (int i = 1; i <= 3; ++i)
                store.add("feePayments", {{"studentId", id},
                                          {"classId", classId},
                                          {"receiptNo", "RCP-" + std::to_string(n * 3 + i)},
                                          {"amount", 2500},
                                          {"date", "2025-05-10"},
                                          {"installment", i}});
        }
    });
}

} // namespace sorvint::bench
