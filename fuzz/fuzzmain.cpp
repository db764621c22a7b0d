// What every fuzz target shares: the Qt application object, made once before
// the first input (a QApplication on the offscreen platform for a target
// that builds panels), and Qt's own messages kept off the fuzzer's output
// (a fatal one still ends the run as a crash).
#include <QtGlobal>

#ifdef VOK_FUZZ_GUI
#include <QApplication>
using FuzzApplication = QApplication;
#else
#include <QCoreApplication>
using FuzzApplication = QCoreApplication;
#endif

#include <cstdio>
#include <cstdlib>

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
// The font configuration library keeps a few blocks for the life of the
// process, which the leak checker would report after the first input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new FuzzApplication(appArgc, appArgv);
    return 0;
}
