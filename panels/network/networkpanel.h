#pragma once
// The shell of the network panels (LX-210, LX-220, LX-130, LX-120, LX-290 on
// TCP): the serial panel shell's window, engine, lamps and menu on a TCP link
// to port 31780, with what the network units add: the state line, the
// Connect button, the identification chain ("UID:", then "SER:", "VER:",
// "MAC:", "NOP:0" at once, each judged by its row here), the login once per
// connection with the remembered login (registry name, credential-store
// password), write access, the network settings (hardware address, DHCP,
// current and static address with its editor), the factory serial number,
// the firmware upload, the page guard and one disconnect path for a close,
// a drop and an error.
//
// A panel gives its model, registry key and upload rule, adds the rows of its
// own replies, places the shell's groups on its pages and answers the poll
// questions (FirstLoadPolls, PagePolls). Every reply line is cut from the
// received text as a whole line; every reply-fed label shows plain text.
#include "panels/network/networkupload.h"
#include "panels/network/rememberedlogin.h"
#include "panels/shell/serialpanel.h"

#include "framework/login/tloginfrm.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QComboBox;
class QGroupBox;
class QTabWidget;
class TdxfCheckBox;

class TNetworkPanel : public TSerialPanel {
    Q_OBJECT
public:
    struct NetSetup {
        QString modelId;                   // the unit ID, "LX-210"
        QString registryModel;             // the registry key, "LXD210"
        QString version;
        EngineClock* clock = nullptr;      // null: Qt timers
        TLoginFrmBuild loginBuild = TLoginFrmBuild::EarlyRememberChecked();
        bool upperCaseTyped = true;        // the debug window's commands go upper-cased
        NetworkUploadParams upload;
        // A head unanswered this many times in a row is named in the state line.
        int resendWarnAfter = 3;
        // The identification queries behind the model, in this order.
        QStringList identFollowUps = {QStringLiteral("SER:"), QStringLiteral("VER:"), QStringLiteral("MAC:"),
                                      QStringLiteral("NOP:0")};
        int replyTimeout = 10000;          // ms before the head is sent again
        // false: the login is neither read from nor written to the registry
        // or the credential store (units whose dialog has no "Remember me").
        bool rememberLogin = true;
        // The firmware file types the type question accepts; empty: the one
        // FirmwareType gives.
        QStringList firmwareTypes;
        // false: the chosen firmware file is taken as it is, without a
        // question about its name or type.
        bool askAboutFirmwareFile = true;
        // Changes a panel makes to the network link's policy (a unit with
        // its own time-out, models or line rules); null: none.
        std::function<void(EnginePolicy&)> tunePolicy;
        // The state line's texts 0 to 5 of a unit that words them its own
        // way; empty: the shell's link-state sentences.
        QStringList commStateTexts;
    };

    // The link every network panel runs: 200 ms tick, 10 s reply time-out
    // with re-sends at once and no limit, "ACK:"/"NAK:"/"ERR:" settling
    // writes, the model as the identity's first field, the identification
    // queries behind it answered by the shell's rows, and the log categories
    // of the units' words.
    static EnginePolicy NetworkPolicy(const NetSetup& setup);

    TNetworkPanel(QWidget* owner, bool factory, const NetSetup& setup);
    ~TNetworkPanel() override;

    // Where passwords of remembered logins go (not owned; null: the
    // desktop's secret store). Tests give a store of their own.
    void setCredentialStore(CredentialStore* store);
    const RememberedLogin& rememberedLogin() const { return *m_remembered; }

    // Link and load state.
    enum class LinkState { Disconnected, Connecting, Connected };
    LinkState linkState() const { return m_linkState; }
    bool firstLoad() const { return m_firstLoad; }
    bool bootMode() const { return m_bootMode; }
    int fwMajor() const { return m_fwMajor; }
    int fwMinor() const { return m_fwMinor; }
    int fwBuild() const { return m_fwBuild; }
    bool writeAccess() const { return m_writeAccess; }
    int commState() const { return m_commState; }
    // Counted writes still in the queue; none after a connect.
    int PendingWrites() const;
    // Counted writes queued so far hold nothing back any more (a settings
    // load replaying differences between the status replies it waits for).
    void ForgetPendingWrites() { m_counted.clear(); }
    bool loginOpen() const { return m_loginMode != LoginMode::None; }
    NetworkFirmwareUpload* netUpload() const { return m_netUpload; }

    void ShowCommState(int n);
    // Queues a setting write; counted ones hold the status replies back
    // (PendingWrites) until they leave the queue, by any route.
    bool QueueWrite(const QString& line, bool counted);
    // Grants or withdraws write access: the caption, the shell's write
    // controls (static address, factory reset, login change, firmware button)
    // and the panel's (EnableWriteControls).
    void SetWriteAccess(bool on);
    // The first load ended (the panel's last first-load reply): state 4.
    void EndFirstLoad();
    // A main page may change only on a connected, loaded unit that is not in its boot loader.
    bool PageChangeAllowed() const;
    // Refuses the user's page changes on pages while PageChangeAllowed is false.
    void GuardPageChanges(QTabWidget* pages);
    // Sets a check box from a reply: no write goes out.
    void SetCheckSilently(TdxfCheckBox* box, bool checked);
    // Sets a list from a reply, not while it is dropped down or counted
    // writes wait; an index outside the list leaves it without a choice.
    void SetComboSilently(QComboBox* list, int index);
    bool suppressWrites() const { return m_suppressWrites; }
    // A group that shows the unit's state: hidden while the link is down
    // and while the boot loader answers, shown once the unit's firmware is
    // known (before the panel's own hooks run).
    void SetStatusGroup(QWidget* group) { m_statusGroup = group; }
    // The panel's part of type T named name. Reply readers look their
    // parts up on every status reply, so a name found once is remembered.
    template <class T> T* part(const QString& name) const
    {
        QObject* named = namedPart(name);
        if (!named) return nullptr;
        if (auto* found = qobject_cast<T*>(named)) return found;
        return findChild<T*>(name);   // another kind of part shares the name
    }

    // Parts, named as their objectNames.
    QLabel* CurrentStateLabel;
    QLabel* LabelIPAddr;
    TzcFancyButton* ConnectBtn;
    TzcFancyButton* UpdateFileButton;
    // Network settings.
    QGroupBox* NetworkGroupBox;
    QLabel* LabelMAC;
    TdxfCheckBox* DHCPCheckBox;
    QTabWidget* NetworkPageControl;
    QWidget* NetworkCurrentTabSheet;
    QWidget* NetworkStaticTabSheet;
    QLabel* IPAddrLabel;
    QLabel* SubnetLabel;
    QLabel* GatewayLabel;
    std::array<QLineEdit*, 4> EditIPAddress{};
    std::array<QLineEdit*, 4> EditSubnet{};
    std::array<QLineEdit*, 4> EditGateway{};
    TzcFancyButton* NetSaveBtn;
    TzcFancyButton* NetCancelBtn;
    // Factory serial number.
    QGroupBox* FactoryGroupBox;
    QLineEdit* EditSerialNumber;
    TzcFancyButton* SetSerialNumBtn;
    // Menu.
    QAction* MenuItemFactoryReset;
    QAction* MenuItemChangeLogin;
    TLoginFrm* LoginForm;

public slots:
    void SetAddressAndConnect(const QString& portText) override;
    void QueueCommand(const QString& command) override;
    void ConnectBtnClick();
    void MenuItemChangeLoginClick();
    void MenuItemFactoryResetClick();
    void SetSerialNumBtnClick();
    void NetSaveBtnClick();
    void NetCancelBtnClick();
    void UpdateFileButtonClick();

signals:
    // The login dialog was opened (after the unit's version reply).
    void loginShown();

protected:
    // The panel's polls when the queue runs dry: the first-load list, then by page.
    virtual QStringList FirstLoadPolls() const = 0;
    virtual QStringList PagePolls() const = 0;
    // The panel's own write controls follow write access.
    virtual void EnableWriteControls(bool on) { Q_UNUSED(on); }
    // The link came up (after the shell's steps) and went down (after them).
    virtual void LinkUp() {}
    virtual void LinkDown() {}
    // The unit's firmware version was read (not the boot loader's).
    virtual void FirmwareKnown() {}
    // The unit's boot loader answered.
    virtual void BootLoaderFound() {}
    // The user confirmed a factory reset and "PFR:" was queued.
    virtual void FactoryResetQueued() {}
    // The "Configuration" menu of a panel with a settings file: "Save..."
    // (save) and "Load..." (load) in the popup menu, and the message box
    // that follows a load with its progress bar.
    void AddConfigurationMenu(QAction*& save, QAction*& load);
    // The fields of the unit's last "VER:" reply, as sent (the version or
    // "BOOT", then the rest).
    const QStringList& versionFields() const { return m_versionFields; }
    // Whether the first version reply of a connection asks for the login;
    // false: write access is granted at once, the version head settled.
    virtual bool LoginAtFirstVersion() const { return true; }
    // A login answer other than "ACK"/"NAK": true asks for the login again;
    // false treats it as a refusal.
    virtual bool AskLoginAgainOn(const QString& replyWord) const
    {
        Q_UNUSED(replyWord);
        return false;
    }
    // The unit acknowledged a DHCP change ("ACK" to "NOP:0,n"): true goes on
    // as usual ("NET:1" queued, settled); false leaves the head unsettled.
    virtual bool NetworkChangeAcknowledged() { return true; }
    // The unit acknowledged a "NET:" head (a saved static address); the
    // head is settled whatever this does.
    virtual void NetSaveAcknowledged() {}
    // Logs a reply line the panel did not take, and why; the head stays
    // queued.
    Verdict refuse(const QString& line, const QString& why);
    // The reply row of "DWN" heads; the shell's network upload by default.
    virtual Verdict DwnReply(const QString& line);
    // Asked before a static address is saved; false saves nothing.
    virtual bool ConfirmStaticSave() { return true; }
    // The next loss of the link (an error or the unit hanging up) closes
    // the panel, without an error box: the unit was told to change its
    // address, and the launcher is to find it again.
    void SetCloseOnLinkLoss(bool on) { m_closeOnLinkLoss = on; }
    // The firmware dialog's filter and the expected type by the major version.
    virtual QString FirmwareFilter(int major) const;
    virtual QString FirmwareType(int major) const;
    // The label showing the chosen file's path at the label's width.
    void ShowUploadFile(const QString& path);
    // The group parts a panel places: network settings and factory entry.
    void PlaceNetworkGroup(QWidget* parent, const QRect& place);
    void PlaceFactoryGroup(QWidget* parent, const QRect& place);
    // The upload display (UpdateFileButton, file labels, gauge) in a group.
    void PlaceUploadParts(QWidget* parent, int x, int y, int width);
    // The Dolby units' System page groups: "Device Information" (named
    // infoName) at (8, 6, 370, 150) with the Connect button and the upload
    // display, the network settings under it at (8, 164, 370, 196).
    QGroupBox* PlaceDeviceGroups(QWidget* page, const QString& infoName);
    // The window of the network panels: named objectName, 800 x 600 in the
    // skin's 11-point font, the title parts placed for that width.
    void PlaceWindow(const QString& objectName);
    // The panel's list named name.
    QComboBox* list(const QString& name) const;
    // One row per reply word: a line that begins with the word goes to the
    // panel's reader, which judges it (true: taken).
    template <class Panel>
    void AddReplyRows(std::initializer_list<std::pair<const char*, Verdict (Panel::*)(const QString&)>> rows)
    {
        auto* self = static_cast<Panel*>(this);
        for (const auto& [word, read] : rows)
            engine()->addPanelRow(DispatchRow::beginsWith(
                {QLatin1String(word)}, [self, read = read](const QString& l, const QString&) { return (self->*read)(l); }));
    }
    template <class Panel>
    void AddReplyRows(std::initializer_list<std::pair<const char*, bool (Panel::*)(const QString&)>> rows)
    {
        auto* self = static_cast<Panel*>(this);
        for (const auto& [word, read] : rows)
            engine()->addPanelRow(DispatchRow::beginsWith({QLatin1String(word)}, [self, read = read](const QString& l, const QString&) {
                return (self->*read)(l) ? Verdict::Accept : Verdict::Reject;
            }));
    }
    void ResetDeviceInfo() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* namedPart(const QString& name) const;
    mutable QHash<QString, QPointer<QObject>> m_namedParts;
    mutable QSet<QString> m_absentParts;
    enum class LoginMode { None, Login, Change };

    void linkOpened();
    void linkClosed(bool error, int code);
    void startLogin();
    void loginFinished(int result);
    void askLogin(LoginMode mode);
    QStringList supplyPolls() const;
    void headTimedOut(const QString& head);
    void restoreStateLine();
    void buildNetworkGroup();
    void buildFactoryGroup();
    void staticEdited(QLineEdit* edit);
    void staticKeyUp(QLineEdit* edit, int key);
    QStringList staticParts() const;
    void setStaticParts(const QStringList& parts);

    Verdict SerReply(const QString& line);
    Verdict VerReply(const QString& line);
    Verdict MacReply(const QString& line);
    Verdict NopReply(const QString& line);
    Verdict NetReply(const QString& line);
    Verdict RwcReply(const QString& line);
    Verdict WsnReply(const QString& line);

    NetSetup m_netSetup;
    std::unique_ptr<CredentialStore> m_ownStore;
    std::unique_ptr<RememberedLogin> m_remembered;
    NetworkFirmwareUpload* m_netUpload;
    LinkState m_linkState = LinkState::Disconnected;
    bool m_linkDownDone = true;
    bool m_firstLoad = true;
    bool m_bootMode = false;
    bool m_writeAccess = false;
    bool m_suppressWrites = false;
    bool m_netEditing = false;
    int m_fwMajor = 0, m_fwMinor = 0, m_fwBuild = 0;
    int m_commState = 0;
    quint64 m_epoch = 0;
    quint64 m_loginEpoch = 0;
    LoginMode m_loginMode = LoginMode::None;
    struct LoginTry {
        QString serial, user, password;
        bool remember = false;
    } m_loginTry;
    mutable QHash<QString, int> m_counted;
    QString m_warnedHead;
    int m_headTimeouts = 0;
    bool m_warning = false;
    QStringList m_savedAddress;
    QList<QTabWidget*> m_guarded;
    QStringList m_versionFields;
    bool m_closeOnLinkLoss = false;
    QPointer<QWidget> m_statusGroup;
};
