/*
 * Opens one top-level print window per request for a whole HTML document, and keeps a table from
 * each window's label to the window and, where needed, its document bytes. A request becomes a
 * base64 data URL. When that address would exceed kMaxUrlLength, the bytes are kept in the entry
 * and the window loads printDocumentUrl(label) instead, so that servedDocument can answer for it.
 * Entries leave the table when their window is destroyed, and the destructor deletes any window
 * still open.
 */
#include "print_windows.h"

#include "app_scheme.h"
#include "page_window.h"

#include <QUrl>

#include <chrono>

namespace sorvint::host {

namespace {
const QString kTitle = QStringLiteral("Print — Sorvint School");
const QSize kSize(860, 1050);
} // namespace

PrintWindows::PrintWindows(const PageSetup& setup, MsClock clock, QObject* parent)
    : QObject(parent), setup_(setup), clock_(std::move(clock)) {
    // Every print window's page setup is marked printable, whatever the caller passed.
    setup_.printable = true;
    // Without an injected clock, labels come from wall-clock milliseconds since the epoch.
    if (!clock_)
        clock_ = [] {
            using namespace std::chrono;
            return static_cast<qint64>(
                duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
        };
}

PrintWindows::~PrintWindows() {
    // The windows use the profile, which goes away after us.
    for (auto& entry : windows_)
        delete entry.window.data();
}

QString PrintWindows::labelFor(qint64 ms) {
    // Negative times are clamped to 0, so a clock reading of -5 still gives "print_0".
    return QStringLiteral("print_") + QString::number(std::max<qint64>(ms, 0));
}

QByteArray PrintWindows::dataUrlFor(const QByteArray& html) {
    return QByteArrayLiteral("data:text/html;base64,") + html.toBase64();
}

QString PrintWindows::open(const QByteArray& html) {
    const QString label = labelFor(clock_());
    const QByteArray dataUrl = dataUrlFor(html);
    QUrl url(QString::fromLatin1(dataUrl), QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("URL parse error: ") + url.errorString();
    // Two requests in the same millisecond share a label. The second is refused while the first
    // window lives, but a label whose window is gone is reused.
    auto existing = windows_.constFind(label);
    if (existing != windows_.constEnd() && existing->window)
        return QStringLiteral("Window create error: a window with the label %1 already exists").arg(label);

    QByteArray served;
    if (dataUrl.size() > kMaxUrlLength) {
        // Same bytes, another road: the web view cannot take an address this long.
        served = html;
        url = printDocumentUrl(label);
    }
    auto* window = new PageWindow(setup_, WindowShape{label, kTitle, kSize, {}});
    window->setAttribute(Qt::WA_DeleteOnClose);
    windows_.insert(label, Entry{window, served});
    // Comparing the stored pointer keeps a late destroyed signal from erasing a newer entry that
    // reused the same label.
    connect(window, &QObject::destroyed, this, [this, label, window] {
        auto it = windows_.find(label);
        if (it != windows_.end() && (it->window.isNull() || it->window.data() == window))
            windows_.erase(it);
    });
    window->view()->setUrl(url);
    window->show();
    window->raise();
    window->activateWindow();
    emit opened(label);
    return {};
}

PageWindow* PrintWindows::window(const QString& label) const {
    auto it = windows_.constFind(label);
    return it == windows_.constEnd() ? nullptr : it->window.data();
}

QStringList PrintWindows::labels() const {
    QStringList out;
    for (auto it = windows_.constBegin(); it != windows_.constEnd(); ++it)
        if (it->window)
            out << it.key();
    return out;
}

std::optional<QByteArray> PrintWindows::servedDocument(const QString& label) const {
    auto it = windows_.constFind(label);
    // A null served array marks a window that was loaded from its data URL, so there is nothing to
    // serve for it.
    if (it == windows_.constEnd() || !it->window || it->served.isNull())
        return std::nullopt;
    return it->served;
}

} // namespace sorvint::host
