#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace sorvint {
class Engine;
}

namespace sorvint::host {

class PrintWindows;

// The pages live at sorvint://app/ and nowhere else: the stored data belongs to that origin, so it
// must never change from one version to the next. Large print documents are served from
// sorvint://print/<label>, an origin of their own that sees none of the application's storage.
inline constexpr char kScheme[] = "sorvint";
inline constexpr char kAppHost[] = "app";
inline constexpr char kPrintHost[] = "print";

// Must run before the application object exists.
void registerAppScheme();

QUrl appUrl(const QString& path);
QUrl printDocumentUrl(const QString& label);

// Answers the pages and photos from inside the executable, print documents from memory, and a
// finished backup export from its work file.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    AppSchemeHandler(Engine& engine, PrintWindows& printWindows, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    void answerApp(QWebEngineUrlRequestJob* job, const QString& path);
    void answerPrint(QWebEngineUrlRequestJob* job, const QString& label);
    void answerBackupFile(QWebEngineUrlRequestJob* job, const QString& jobId);

    Engine& engine_;
    PrintWindows& printWindows_;
};

} // namespace sorvint::host
