#include "media/browserframe.h"

#include "base/folders.h"
#include "base/log.h"
#include "pages/zwidgets.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <utility>

namespace {

bool g_engineStarted = false;

// Page texts served through the scheme, by address; each frame keeps one.
QHash<QString, QByteArray>& pageTexts()
{
    static QHash<QString, QByteArray> texts;
    return texts;
}

class TzPageTextHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const auto it = pageTexts().constFind(job->requestUrl().toString());
        if (it == pageTexts().constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(*it);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
    }
};

} // namespace

class TzWebPage : public QWebEnginePage {
public:
    TzWebPage(QWebEngineProfile* profile, TBrowserFrame* frame)
        : QWebEnginePage(profile, frame)
        , frame_(frame)
    {
        connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& e) {
            // Never accepted: a page whose certificate the system does not trust stays unshown.
            QWebEngineCertificateError error = e;
            error.rejectCertificate();
            Log(QStringLiteral("Web page refused, certificate not trusted: ") + e.url().host()
                + QStringLiteral(" (") + e.description() + QLatin1Char(')'));
        });
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature f) {
                setFeaturePermission(origin, f, QWebEnginePage::PermissionDeniedByUser);
            });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::loadFinished, this, [this] { ownText = false; });
    }

    // The frame is about to load a page text of its own.
    bool ownText = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        const bool own = ownText && isMainFrame;
        // The frame's own text passes once; a later link to a data address does not.
        if (own)
            ownText = false;
        if (WebNavigationAllowed(url, isMainFrame, own))
            return true;
        if (frame_)
            frame_->noteRefused(url);
        return false;
    }
    // New windows, tabs and pop-ups: none.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // No modal dialogs from a page: they would hold the panel in a nested loop.
    void javaScriptAlert(const QUrl&, const QString&) override { }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {
    }

private:
    QPointer<TBrowserFrame> frame_;
};

bool WebNavigationAllowed(const QUrl& url, bool isMainFrame, bool ownText)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("about"))
        return !isMainFrame
            && (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"));
    if (scheme == QLatin1String("data") || scheme == QLatin1String(kPageTextScheme))
        return ownText && isMainFrame;
    return false;
}

std::optional<QUrl> WebAddressToLoad(const QString& text)
{
    // An address that names another scheme is refused, not read as a host ("file:///x" would
    // otherwise become http://file/x); "host:8080/x" is a host with a port.
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && otherScheme.match(t).hasMatch())
        return std::nullopt;
    return LinkToOpen(t);
}

bool PageTextNeedsScheme(qsizetype utf8Bytes)
{
    // setHtml makes a data address of the base-64 text, and addresses end at 2 MB.
    constexpr qsizetype kPrefix = 64;
    return (utf8Bytes + 2) / 3 * 4 + kPrefix > kSetHtmlLimit;
}

void RegisterWebSchemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kPageTextScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* WebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    RegisterWebSchemes();
    // A view drawn on the graphics device turns the whole window into one composed on it: every
    // repaint anywhere in the window, such as an animated picture beside the page, then composes
    // the full window again (in software where there is no graphics card). A view drawn into a
    // picture is painted like any widget, only where it changed.
    if (SoftwareWebDrawing())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    g_engineStarted = true;
    // No storage name: off the record, nothing of the pages reaches the disk.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->installUrlSchemeHandler(kPageTextScheme, new TzPageTextHandler(profile));
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
        [](QWebEngineDownloadRequest* d) { d->cancel(); });
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // A page that loads does not take the focus from the panel.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    return profile;
}

bool SoftwareWebDrawing()
{
    return qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE");
}

bool WebEngineStarted()
{
    return g_engineStarted;
}

TBrowserFrame::TBrowserFrame(QWidget* parent)
    : QWidget(parent)
{
}

bool TBrowserFrame::focusNextPrevChild(bool)
{
    // Every widget inside passes its Tab up to here (also when the page itself hands the focus on
    // past its last field): it ends here, in the page.
    return false;
}

void TBrowserFrame::keyPressEvent(QKeyEvent* e)
{
    // Keys the page left unused come here: Tab and the arrows end at the page instead of moving
    // the focus or scrolling the list around it.
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

TBrowserFrame::~TBrowserFrame()
{
    if (!schemeKey_.isEmpty())
        pageTexts().remove(schemeKey_);
    // The page goes before the view that shows it.
    delete view_.data();
}

QWebEngineView* TBrowserFrame::view() const
{
    return view_.data();
}

void TBrowserFrame::CreateBrowser()
{
    if (wanted_)
        return;
    wanted_ = true;
    makeViewIfSeen();
}

void TBrowserFrame::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    makeViewIfSeen();
}

void TBrowserFrame::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // Made after this paint, not inside it: the page around it shows first.
    if (!std::exchange(painted_, true) && wanted_ && !view_)
        QMetaObject::invokeMethod(
            this, [this] { makeViewIfSeen(); }, Qt::QueuedConnection);
}

void TBrowserFrame::makeViewIfSeen()
{
    if (wanted_ && !view_ && painted_ && WidgetCanBeSeen(this))
        makeView();
}

void TBrowserFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (view_)
        view_->setGeometry(rect());
}

void TBrowserFrame::makeView()
{
    // The profile first: it settles how views draw before the first one exists.
    QWebEngineProfile* profile = WebProfile();
    auto* view = new QWebEngineView(this);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    page_ = new TzWebPage(profile, this);
    // The page is the frame's child; the view shows it.
    view->setPage(page_);
    view->setGeometry(rect());
    view_ = view;
    connect(page_, &QWebEnginePage::loadFinished, this, &TBrowserFrame::loadFinished);
    view->show();
    if (textPending_) {
        loadText();
    } else if (!FHomepage.isEmpty()) {
        if (const std::optional<QUrl> url = WebAddressToLoad(FHomepage))
            page_->load(*url);
        else
            Log(QStringLiteral("Web cell: address refused (only http and https)"));
    }
    emit viewCreated();
}

void TBrowserFrame::loadPageText(const QString& html)
{
    if (html == text_ && (textPending_ || view_))
        return;
    text_ = html;
    textPending_ = true;
    if (view_)
        loadText();
}

void TBrowserFrame::loadText()
{
    textPending_ = false;
    const QByteArray bytes = text_.toUtf8();
    if (!schemeKey_.isEmpty()) {
        pageTexts().remove(schemeKey_);
        schemeKey_.clear();
    }
    page_->ownText = true;
    if (!PageTextNeedsScheme(bytes.size())) {
        page_->setHtml(text_, QUrl());
        return;
    }
    static quint64 serial = 0;
    schemeKey_ = QStringLiteral("%1:/page/%2").arg(QLatin1String(kPageTextScheme)).arg(++serial);
    pageTexts().insert(schemeKey_, bytes);
    page_->load(QUrl(schemeKey_));
}

void TBrowserFrame::FocusBrowser()
{
    if (view_)
        view_->setFocus();
    else
        setFocus();
}

void TBrowserFrame::noteRefused(const QUrl& url)
{
    // Only the kind of address is logged: addresses can carry tokens.
    Log(QStringLiteral("Web page: navigation refused (") + url.scheme() + QLatin1Char(')'));
    refused_.append(url);
}
