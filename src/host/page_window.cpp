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
        connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            setWindowTitle(title.isEmpty() ? QStringLiteral("Sorvint School") : title);
        });
    }
    if (shape.minimumSize.isValid())
        setMinimumSize(shape.minimumSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen ? fittedSize(shape.size, shape.minimumSize, screen->availableGeometry().size())
                  : shape.size);
    centreOnScreen(this);
}

void PageWindow::showSavedFile(const QString& path, bool ok) {
    if (!notice_) {
        notice_ = new QWidget(this);
        notice_->setObjectName(QStringLiteral("savedFileNotice"));
        notice_->setAutoFillBackground(true);
        notice_->setStyleSheet(
            QStringLiteral("#savedFileNotice { background: #e8f4fd; border-top: 1px solid #b6d4ea; }"));
        auto* row = new QHBoxLayout(notice_);
        row->setContentsMargins(14, 6, 8, 6);
        noticeText_ = new QLabel(notice_);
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
    return noticeText_ && notice_->isVisible() ? noticeText_->text() : QString();
}

QSize fittedSize(const QSize& wanted, const QSize& minimum, const QSize& available) {
    QSize size = wanted.boundedTo(available);
    if (minimum.isValid())
        size = size.expandedTo(minimum);
    return size;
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
