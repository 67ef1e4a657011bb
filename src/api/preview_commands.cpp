#include "../store/deletion_preview.h"
#include "dispatcher.h"

namespace sorvint {

void registerPreviewCommands(Dispatcher& d) {
    // deletionPreview(kind, id) → {text, counts}; see deletion_preview.h
    d.addRead("deletionPreview", [](Engine& e, const Args& a) {
        return deletionPreview(e.store(), a.text(0, "kind"), a.key(1, "id"));
    });
}

} // namespace sorvint
