#include "page_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace sorvint::host {

PageWindow::PageWindow(const PageSetup& setup, const WindowShape& shape, QWidget* parent)
    : QWidget(parent, Qt::Window), label_(shape.label), view_(new HostView(setup, this)) {
    setObjectName(shape.label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    if (!shape.title.isEmpty()) {
        setWindowTitle(shape.title);
    } else {
        setWindowTitle(QStringLiteral("Sorvint School"));
        connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            setWindowTitle(title.isEmpty() ? QStringLiteral("Sorvint School") : title);
        });
    }
    if (shape.minimumSize.isValid())
        setMinimumSize(shape.minimumSize);
    resize(shape.size);
    centreOnScreen(this);
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(area.center());
    // On a small screen the centred window would start above it, out of the user's reach.
    window->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

} // namespace sorvint::host
