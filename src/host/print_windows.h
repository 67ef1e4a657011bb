#pragma once

#include "host_view.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace sorvint::host {

class PageWindow;

// Milliseconds since 1970-01-01 00:00 UTC; injectable so tests can make two requests share one.
using MsClock = std::function<qint64()>;

// The print windows: one per request, each labelled "print_<ms>" after the moment of the request.
class PrintWindows : public QObject {
    Q_OBJECT
  public:
    PrintWindows(const PageSetup& setup, MsClock clock, QObject* parent = nullptr);
    ~PrintWindows() override;

    // Opens a print window for a whole HTML document (UTF-8). Returns the error text, or an empty
    // text when the window exists.
    QString open(const QByteArray& html);

    PageWindow* window(const QString& label) const;
    QStringList labels() const;
    // The document of a print window that is too long for a data URL, served from memory.
    std::optional<QByteArray> servedDocument(const QString& label) const;

    static QString labelFor(qint64 ms);
    static QByteArray dataUrlFor(const QByteArray& html);
    // Chromium refuses addresses longer than 2 MiB; such a document is served to its window instead.
    static constexpr qsizetype kMaxUrlLength = 2 * 1024 * 1024;

  signals:
    void opened(const QString& label);

  private:
    struct Entry {
        QPointer<PageWindow> window;
        QByteArray served;
    };

    PageSetup setup_;
    MsClock clock_;
    QHash<QString, Entry> windows_;
};

} // namespace sorvint::host
