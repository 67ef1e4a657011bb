#pragma once

#include "host_view.h"

#include <QSize>
#include <QWidget>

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

  private:
    QString label_;
    HostView* view_;
};

// Centres a window on the screen, keeping its title bar on the screen when it is larger.
void centreOnScreen(QWidget* window);

} // namespace sorvint::host
