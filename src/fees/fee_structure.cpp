#include "fee_structure.h"

#include "../common/errors.h"
#include "../common/format.h"
#include "../common/record_id.h"
#include "../store/accessors.h"
#include "fee_records.h"

#include <algorithm>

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

std::int64_t miscFeeOf(const Json& data) {
    const Json value = data.value("miscFee", Json());
    // Empty, or text without a single digit, is no misc fee; anything that reads as a number
    // must be whole rupees a form could mean (a yes/no, "0x10", -5 or 1e300 are not).
    if (value.is_null() || (value.is_string() && std::none_of(value.get_ref<const std::string&>().begin(),
                                                              value.get_ref<const std::string&>().end(),
                                                              [](char c) { return c >= '0' && c <= '9'; })))
        return 0;
    const auto whole = wholeRupees(value);
    if (!whole || *whole < 0)
        throw RefusedError("Misc / Development Fee (₹) must be a whole number of rupees, 0 or more");
    return *whole;
}

std::int64_t saveFeeStructure(RecordStore& store, const Json& data) {
    const auto classId = recordIdOf(data.value("classId", Json()));
    const auto annual = savableAnnualFee(data.value("annualFee", Json()));
    if (!classId || !annual)
        throw RefusedError("Class aur annual fee required");
    const auto parts = splitAnnualFee(*annual);
    // The misc fee takes part in no total.
    Json record = {{"classId", *classId},       {"annualFee", *annual}, {"inst1", parts[0]},
                   {"inst2", parts[1]},         {"inst3", parts[2]},    {"inst4", parts[3]},
                   {"miscFee", miscFeeOf(data)}};
    return store.transaction([&] {
        if (!store.get("classes", *classId))
            throw RefusedError("This class no longer exists; choose the class again");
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
