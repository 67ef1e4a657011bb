#pragma once

#include "errors.h"

#include <string>
#include <utility>
#include <vector>

namespace sorvint {

// One field of a form that a rule refuses: the field's name as the form sends it, and the message
// that names the field by its label.
struct FieldProblem {
    std::string field;
    std::string message;
};

// A form refused for one or more of its fields, all of them told at once so that the page can mark
// each field. The message lists them all ("; " between), readable where only the message is shown.
struct FieldsRefusedError : RefusedError {
    explicit FieldsRefusedError(std::vector<FieldProblem> list)
        : RefusedError(joined(list)), problems(std::move(list)) {}
    std::vector<FieldProblem> problems;

  private:
    static std::string joined(const std::vector<FieldProblem>& list) {
        std::string text;
        for (const auto& p : list)
            text += (text.empty() ? "" : "; ") + p.message;
        return text;
    }
};

} // namespace sorvint
