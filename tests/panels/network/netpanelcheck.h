#pragma once
// Test helpers of the network Dolby units' panels (LX-210, LX-130, LX-120):
// a credential store that counts its uses, the message-box answerer, what a
// control shows as "name=value" for the case tables, and the rig that opens
// a panel in process on the hand-driven clock against a simulated unit on
// loopback TCP.
#include "fakecredentialstore.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/login/tloginfrm.h"
#include "link/deviceengine.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/tcpunitport.h"
#include "common/modal.h"
#include "common/textfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace net_test {

// A store that counts every use.
class CountingStore : public FakeCredentialStore {
public:
    std::optional<QString> read(const QString& key) override { ++uses; return FakeCredentialStore::read(key); }
    bool write(const QString& key, const QString& s) override { ++uses; return FakeCredentialStore::write(key, s); }
    bool remove(const QString& key) override { ++uses; return FakeCredentialStore::remove(key); }
    int uses = 0;
};

// Presses OK on the message box modal; the text of its category. Any other
// window is left alone (an empty text).
inline QString dismissMessage(QWidget* modal)
{
    if (!modal || modal->objectName() != QLatin1String("MessageFrm")) return {};
    auto* category = modal->findChild<QLabel*>(QStringLiteral("Label1"));
    const QString text = category ? category->text() : QString();
    serial1_test::press(modal, "OKBtn");
    return text;
}

// What a control shows, as the tables name it: "name=value"; "name.enabled"
// and "name.visible" give 1 or 0; a lamp shows "lit" or "off".
inline QString shown(QWidget* root, const QString& name)
{
    QString object = name;
    const bool enabled = name.endsWith(QLatin1String(".enabled"));
    const bool visible = name.endsWith(QLatin1String(".visible"));
    if (enabled || visible) object.chop(8);
    QWidget* w = root->findChild<QWidget*>(object);
    if (!w) return name + QStringLiteral("=<missing>");
    if (enabled) return name + QLatin1Char('=') + (w->isEnabled() ? "1" : "0");
    if (visible) return name + QLatin1Char('=') + (w->isHidden() ? "0" : "1");
    if (auto* c = qobject_cast<QComboBox*>(w)) return name + QLatin1Char('=') + (c->currentIndex() < 0 ? "<none>" : c->currentText());
    if (auto* t = qobject_cast<QTabBar*>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
        return name + QLatin1Char('=') + tabs.join(QLatin1Char('|')) + QStringLiteral(" @") + QString::number(t->currentIndex());
    }
    if (auto* s = qobject_cast<TzSlideBar*>(w)) return name + QLatin1Char('=') + QString::number(s->Value());
    if (auto* b = qobject_cast<TdxfCheckBox*>(w)) return name + QLatin1Char('=') + (b->Checked() ? "1" : "0");
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // The lamps keep their state in "lit".
        if (l->property("lit").isValid()) return name + QLatin1Char('=') + (l->property("lit").toBool() ? "lit" : "off");
        return name + QLatin1Char('=') + l->text();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) return name + QLatin1Char('=') + e->text();
    return name + QStringLiteral("=?");
}

// The names of "name=value" rows.
inline QStringList names(const QStringList& expected)
{
    QStringList out;
    for (const QString& e : expected) out << e.section(QLatin1Char('='), 0, 0);
    return out;
}

// A panel of type Panel opened in process on a 25 ms hand-driven clock
// against a simulated Unit on loopback TCP at lan, named deviceName; message
// boxes are answered OK as they come up, their categories noted.
template <class Panel, class Unit> class NetPanelRig : public serial1_test::SerialPanelFixture<Unit> {
protected:
    NetPanelRig(const QString& lan, const QString& deviceName) : m_lan(lan), m_deviceName(deviceName) {}

    // For initTestCase(): the plug-in loaded, the test's temporary folder made.
    void startRig(const char* plugin)
    {
        this->loadPlugin(plugin);
        QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
    }
    // For init(): a launcher, an empty store, user mode; the panel's
    // registry key (when given) deleted.
    void initRig(const QString& registryKey = QString())
    {
        if (!registryKey.isEmpty()) TRegistry().DeleteKey(registryKey);
        this->m_launcher = new TVokLauncherFrm;
        this->m_launcher->setObjectName("launcher");
        m_store.secrets.clear();
        m_store.uses = 0;
        m_factory = false;
    }
    // For cleanup(): an open login refused, panel, unit, port and clock gone.
    void tearDownRig()
    {
        if (m_lx && m_lx->loginOpen()) m_lx->LoginForm->reject();
        this->tearDown();
        m_dismisser.reset();
        m_tcpPort.reset();
        TcpUnitPort::removeLanPortEnvironment(m_lan);
        m_clock.reset();
    }
    Unit* unitOnTcp()
    {
        m_tcpPort = std::make_unique<TcpUnitPort>();
        m_tcpPort->registerAsLan(m_lan);
        this->m_unit = new Unit;
        this->m_unit->attach(m_tcpPort.get());
        return this->m_unit;
    }
    void open(Unit*)
    {
        m_clock = std::make_unique<serial1_test::PanelClock>(25);
        m_messages.clear();
        m_dismisser = std::make_unique<vok_test::ModalResponder>([this](QWidget* w) {
            const QString s = dismissMessage(w);
            if (!s.isEmpty()) m_messages << s;
            return !s.isEmpty();
        });
        auto* panel = new Panel(nullptr, m_factory, m_clock->clock());
        panel->setCredentialStore(&m_store);
        m_lx = panel;
        this->m_panel = panel;
        panel->show();
        panel->SetDeviceName(m_deviceName);
        panel->SetAddressAndConnect("LAN1:" + m_lan);
        m_clock->follow(panel->engine(), this->m_unit);
    }
    // Fills in the login dialog and accepts it ("Remember me" only where the
    // dialog has the box).
    void submit(const QString& user, const QString& password, bool remember, bool readOnly)
    {
        TLoginFrm* f = m_lx->LoginForm;
        f->UsernameEdit->setText(user);
        f->PasswordMaskEdit->setText(password);
        if (f->RememberCheckBox) f->RememberCheckBox->setChecked(remember);
        f->ReadOnlyCheckBox->setChecked(readOnly);
        f->done(1);
    }
    void submit(const QString& user, const QString& password, bool readOnly) { submit(user, password, false, readOnly); }
    // Connected, logged in with write access, the first load done and the
    // queue empty.
    void loggedIn()
    {
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false, false);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->writeAccess(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    }
    // Puts head alone on the wire (a counted write behind it when given) and
    // judges reply against it; true when the head left the queue.
    bool feed(const QString& head, const QString& reply, const QString& behind = QString())
    {
        this->m_unit->setSilent(true);
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        m_lx->QueueWrite(head, false);
        if (!behind.isEmpty()) m_lx->QueueWrite(behind, true);
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        if (!e->replyOutstanding()) return false;
        e->DispatchReply(reply);
        return e->queue().isEmpty() || e->queue().first() != head;
    }
    bool runUntil(const std::function<bool()>& done, int maxMs) { return m_clock->runUntil(done, maxMs); }
    // Every page, and every inner page of innerSheet, shown for settleMs on
    // the clock (the page's polls answered) with its texts fitting; with
    // VOK_SCREENSHOT_DIR set a picture of each, "<prefix>-<page>.png", and of
    // the first page, "<prefix>.png".
    void shootPages(const QString& prefix, QTabWidget* pages, QWidget* innerSheet, QTabWidget* innerPages, int settleMs)
    {
        const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QDir().mkpath(dir);
        auto shoot = [&](QTabWidget* control) {
            for (int i = 0; i < control->count(); ++i) {
                control->setCurrentIndex(i);
                QVERIFY(m_clock->run(settleMs));
                VOK_VERIFY_TEXT_FITS(m_lx);
                if (!dir.isEmpty()) m_lx->grab().save(dir + "/" + prefix + "-" + control->widget(i)->objectName() + ".png");
            }
        };
        shoot(pages);
        pages->setCurrentWidget(innerSheet);
        shoot(innerPages);
        pages->setCurrentIndex(0);
        QVERIFY(m_clock->run(400));
        if (!dir.isEmpty()) m_lx->grab().save(dir + "/" + prefix + ".png");
    }

    const QString m_lan;
    const QString m_deviceName;
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    std::unique_ptr<TcpUnitPort> m_tcpPort;
    std::unique_ptr<vok_test::ModalResponder> m_dismisser;
    QStringList m_messages;
    bool m_factory = false;
    QPointer<Panel> m_lx;
    CountingStore m_store;
};

} // namespace net_test
