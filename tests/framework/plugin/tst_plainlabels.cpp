// Every label a panel shows may end up holding what a unit, a file or the
// network sent: none of them may read that text as markup. Each plug-in in
// the plug-in folder makes its panel (normal and factory form) and every
// QLabel in it is asked how it reads its text.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include "common/vokqtest.h"

#include "common/modal.h"
#include "framework/plugin/launcherstandin.h"
#include "framework/tdevice/vokplugin.h"
#include "platform/windows/library.h"

namespace tst_plainlabels {

class TestPlainLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A panel that shows a message box while it is made must not hang the run.
        auto* sweeper = new QTimer(this);
        connect(sweeper, &QTimer::timeout, this, [] {
            if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
                vok_test::dismissModal(w);
        });
        sweeper->start(50);
    }

    void noLabelReadsMarkup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("factory");
        const QDir dir(qEnvironmentVariable("VOK_MODULES_DIR"));
        const QStringList names = dir.entryList({QStringLiteral("*.vok")}, QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), "no plug-ins found");
        for (const QString& name : names)
            for (const bool factory : {false, true})
                QTest::newRow(qPrintable(name + (factory ? QStringLiteral(" factory") : QString())))
                    << dir.absoluteFilePath(name) << factory;
    }

    void noLabelReadsMarkup()
    {
        QFETCH(QString, path);
        QFETCH(bool, factory);
        TVokLauncherFrm launcher;
        HMODULE handle = LoadLibrary(path);
        QVERIFY2(handle, qPrintable(LastLibraryError()));
        auto unload = qScopeGuard([handle] { FreeLibrary(handle); });
        auto createForm = reinterpret_cast<VokDLLCreateFormProc>(GetProcAddress(handle, kVokCreateFormExport));
        QVERIFY(createForm);

        QPointer<QWidget> panel = createForm(qApp, factory);
        QVERIFY(panel);
        // Closed as the user closes it: the panel frees itself, and all it
        // made, before its library goes.
        auto freePanel = qScopeGuard([&panel] {
            if (panel) panel->close();
            QTRY_VERIFY(panel.isNull());
            QTest::qWait(50);
        });
        panel->show();
        QVERIFY(QMetaObject::invokeMethod(panel, "SetDeviceName", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("<b>Desk</b> 1"))));
        QTest::qWait(50);

        QStringList rich;
        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
        QVERIFY(!labels.isEmpty());
        for (const QLabel* l : labels)
            if (l->textFormat() != Qt::PlainText)
                rich << QStringLiteral("%1 (%2) \"%3\"")
                            .arg(l->objectName(), QString::fromLatin1(l->metaObject()->className()), l->text().left(30));
        QVERIFY2(rich.isEmpty(), qPrintable(QStringLiteral("labels reading markup: ") + rich.join(QStringLiteral(", "))));
    }
};

VOK_TEST_MAIN(TestPlainLabels)
} // namespace tst_plainlabels

#include "tst_plainlabels.moc"
