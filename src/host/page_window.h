#pragma once

#include "host_view.h"

#include <QMargins>
#include <QSize>
#include <QWidget>

class QLabel;
class QPushButton;

namespace sorvint::host {

struct WindowShape {
    QString label;
    QString title; // empty: the window shows the title of its page
    QSize size;
    QSize minimumSize;
};

// A top-level window that holds one web view: the main window, a print window, or a window that a
// page opened.
class PageWindow : public QWidget {
    Q_OBJECT
  public:
    PageWindow(const PageSetup& setup, const WindowShape& shape, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    HostView* view() const { return view_; }

    // A line under the page that says where a saved file went, with a button that opens its
    // folder; it stays until closed or replaced by the next one.
    void showSavedFile(const QString& path, bool ok);
    QWidget* savedFileNotice() const { return notice_; }
    QString savedFileText() const;

  protected:
    bool event(QEvent* event) override;

  private:
    void fitFrameOnScreen();

    QString label_;
    QSize wantedSize_;
    bool framed_ = false; // the window system has framed it, and its first size counted the frame
    HostView* view_;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QString noticeFolder_;
};

// The size a window opens at: as asked, but never larger than the screen's free area (a laptop of
// 1366 x 768 less its taskbar) once its frame is counted, nor smaller than its minimum.
QSize fittedSize(const QSize& wanted, const QSize& minimum, const QSize& available,
                 const QMargins& frame = {});

// Centres a window, frame and all, in the screen's free area, keeping its title bar on the screen
// when it is larger.
void centreOnScreen(QWidget* window);

} // namespace sorvint::host
