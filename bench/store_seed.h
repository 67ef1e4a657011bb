#pragma once

#include "store/record_store.h"

#include <string>

namespace sorvint::bench {

// The benchmark school: 20 classes of 100 students, each with a 40 KB photo data URL, and five
// marks records per student (10,000 in all). Deterministic, written in one transaction.
void seedBenchSchool(RecordStore& store);

std::string benchPhoto(int studentNo);

} // namespace sorvint::bench
