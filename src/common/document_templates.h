#pragma once

#include <string_view>
#include <vector>

namespace sorvint {

// A document template carried inside the executable, named after its file without the extension
// ("admission_form" for src/students/templates/admission_form.mustache). Names are unique across
// the subsystems, so a template takes in a shared piece by its name alone.
struct DocumentTemplate {
    std::string_view name;
    std::string_view text;
};

const DocumentTemplate* findDocumentTemplate(std::string_view name);
std::vector<std::string_view> documentTemplateNames();

} // namespace sorvint
