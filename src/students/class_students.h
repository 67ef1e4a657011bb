#pragma once

#include "../common/json.h"
#include "../store/record_store.h"

#include <cstdint>

namespace sorvint {

// The students of a class in natural roll order (equal roll numbers keep their key order). Lists of
// students carry photo addresses; a printed document needs the images themselves, so withPhotos
// puts each stored photo back into its record.
Json classStudentsInRollOrder(RecordStore& store, std::int64_t classId, bool withPhotos);

} // namespace sorvint
