#pragma once

#include <string>

namespace sorvint {

// A printed document as a command answers it: the whole HTML document and its download name.
struct PrintedDocument {
    std::string html;
    std::string fileName;
};

} // namespace sorvint
