#include "store/field_rows.h"
#include "store/sql_names.h"
#include "store/statement.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvint;

namespace {

// What SQLite itself reads out of a stored text for one field: the reference the engine's own
// reading of the fields must agree with.
FieldValue sqliteField(RecordStore& store, std::int64_t id, const std::string& field, std::string& text) {
    Statement q(store.handle(),
                "SELECT json_type(data, ?1), data ->> ?1 FROM \"transportPayments\" WHERE id = ?2");
    q.bind(1, std::string_view("$.\"" + field + "\""));
    q.bind(2, id);
    FieldValue v;
    if (!q.step() || q.isNull(0))
        return v;
    const std::string type(q.text(0));
    if (type == "integer" || type == "real") {
        v.kind = FieldValue::Kind::Number;
        v.number = q.real(1);
    } else if (type == "text") {
        v.kind = FieldValue::Kind::Text;
        text = q.text(1);
        v.text = text;
    } else {
        v.kind = FieldValue::Kind::Other;
    }
    return v;
}

} // namespace

// Stored texts of every shape the engine or an older file may hold: the fields read must be the
// ones SQLite reads, a nested field of the same name is not a top-level one, escapes are decoded.
TEST(FieldRows, ReadsTheTopLevelFieldsAsSqliteDoes) {
    TempDir dir;
    RecordStore store(dir.file("s.sqlite"));
    const std::vector<std::string> texts = {
        R"({"studentId":7,"month":3,"year":2025,"amount":500,"date":"2025-04-10"})",
        R"( { "date" : "2025-04-10" , "amount" : 250.5 , "year" : 2025 , "month" : 0 , "studentId" : 7 } )",
        R"({"info":{"studentId":99,"month":[1,{"year":"x"}]},"studentId":"7","amount":"1,200"})",
        R"({"note":"a } ] { [ \" , : tricky","month":-1e2,"year":1.5e3,"amount":-0.0,"date":null})",
        R"({"date":"\u0930\u093e\u092e \ud83d\ude00 \"q\" \\ \/ \n\t","amount":true,"studentId":false})",
        R"({"studentId":[],"month":{},"year":"","amount":1e400,"date":"plain"})",
        R"({})",
        "{\"date\":\"राम 😀\",\"amount\":12345678901234567890}",
    };
    for (const auto& t : texts) {
        Statement insert(store.handle(), "INSERT INTO \"transportPayments\" (data) VALUES (?1)");
        insert.bind(1, std::string_view(t));
        insert.step();
    }
    const std::vector<std::string> fields = {"studentId", "month", "year", "amount", "date"};
    int rows = 0;
    forEachFieldRow(
        store, "transportPayments", fields, [&](std::int64_t id, const std::vector<FieldValue>& got) {
            ++rows;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                std::string text;
                const FieldValue want = sqliteField(store, id, fields[i], text);
                const std::string where = texts[static_cast<std::size_t>(id - 1)] + " / " + fields[i];
                EXPECT_EQ(static_cast<int>(got[i].kind), static_cast<int>(want.kind)) << where;
                if (want.kind == FieldValue::Kind::Number) {
                    EXPECT_EQ(got[i].number, want.number) << where;
                }
                if (want.kind == FieldValue::Kind::Text) {
                    EXPECT_EQ(got[i].text, want.text) << where;
                }
            }
        });
    EXPECT_EQ(rows, static_cast<int>(texts.size()));
}
