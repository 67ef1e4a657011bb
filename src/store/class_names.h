#pragma once

#include "record_store.h"

#include <cstdint>
#include <map>
#include <string>

namespace sorvint {

// Class names by id, read once: links compare by type and value, as the indexes do, so a classId
// of "3" names no class.
class ClassNames {
  public:
    explicit ClassNames(RecordStore& store);
    // The name, "—" for a class that is not there.
    const std::string& of(const Json& classId) const;
    // The name, or null for a class that is not there.
    const std::string* find(const Json& classId) const;
    // By whole-number id, as the register order takes them.
    const std::map<std::int64_t, std::string>& byId() const { return byId_; }

  private:
    std::map<Json, std::string> names_;
    std::map<std::int64_t, std::string> byId_;
};

} // namespace sorvint
