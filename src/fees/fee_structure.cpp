#include "fee_structure.h"

#include "../common/errors.h"
#include "../common/format.h"
#include "../common/record_id.h"
#include "../store/accessors.h"
#include "fee_records.h"

namespace sorvint {

std::array<std::int64_t, 4> splitAnnualFee(std::int64_t annualFee) {
    // A quarter rounded to the nearest rupee, halves up, on the exact value.
    const std::int64_t part = annualFee >= 0 ? (annualFee + 2) / 4 : -((-annualFee + 1) / 4);
    return {part, part, part, annualFee - 3 * part};
}

std::optional<std::int64_t> savableAnnualFee(const Json& value) {
    const auto whole = wholeRupees(value);
    if (!whole || *whole <= 0 || splitAnnualFee(*whole)[3] < 0)
        return std::nullopt;
    return whole;
}

std::int64_t saveFeeStructure(RecordStore& store, const Json& data) {
    const auto classId = recordIdOf(data.value("classId", Json()));
    const auto annual = savableAnnualFee(data.value("annualFee", Json()));
    if (!classId || !annual)
        throw RefusedError("Class aur annual fee required");
    const auto parts = splitAnnualFee(*annual);
    // The misc fee is kept as given when it is a number (0 when empty or not one); it takes part in
    // no total.
    const Json miscValue = data.value("miscFee", Json());
    const auto miscWhole = wholeRupees(miscValue);
    const Json misc = miscWhole ? Json(*miscWhole) : Json(amountOf(miscValue));
    Json record = {{"classId", *classId}, {"annualFee", *annual}, {"inst1", parts[0]}, {"inst2", parts[1]},
                   {"inst3", parts[2]},   {"inst4", parts[3]},    {"miscFee", misc}};
    return store.transaction([&] {
        Json existing = store.getByIndex("fees", "by_class", *classId);
        if (existing.empty())
            return store.add("fees", record);
        for (auto& old : existing) {
            // Fields no form knows stay; the fee's own values are the same in every one.
            for (const auto& [key, value] : record.items())
                old[key] = value;
            store.put("fees", old);
        }
        return existing.front().at("id").get<std::int64_t>();
    });
}

Json feeMasterRows(RecordStore& store) {
    const ClassNames names(store);
    Json rows = Json::array();
    for (const auto& f : store.getAll("fees")) {
        const Json classId = f.value("classId", Json());
        const Json annual = f.value("annualFee", Json());
        const Json misc = f.value("miscFee", Json());
        rows.push_back({{"id", f.value("id", Json())},
                        {"classId", classId},
                        {"className", names.of(classId)},
                        {"annualFee", annual},
                        {"miscFee", misc},
                        {"annualText", formatRupee(annual)},
                        {"perInstallment", formatRupee(f.value("inst1", Json())) + " × 3 + " +
                                               formatRupee(f.value("inst4", Json()))},
                        {"miscText", formatRupee(misc)}});
    }
    return rows;
}

} // namespace sorvint
