// WinHelp: the help page shown in a help window of our own, a top-level window of the class
// "QuillHelp" over Qt's QTextBrowser, so help needs no browser or other program. A help file
// "x.hlp" is the HTML page "x.html" (or ".htm") beside it; a context number is the page's
// anchor of that name. One help window serves the whole process, as the system's help
// program serves every caller; it has no owner, so a modal dialog that asked for help leaves
// it usable.
#include "internal/control.h"
#include "internal/window_impl.h"
#include "win/system.h"
#include "win/testing.h"

#include "windows.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace win::detail {

namespace {

constexpr char kHelpClass[] = "QuillHelp";
// The topic of HELP_HELPONHELP, and the top of the page (the contents).
constexpr char kHelpOnHelpTopic[] = "helponhelp";
constexpr char kContentsTopic[] = "contents";

class HelpView : public QWidget {
public:
    explicit HelpView(QWidget* parent) : QWidget(parent) {
        auto* buttons = new QHBoxLayout;
        contents_ = new QPushButton(QStringLiteral("&Contents"), this);
        back_ = new QPushButton(QStringLiteral("&Back"), this);
        forward_ = new QPushButton(QStringLiteral("&Forward"), this);
        for (QPushButton* b : {contents_, back_, forward_}) {
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        browser_ = new QTextBrowser(this);
        browser_->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addLayout(buttons);
        layout->addWidget(browser_, 1);
        connect(contents_, &QPushButton::clicked, this, [this] { showTopic(QString()); });
        connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
        back_->setEnabled(false);
        forward_->setEnabled(false);
        setFocusProxy(browser_);
    }

    // Shows the page at the topic (its anchor), or at its top when the topic is empty or the
    // page has no such anchor. Answers the topic shown.
    QString show(const QString& page, QString topic) {
        const QUrl url = QUrl::fromLocalFile(page);
        if (browser_->source().adjusted(QUrl::RemoveFragment) != url) browser_->setSource(url);
        else if (browser_->document()->isEmpty()) browser_->reload();
        if (!topic.isEmpty() && !HasAnchor(topic)) topic.clear();
        showTopic(topic);
        return topic;
    }

    // The text at the top of what the window shows, as a reader's eye finds it.
    QString topText() const {
        QTextCursor at = browser_->cursorForPosition(QPoint(2, 2));
        return at.block().text();
    }
    QString title() const { return browser_->documentTitle(); }
    std::string page() const { return browser_->source().toLocalFile().toStdString(); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (HWND h = HandleOf(this)) PostMessage(h, WM_CLOSE, 0, 0);
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    void showTopic(const QString& topic) {
        if (topic.isEmpty()) {
            browser_->verticalScrollBar()->setValue(0);
            return;
        }
        // Laid out for the window's present width first, so the topic's line is where it
        // will be drawn.
        browser_->document()->setTextWidth(browser_->viewport()->width());
        browser_->scrollToAnchor(topic);
    }
    bool HasAnchor(const QString& name) const {
        for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorNames().contains(name)) return true;
        return false;
    }

    QTextBrowser* browser_;
    QPushButton* contents_;
    QPushButton* back_;
    QPushButton* forward_;
};

HWND g_help = nullptr;
std::string g_topic;

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY && hwnd == g_help) g_help = nullptr;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterHelpClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpProc;
    wc.lpszClassName = kHelpClass;
    RegisterWidgetClass(wc, [](HWND, const CREATESTRUCT&, QWidget* parent) { return new HelpView(parent); });
}

HelpView* View() { return g_help ? dynamic_cast<HelpView*>(WidgetOf(g_help)) : nullptr; }

// The page that stands for a help file: "x.hlp" (a ">window" suffix ignored) is "x.html".
std::string HelpPage(LPCSTR helpFile) {
    std::string file = win::NativePath(helpFile);
    if (std::size_t window = file.find('>'); window != std::string::npos) file.resize(window);
    std::error_code ec;
    for (const char* ext : {".html", ".htm"}) {
        fs::path page = fs::path(file).replace_extension(ext);
        if (fs::is_regular_file(page, ec)) return page.string();
    }
    return {};
}

// A new help window beside the window that asked, on the screen.
HWND MakeHelpWindow(HWND owner) {
    RegisterHelpClass();
    const int width = 620, height = 560;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    RECT r{};
    if (owner && GetWindowRect(GetAncestor(owner, GA_ROOT), &r)) {
        // On the side with more room, as far from the window as the screen lets it be.
        const int right = screenW - static_cast<int>(r.right), left = static_cast<int>(r.left);
        x = right >= left ? std::max(0, std::min(static_cast<int>(r.right), screenW - width))
                          : std::max(0, static_cast<int>(r.left) - width);
        y = std::clamp(static_cast<int>(r.top), 0, std::max(0, screenH - height));
    }
    return CreateWindowEx(0, kHelpClass, "Help", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr, nullptr,
                          nullptr);
}

}  // namespace

}  // namespace win::detail

using namespace win::detail;

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    if (command == HELP_QUIT) {
        if (g_help) DestroyWindow(g_help);
        return TRUE;
    }
    if (!helpFile) return FALSE;
    const std::string page = HelpPage(helpFile);
    if (page.empty()) return FALSE;
    EnsureApplication();
    if (!g_help) g_help = MakeHelpWindow(owner);
    HelpView* view = View();
    if (!view) return FALSE;
    QString topic;
    if (command == HELP_CONTEXT) topic = QString::number(static_cast<qulonglong>(data));
    else if (command == HELP_HELPONHELP) topic = QString::fromLatin1(kHelpOnHelpTopic);
    // A help window the user minimised (through the window manager too) comes back.
    if (Window* w = Find(g_help); w && w->outer && w->outer->isMinimized())
        w->outer->setWindowState(w->outer->windowState() & ~Qt::WindowMinimized);
    if (IsIconic(g_help)) ShowWindow(g_help, SW_RESTORE);
    ShowWindow(g_help, SW_SHOWNORMAL);
    g_topic = view->show(QString::fromStdString(page), topic).toStdString();
    if (g_topic.empty()) g_topic = kContentsTopic;
    SetWindowText(g_help, view->title().isEmpty() ? "Help" : view->title().toUtf8().constData());
    SetForegroundWindow(g_help);
    return TRUE;
}

namespace win::test {
HelpShown ShownHelp() {
    HelpView* view = View();
    if (!view) return {};
    return {g_help, view->page(), g_topic, view->topText().toStdString()};
}
}  // namespace win::test
