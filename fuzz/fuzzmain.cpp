// What every fuzz target shares: the Qt application object, made once before
// the first input (a QApplication on the offscreen platform for a target
// that builds panels), and Qt's own messages kept off the fuzzer's output
// (a fatal one still ends the run as a crash).
#include <QtGlobal>

#ifdef VOK_FUZZ_GUI
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
using FuzzApplication = QApplication;
#else
#include <QCoreApplication>
using FuzzApplication = QCoreApplication;
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(text));
        abort();
    }
}
} // namespace

#ifdef VOK_FUZZ_GUI
// A panel's message boxes and dialogs run modally: each one is closed as
// soon as it shows, as a user who answers Cancel at once would, so that no
// input waits for a click.
class DialogCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched)) QTimer::singleShot(0, dialog, &QDialog::reject);
        return false;
    }
};

// The font configuration library keeps a few blocks for the life of the
// process, which the leak checker would report after the first input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

// A target may give one fuzzer flag of its own ("-name=value"), used unless
// the command line names that flag itself.
extern "C" __attribute__((weak)) const char* VokFuzzDefaultFlag();

namespace {
void addDefaultFlag(int* argc, char*** argv)
{
    if (!VokFuzzDefaultFlag) return;
    const char* flag = VokFuzzDefaultFlag();
    const char* eq = strchr(flag, '=');
    const size_t named = eq ? size_t(eq - flag) + 1 : strlen(flag);
    for (int i = 1; i < *argc; ++i)
        if (strncmp((*argv)[i], flag, named) == 0) return;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(const_cast<char*>(flag));
    args.push_back(nullptr);
    *argv = args.data();
    *argc += 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    addDefaultFlag(argc, argv);
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    auto* app = new FuzzApplication(appArgc, appArgv);
#ifdef VOK_FUZZ_GUI
    app->installEventFilter(new DialogCloser(app));
#else
    (void)app;
#endif
    return 0;
}
