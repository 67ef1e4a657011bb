#pragma once

#include "../common/json.h"
#include "../store/record_store.h"
#include "printed_document.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvint {

// Identity cards of one class, one card a student in natural roll order, in one of three designs.
// The document is the print sheet: the cards grouped into the sheets of paper they print on, each
// card an element of class "sheet" (so the PDF path renders card by card), and the step that prints
// the sheet once it has loaded.
struct IdCardChoice {
    std::string design;      // "classic", "portrait" or "modern"
    std::string session;     // as typed; empty prints "2026-27"
    std::string designation; // "Director", "Principal", "Manager" or "Headmaster"; else "Director"
};

// Reads {design, session, designation}; an unknown design is refused.
IdCardChoice idCardChoice(const Json& options);

// How the cards of a design sit on a sheet of A4 paper, in print and in the PDF: Classic 2 columns
// × 4 rows, Portrait 3 × 2, Modern 2 × 3. The cards on one page are columns × rows.
struct IdCardGrid {
    int columns = 2;
    int rows = 4;
};
IdCardGrid idCardGrid(std::string_view design);
int idCardsPerPage(std::string_view design);

// What the templates are filled from. school may be null, classRecord null (class shown as "—").
Json idCardsView(const Json& school, const Json& classRecord, Json students, const IdCardChoice& choice);

// The sheet, the number of cards in it and the grid its PDF places them on.
struct IdCardsDocument {
    PrintedDocument document;
    std::size_t count = 0; // cards in it
    IdCardGrid grid;
};

IdCardsDocument idCardsDocument(RecordStore& store, std::int64_t classId, const IdCardChoice& choice);

// "ID_Cards_<class name>.pdf", the name made safe for a file.
std::string idCardsFileName(std::string_view className);

} // namespace sorvint
