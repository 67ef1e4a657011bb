/*
 * A top-level window that a single HostView fills, with a notice row added below it once a
 * download ends. Its first size is the wanted size shrunk to the primary screen's free area, but
 * never below the minimum, and it is centred. Until the window system reports a non-zero frame,
 * event() calls fitFrameOnScreen() on each show, move and resize. That call counts the frame in
 * once and sets framed_. The notice row is built on first use and reused after that.
 */
#include "page_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvint::host {

PageWindow::PageWindow(const PageSetup& setup, const WindowShape& shape, QWidget* parent)
    : QWidget(parent, Qt::Window), label_(shape.label), view_(new HostView(setup, this)) {
    setObjectName(shape.label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    if (!shape.title.isEmpty()) {
        setWindowTitle(shape.title);
    } else {
        setWindowTitle(QStringLiteral("Sorvint School"));
        // With no fixed title the window follows the page's title, falling back to the program
        // name when it is empty.
        connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            setWindowTitle(title.isEmpty() ? QStringLiteral("Sorvint School") : title);
        });
    }
    if (shape.minimumSize.isValid())
        setMinimumSize(shape.minimumSize);
    wantedSize_ = shape.size;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the wanted size is used unchanged.
    resize(screen ? fittedSize(shape.size, shape.minimumSize, screen->availableGeometry().size())
                  : shape.size);
    centreOnScreen(this);
}

bool PageWindow::event(QEvent* event) {
    // The base class handles the event first, so the geometry read afterwards is current.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // Move and resize events also arrive before the window is shown; those are skipped.
        if (!framed_ && isVisible())
            fitFrameOnScreen();
        break;
    default:
        break;
    }
    return handled;
}

void PageWindow::fitFrameOnScreen() {
    // The title bar and borders are known only once the window system has framed the window (on
    // X11 after the window manager has taken it in): then the first size is counted again with
    // them, once, before the user has moved or sized the window.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    // A zero frame means the window is not framed yet: framed_ stays false and the next event
    // tries again.
    if (frame.isNull())
        return;
    // Set before the remaining early returns, so a window shown maximised is never resized later.
    framed_ = true;
    const QScreen* screen = this->screen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    if (area.contains(frameGeometry()))
        return;
    // For example: wanted 1280x800, free area 1366x728, frame 8/31/8/8 gives inside 1350x689, so
    // the window becomes 1280x689, still above a 1024x650 minimum.
    resize(fittedSize(wantedSize_, minimumSize(), area.size(), frame));
    centreOnScreen(this);
}

void PageWindow::showSavedFile(const QString& path, bool ok) {
    if (!notice_) {
        // Built once and appended to the vertical layout beneath the view.
        notice_ = new QWidget(this);
        notice_->setObjectName(QStringLiteral("savedFileNotice"));
        notice_->setAutoFillBackground(true);
        notice_->setStyleSheet(
            QStringLiteral("#savedFileNotice { background: #e8f4fd; border-top: 1px solid #b6d4ea; }"));
        auto* row = new QHBoxLayout(notice_);
        row->setContentsMargins(14, 6, 8, 6);
        noticeText_ = new QLabel(notice_);
        // Plain text, so a file name containing markup characters is shown as it is.
        noticeText_->setTextFormat(Qt::PlainText);
        noticeText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        openFolder_ = new QPushButton(tr("Open Downloads folder"), notice_);
        auto* close = new QToolButton(notice_);
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        close->setToolTip(tr("Close"));
        row->addWidget(noticeText_, 1);
        row->addWidget(openFolder_);
        row->addWidget(close);
        connect(openFolder_, &QPushButton::clicked, this,
                [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(noticeFolder_)); });
        connect(close, &QToolButton::clicked, notice_, &QWidget::hide);
        static_cast<QVBoxLayout*>(layout())->addWidget(notice_);
    }
    const QFileInfo file(path);
    noticeFolder_ = file.absolutePath();
    const QString where = QDir::toNativeSeparators(noticeFolder_);
    noticeText_->setText(
        ok ? tr("Saved \"%1\" in your Downloads folder (%2).").arg(file.fileName(), where)
           : tr("\"%1\" could not be saved in your Downloads folder (%2).").arg(file.fileName(), where));
    notice_->show();
}

QString PageWindow::savedFileText() const {
    // Empty when no notice was ever built or it is hidden.
    return noticeText_ && notice_->isVisible() ? noticeText_->text() : QString();
}

QSize fittedSize(const QSize& wanted, const QSize& minimum, const QSize& available, const QMargins& frame) {
    const QSize inside(available.width() - frame.left() - frame.right(),
                       available.height() - frame.top() - frame.bottom());
    QSize size = wanted.boundedTo(inside);
    if (minimum.isValid())
        size = size.expandedTo(minimum);
    return size;
}

void centreOnScreen(QWidget* window) {
    // A shown window is centred on its own screen; one not yet shown is centred on the primary
    // screen.
    const QScreen* screen = window->isVisible() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the window is framed its frame is its own size; move() places the frame's corner.
    QRect frame(QPoint(0, 0), window->frameGeometry().size());
    frame.moveCenter(area.center());
    // On a small screen the centred window would start above it, out of the user's reach.
    window->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

} // namespace sorvint::host
