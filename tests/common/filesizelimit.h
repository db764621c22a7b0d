#pragma once
// A full disk in small: runs this test executable again as a child process
// (vok::test::childArguments) whose files cannot grow beyond a few bytes.
// Writes beyond the limit fail with EFBIG; SIGXFSZ, which would end the
// child instead, is ignored.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

#include "common/vokqtest.h"

namespace vok_test {

// The child's exit code; -1 when it crashed or did not end within a minute.
inline int runWithFileSizeLimit(const QStringList& args, rlim_t limitBytes)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(vok::test::childArguments(args));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setChildProcessModifier([limitBytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    child.start();
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace vok_test
