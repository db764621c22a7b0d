// The tests' shared modal-window helpers: a window is known by its showing,
// never by its address, and one left unanswered fails the test with its
// name and text instead of hanging it.
#include "common/modal.h"
#include "framework/messagedialog/messagefrm.h"
#include "platform/windows/msgdlg.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_modalanswers {

class TestModalAnswers : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { vok_test::installModalWatchdog(); }

    // Questions made one after another in the same place, and one message
    // box shown again for a second message: each showing is answered once,
    // in turn.
    void eachShowingAnsweredOnce()
    {
        QStringList seen;
        vok_test::ModalResponder responder([&seen](QWidget* w) {
            if (w->objectName() == QLatin1String("MessageDlg")) {
                seen << w->findChild<QLabel*>("qt_msgbox_label")->text();
                return clickButtonNamed(w, "Yes");
            }
            if (auto* box = qobject_cast<TMessageFrm*>(w)) {
                seen << box->Label2->text();
                return clickButtonNamed(box, "OKBtn");
            }
            return false;
        });
        const auto ask = [](const QString& text) { return MessageDlg(text, mtConfirmation, mbYesNo); };
        QCOMPARE(ask("Send meter.hex?"), int(mrYes));
        QCOMPARE(ask("Keep its name?"), int(mrYes));
        TMessageFrm box;
        QCOMPARE(box.Execute("Upload", "First message", 16), 1);
        QCOMPARE(box.Execute("Upload", "Second message", 16), 1);
        QCOMPARE(seen, (QStringList{"Send meter.hex?", "Keep its name?", "First message", "Second message"}));
        QCOMPARE(responder.answeredCount(), 4);
        QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
    }

    // Nobody answers: the window is closed after the bound and the failure
    // names it and what it said.
    void unansweredWindowFailsNamingIt()
    {
        vok_test::installModalWatchdog(300);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(MessageDlg("COM7 is busy.", mtWarning, mbOK), int(mrOk));
        QVERIFY(waited.elapsed() < 20000);
        const QStringList failures = vok_test::modalFailures();
        vok_test::modalFailures().clear();
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains("\"MessageDlg\"") && failures[0].contains("COM7 is busy.")
                     && failures[0].contains("never answered"),
                 qPrintable(failures[0]));
    }
};

VOK_TEST_MAIN(TestModalAnswers)
} // namespace tst_modalanswers

#include "tst_modalanswers.moc"
