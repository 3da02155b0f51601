#include "ui/qt/qt_front_end.h"

#include "internal/conversions.h"
#include "internal/front_end_impl.h"

#include "platform/fonts.h"
#include "platform/service_error.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <cstdio>

namespace morvane::ui::qt {

namespace {

constexpr int PollMs = 10;
// Where the Chinese font lacks a glyph (a Thai or emoji character in a path), these draw it.
const char* const FallbackFonts[] = {"Noto Sans Thai", "Noto Sans", "Noto Color Emoji",
                                     "DejaVu Sans"};

} // namespace

// ---- Qt calling in

void QtFrontEnd::Impl::invoke(const std::function<void()>& call) {
    if (ended || syncing)
        return;
    try {
        call();
    } catch (const EndProgram& end) {
        endAll(end.exitCode);
    } catch (const platform::ServiceError& error) {
        // A service's failure that the handler did not ignore ends that handler only.
        std::fprintf(stderr, "Morvane: %s\n", error.what());
    } catch (const std::exception&) {
        endAll(1);
    }
}

// Called while the ending is being handled: every loop is left.
void QtFrontEnd::Impl::endAll(int exitCode) {
    if (!ended)
        ended = std::current_exception();
    for (QEventLoop* loop : loops)
        loop->exit();
    QCoreApplication::exit(exitCode);
}

void QtFrontEnd::Impl::rethrowEnd() {
    if (ended && !handedOver)
        std::rethrow_exception(ended);
}

void QtFrontEnd::Impl::runLoop(QEventLoop& loop) {
    rethrowEnd();
    loops.push_back(&loop);
    loop.exec();
    loops.pop_back();
    rethrowEnd();
}

void QtFrontEnd::Impl::quitModalWaits(Form& form) {
    if (form.loaded() && form.visible())
        return;
    for (const ModalWait& wait : modalWaits)
        if (wait.form == &form)
            wait.loop->quit();
}

// ---- The front end

QtFrontEnd::QtFrontEnd() : impl_(std::make_unique<Impl>()) {
    const QStringList installed = QFontDatabase::families();
    // Without the Chinese font the application's font stays untouched. With it, Qt tries the
    // families in this order for each missing glyph, and the 12 pixels are the base that
    // syncFont() scales from.
    if (installed.contains(platform::CjkFont)) {
        QStringList families{platform::CjkFont};
        for (const char* family : FallbackFonts)
            if (installed.contains(family))
                families << family;
        QFont font = QApplication::font();
        font.setFamilies(families);
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    installChineseTranslations();
    impl_->poll.setInterval(PollMs);
    // Each tick runs the runtime's pending work through invoke(), so what it throws is handled
    // like an error in a click. Nested loops keep the poll going, so timers also run while a modal
    // form waits.
    QObject::connect(&impl_->poll, &QTimer::timeout, [this] {
        if (impl_->runtime != nullptr && !impl_->inProcessEvents)
            impl_->invoke([this] { impl_->runtime->runPending(); });
    });
}

QtFrontEnd::~QtFrontEnd() {
    // The windows have no parent that would delete them, so it is done here. Retired windows that
    // Qt has already deleted are null, and deleting null does nothing.
    impl_->poll.stop();
    for (auto& [form, view] : impl_->views)
        delete view.window;
    for (QPointer<QWidget>& window : impl_->retired)
        delete window.data();
}

bool installChineseTranslations() {
    static bool installed = false;
    // A success is remembered for the whole process, so a second call does not install the
    // translator twice; after a failure the next call tries again.
    if (installed)
        return true;
    // The application object owns the translator, which has to stay alive as long as it is
    // installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

void QtFrontEnd::exec() {
    // The program may have ended before this call, in a nested loop run during startup. An exit
    // asked for then does not stop a main loop started later, so the loop is skipped.
    if (!impl_->ended) {
        syncNow();
        QApplication::exec();
    }
    if (impl_->ended) {
        // Set before the throw, so that a message box shown by the catching code does not get the
        // same exception again from runLoop().
        impl_->handedOver = true;
        std::rethrow_exception(impl_->ended);
    }
}

void QtFrontEnd::syncNow() {
    impl_->syncAll();
}

QWidget* QtFrontEnd::window(Form& form) {
    auto it = impl_->views.find(&form);
    // Null also for a form that has changed but not been synced yet: its view exists before its
    // window does.
    return it == impl_->views.end() ? nullptr : it->second.window;
}

std::optional<Rect> QtFrontEnd::windowPlace(Form& form) {
    QWidget* shown = window(form);
    if (shown == nullptr || shown->isHidden())
        return std::nullopt;
    return twips(shown->frameGeometry());
}

QWidget* QtFrontEnd::client(Form& form) {
    auto it = impl_->views.find(&form);
    return it == impl_->views.end() ? nullptr : it->second.client;
}

QWidget* QtFrontEnd::widget(Control& control) {
    auto it = impl_->views.find(&control.form());
    if (it == impl_->views.end())
        return nullptr;
    // Null for timers and menu items too, as they have no entry among the widgets.
    auto widget = it->second.widgets.find(&control);
    return widget == it->second.widgets.end() ? nullptr : widget->second;
}

void QtFrontEnd::attach(Runtime& runtime) {
    impl_->runtime = &runtime;
    impl_->poll.start();
}

void QtFrontEnd::formChanged(Form& form, Control* control) {
    // An unloaded form loses its window at once and not at the next sync, which could come after
    // the form has been loaded again with fresh state.
    if (!form.loaded()) {
        impl_->destroyView(form);
        impl_->quitModalWaits(form);
        return;
    }
    // Makes an empty view at the first change after loading; the window itself is built by the
    // sync.
    Impl::View& view = impl_->views[&form];
    if (control == nullptr)
        view.dirtyAll = true;
    else
        impl_->markDirty(form, view, *control);
    impl_->scheduleSync();
    // Only a change of the form itself can hide it, so a change of one control does not look at
    // the waits.
    if (control == nullptr)
        impl_->quitModalWaits(form);
}

void QtFrontEnd::formDestroyed(Form& form) {
    impl_->destroyView(form);
    impl_->quitModalWaits(form);
}

void QtFrontEnd::repaint(Form& form, Control* control) {
    // The scheduled sync would wait until the running handler returns, so the state is copied now,
    // and repaint() draws without waiting for the event loop, as update() would.
    impl_->syncView(form);
    QWidget* target = control != nullptr ? widget(*control) : window(form);
    if (target != nullptr)
        target->repaint();
}

int QtFrontEnd::textWidth(const std::string& text) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(qs(text));
}

void QtFrontEnd::runModalForm(Form& form) {
    syncNow();
    QEventLoop loop;
    // Registered before the test below, so that formChanged() can find the loop. Modal forms nest,
    // so the last entry belongs to this call when Pop removes it, also after an exception.
    impl_->modalWaits.push_back({&form, &loop});
    struct Pop {
        std::vector<Impl::ModalWait>& waits;
        ~Pop() { waits.pop_back(); }
    } pop{impl_->modalWaits};
    // The form may have been hidden or unloaded already, and then nothing would end the loop.
    if (form.loaded() && form.visible())
        impl_->runLoop(loop);
}

void QtFrontEnd::processEvents() {
    // Restored at the end, so that a nested call does not let the poll tick back in while the
    // outer one is still pumping.
    bool before = impl_->inProcessEvents;
    impl_->inProcessEvents = true;
    syncNow();
    QCoreApplication::processEvents();
    impl_->inProcessEvents = before;
    impl_->rethrowEnd(); // the program ended in there: the caller goes no further
}

Rect QtFrontEnd::screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    return twips(area);
}

} // namespace morvane::ui::qt
