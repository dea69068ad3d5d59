#pragma once
// The program's embedded web view: one browser per frame on a shared off-the-record profile (no
// cookies, cache or history on disk). It opens only http and https pages and the page texts its
// owner hands it; it opens no new windows, exposes nothing to the page, refuses a certificate the
// system does not trust, and keeps the keyboard inside the page. A frame makes its browser only
// once it has painted in sight with something to load (a list of many web cells makes views for
// those a user scrolls to, not for all), so a program without a web cell in sight never starts
// the browser engine.
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QWebEngineView;
class QWebEngineProfile;
class TzWebPage;

// Which navigations a frame lets through.
enum class TWebNavigationKind { Page, OwnText };
// http and https with a host always; "about:blank" and "about:srcdoc" for the page's own frames;
// data: and the page-text scheme only for a text the frame itself loads (ownText); anything else
// (file:, javascript:, custom schemes) never.
bool WebNavigationAllowed(const QUrl& url, bool isMainFrame, bool ownText);
// A configured address: http or https with a host ("http://" put in front of an address without
// a scheme); nothing for anything else.
std::optional<QUrl> WebAddressToLoad(const QString& text);

// The scheme of page texts too large to load directly.
inline constexpr const char* kPageTextScheme = "zarvo-page";
// A text whose base-64 form passes this bound goes through the scheme instead of setHtml.
inline constexpr qsizetype kSetHtmlLimit = 2 * 1024 * 1024;
bool PageTextNeedsScheme(qsizetype utf8Bytes);
// Registers the page-text scheme with the browser engine; must run before the engine's first
// object (the program calls it at start, the first frame at the latest). Runs once.
void RegisterWebSchemes();
// The shared off-the-record profile, made on first use.
QWebEngineProfile* WebProfile();
// Pages are drawn in software into a picture that the view paints like any widget, unless the
// environment names a Qt Quick backend ("QT_QUICK_BACKEND"); such views need no shared graphics
// contexts.
bool SoftwareWebDrawing();
// True once the browser engine was started (the profile made).
bool WebEngineStarted();

class TBrowserFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBrowserFrame(QWidget* parent = nullptr);
    ~TBrowserFrame() override;

    // The address the browser opens when it is created; empty: none.
    QString FHomepage;
    // Creates the browser once; later calls do nothing. The view itself is made when the frame
    // has first painted in sight.
    void CreateBrowser();
    bool browserCreated() const { return wanted_; }
    // Loads a text as the page of the main frame (no address). The same text again changes
    // nothing. Before the view exists the text waits for it.
    void loadPageText(const QString& html);
    void FocusBrowser();

    // The view once it exists (tests, the benchmark).
    QWebEngineView* view() const;
    // Navigations refused so far, by address (tests, the log).
    const QList<QUrl>& refused() const { return refused_; }
    QString currentPageText() const { return text_; }

signals:
    void viewCreated();
    void loadFinished(bool ok);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TzWebPage;
    void makeView();
    void makeViewIfSeen();
    void loadText();
    void noteRefused(const QUrl& url);

    bool wanted_ = false;
    bool painted_ = false;
    QPointer<QWebEngineView> view_;
    TzWebPage* page_ = nullptr;
    QString text_;
    bool textPending_ = false;
    QString schemeKey_;
    QList<QUrl> refused_;
};
