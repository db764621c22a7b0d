// Every panel's firmware file-name rule: the prefix a file must begin with
// (in any case) and the question asked about any other name, with the
// prefix written the way that unit's own texts write it.
#include "link/lineupload.h"
#include "panels/hld/hldmon.h"
#include "panels/hvk31/hvk31.h"
#include "panels/k2mixer/k2config.h"
#include "panels/network/lx210/lx210.h"
#include "panels/network/lx220/lx220.h"
#include "panels/network/lx120/lx120.h"
#include "panels/network/lx130/lx130.h"
#include "panels/network/lx290/lx290.h"
#include "panels/network/networkupload.h"
#include "panels/serial1/k1/k1.h"
#include "panels/serial1/lx160/lx160.h"
#include "panels/serial1/lx190/lx190.h"
#include "panels/serial1/lx270/lx270.h"
#include "panels/serial1/lx280/lx280.h"
#include "panels/serial2/lx140/lx140.h"
#include "panels/serial2/lx150/lx150.h"
#include "panels/serial2/lx170/lx170.h"
#include "panels/serial2/lxq180/lxq180.h"
#include "panels/serial2/tesselvq/tesselvq.h"
#include "panels/tessel/tesselupload.h"

#include <QTest>
#include "common/vokqtest.h"

#include <functional>

namespace tst_firmwarenames {

using Question = std::function<QString(const QString& path)>;

// One data-driven slot: each row holds a panel's answers to two name questions, and the test
// function checks both answers against that row's shown prefix.
class TestFirmwareNames : public QObject {
    Q_OBJECT
private slots:
    void nameQuestion_data();
    void nameQuestion();
};

// Builds one row per panel. The answers are computed here, so the test function only compares
// strings and never calls into a panel.
void TestFirmwareNames::nameQuestion_data()
{
    QTest::addColumn<QString>("otherName");   // the question for "/fw/other.dwn"
    QTest::addColumn<QString>("ownName");     // the question for a file named shown + "_v2.dwn"
    QTest::addColumn<QString>("shown");       // empty: the panel asks about no name
    // Asks the same question twice, first about a name without the prefix and then about shown +
    // "_v2.dwn". For the LX-190 the second path is "/fw/x19_v2.dwn"; when shown is empty it
    // becomes "/fw/_v2.dwn".
    const auto row = [](const char* panel, const QString& shown, const Question& ask) {
        QTest::newRow(panel) << ask(QStringLiteral("/fw/other.dwn")) << ask(QStringLiteral("/fw/") + shown + "_v2.dwn")
                             << shown;
    };
    // Wraps a panel's UploadParams in a Question that calls FirmwareLineUpload::nameWarning. The
    // lambda captures the params by value, so the temporary returned by Upload() may go away.
    const auto line = [](const UploadParams& p) {
        return [p](const QString& path) { return FirmwareLineUpload::nameWarning(path, p); };
    };
    // Network panels keep their prefix in the setup's upload.filePrefix and are asked through
    // NetworkFirmwareUpload::NameQuestion instead; their setups are built here with a null
    // argument.
    const auto net = [](const TNetworkPanel::NetSetup& s) {
        return [s](const QString& path) { return NetworkFirmwareUpload::NameQuestion(path, s.upload.filePrefix); };
    };
    // The shown prefix is compared inside the message text, so its case must be exact: "K1-" is
    // upper case and "tessel-vq" lower case.
    row("LX-190", "x19", line(TLX190Frm::Upload()));
    row("LX-160", "x16fw", line(TLX160Frm::Upload()));
    row("LX-280", "x280fw", line(TLX280Frm::Upload()));
    row("LX-270", "x270", line(TLX270Frm::Upload()));
    row("K1", "K1-", line(TK1Frm::Upload()));
    row("LX-170", "X170", line(TLX170Frm::Upload()));
    row("LX-140", "X14", line(TLX140Frm::Upload()));
    row("LX-150", "X150", line(TLX150Frm::Upload()));
    row("LX-180", "LXQ180", line(TLXQ180Frm::Upload()));
    row("TESSELVQ", "tessel-vq", line(TTESSELVQFrm::Upload()));
    // The two K2 boards differ only in the number passed to BoardFirmwareNames, 1 or 2.
    row("K2 output board", "k2_output", line(k2::BoardFirmwareNames(1)));
    row("K2 stereo board", "k2_stereo", line(k2::BoardFirmwareNames(2)));
    row("TESSEL main", "TesMain", line(TesselUploads::FileRules(TesselUploads::KindFirmware)));
    row("TESSEL expansion card", "pv_hd", line(TesselUploads::FileRules(TesselUploads::KindFpga)));
    row("TESSEL Dolby module", "cat1100", line(TesselUploads::FileRules(TesselUploads::KindDolby)));
    row("HLD", "HLD", line(THLDFrm::Upload()));
    row("HVK-31", "HVK31", line(THVK31Frm::Upload()));
    row("LX-210", "lxd210", net(TLX210Frm::Lx210Setup(nullptr)));
    row("LX-220", "lxe220", net(TLX220Frm::Lx220Setup(nullptr)));
    row("LX-290", "lx_emde", net(TLX290EFrm::Lx290Setup(nullptr)));
    // LX-130 and LX-120 have an empty shown prefix, so both of their answers must be empty.
    row("LX-130", "", net(TLX130Frm::Lx130Setup(nullptr)));
    row("LX-120", "", net(TLX120Frm::Lx120Setup(nullptr)));
}

// On every row, a name that begins with the prefix must get an empty answer; only rows with a
// prefix expect a question about other.dwn.
void TestFirmwareNames::nameQuestion()
{
    QFETCH(QString, otherName);
    QFETCH(QString, ownName);
    QFETCH(QString, shown);
    QCOMPARE(ownName, QString());
    if (shown.isEmpty()) {
        QCOMPARE(otherName, QString());
        return;
    }
    // The message names the file by its last part only ("other.dwn", not "/fw/other.dwn") and
    // separates its lines with "\n\r". Each panel must return exactly this text.
    QCOMPARE(otherName, "other.dwn has a non-standard file name.\n\r"
                        "Quarvel update files for this device start with '" + shown + "'.\n\r"
                        "Downloading the wrong file is likely to corrupt the unit.\n\r"
                        "Are you sure you wish to continue?");
}

VOK_TEST_MAIN(TestFirmwareNames)

} // namespace tst_firmwarenames

#include "tst_firmwarenames.moc"
