#pragma once

#include "../store/record_store.h"

#include <chrono>

namespace sorvint {

// The school profile as the setup form saves it: exactly the profile's fields, texts trimmed, images
// as held ("" when none), setupDate = now. Refuses (RefusedError) "Name, Address and Contact are
// required" when name, address or contact1 is empty after trimming, and a contact that is longer
// than 16 characters or is not a telephone number (isPhoneNumber), naming the field.
Json schoolProfileFromForm(const Json& form, std::chrono::system_clock::time_point now);

// Replaces the stored profile whole (an older `contact` field goes with it); returns its id.
std::int64_t saveSchoolSetup(RecordStore& store, const Json& form, std::chrono::system_clock::time_point now);

} // namespace sorvint
