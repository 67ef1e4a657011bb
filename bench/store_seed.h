#pragma once

#include "store/record_store.h"

#include <string>

namespace sorvint::bench {

// The benchmark school: a profile, 20 classes of 100 students with a fee structure each, each with a photo
// data URL of `photoKB` kilobytes, five marks records per student (10,000 in all) and three fee payments per
// student (6,000). Deterministic, written in one transaction.
void seedBenchSchool(RecordStore& store, int photoKB = 40);

std::string benchPhoto(int studentNo, int photoKB = 40);

} // namespace sorvint::bench
