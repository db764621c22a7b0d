#pragma once
// The traffic log of a device panel (and of the launcher's device dialog):
// every line sent to and received from a unit and other events, time-stamped
// and filtered by category through five check boxes, with a command line from
// which an engineer sends any command to the unit.
//
// Categories: 0 sent line ("Tx: ..."), 1 received line ("Rx: ..."), 2 other
// event, 3 polling traffic. The log keeps at most 501 lines.
//
// A panel's window spends most of its life hidden while its panel polls:
// lines added then are kept with the time they came, and the log view is
// written (time stamps formatted, text laid out) only when the window shows.
//
// One class serves every build of the window; TDebugOptions says how a build
// differs (see the named constructors).
#include "framework/controls/basic/snap.h"
#include "platform/windows/filedialog.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QFrame;
class SkinnedWindow;
class TdxfCheckBox;
class TzcFancyButton;

struct TDebugOptions {
    // Which prefixes also need the SRQ box whatever their category.
    enum PrefixRule { StatusAndPoll, PollOnly, NoPrefixRule };

    bool CommandLine = true;     // ShowCommandLine(true) may show the command line
    bool LockFilter = true;      // the LCK box, its label and the LCK rule
    PrefixRule Prefixes = StatusAndPoll;
    bool UpperCaseSend = true;   // Send passes the command upper-cased

    // Every serial panel.
    static TDebugOptions Full() { return {}; }
    // The launcher's device dialog: no command line, ever.
    static TDebugOptions Launcher() { return {false, true, StatusAndPoll, true}; }
    // The network panels: no LCK box, filtering by category only. Whether Send
    // upper-cases differs between the network panels.
    static TDebugOptions Network(bool upperCaseSend = false)
    {
        return {true, false, NoPrefixRule, upperCaseSend};
    }
    // The LX-290 panel: no LCK box; only "Tx: SRQ:" needs the SRQ box.
    static TDebugOptions LX290() { return {true, false, PollOnly, true}; }
};

// The snap fields (PartnerWnd, WorkArea, Snapped, SnapDistance, DockSide,
// IsActive, SnapSuppressed) come from SnapFields.
class TDebugFrm : public QWidget, public SnapFields {
    Q_OBJECT
public:
    // owner: the window whose QueueCommand(QString) Send calls.
    explicit TDebugFrm(QWidget* owner = nullptr,
                       const TDebugOptions& options = TDebugOptions::Full());
    ~TDebugFrm() override;

    const TDebugOptions& Options() const { return options_; }

    // PartnerWnd := the first top-level window of that class, or none.
    void SetPartner(const QString& className);
    // Shows or hides CommandLabel, CommandEdit and SendBtn together (the
    // launcher build never shows them).
    void ShowCommandLine(bool visible);
    // Appends "hh:nn:ss.zzz : text" when the filters let the line pass.
    void AddLine(const QString& text, qint16 category);

    // The log's lines, oldest first, as shown.
    QStringList Lines() const;
    int LineCount() const;
    // Writes the log's lines to path as text lines, replacing the file only
    // when the whole log was written. On failure returns false with the
    // reason in *error; the log is unchanged either way.
    bool SaveToFile(const QString& path, QString* error = nullptr) const;
    void ClearLog();

    // Secrets never reach the log or a saved file: every line passes the
    // masker, then each secret pattern, before it is stored. A pattern with
    // capture groups masks what its groups matched, one without masks its
    // whole match. Passwords of the login commands are masked from the start.
    void SetMasker(std::function<QString(const QString&)> masker);
    void AddSecretPattern(const QRegularExpression& pattern);
    QString MaskSecrets(const QString& text) const;

    // The clock the time stamps are read from (local time by default; null
    // goes back to it).
    void SetClock(std::function<QTime()> clock);

    // Every position a drag of the window proposes passes through here before
    // the window goes there. Unset, the edge-snapping rule runs (it does
    // nothing while SnapSuppressed is set or the window is not active, so a
    // panel's debug window moves freely); set, it replaces that rule.
    std::function<QPoint(const QPoint& proposed)> OnMoveProposed;

    // Re-reads the desktop work area into WorkArea.
    void ReadWorkArea();

    // Components, named as their objectNames. cbLCK and Label5 are null in
    // builds without the LCK filter. FormImage holds the background picture
    // the window is cut from.
    QLabel* FormImage = nullptr;
    QLabel* CaptionLabel = nullptr;
    TzcFancyButton* CloseBtn = nullptr;
    TzcFancyButton* MenuBtn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TdxfCheckBox* cbRx = nullptr;
    TdxfCheckBox* cbTx = nullptr;
    TdxfCheckBox* cbOther = nullptr;
    TdxfCheckBox* cbSRQ = nullptr;
    TdxfCheckBox* cbLCK = nullptr;
    QFrame* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* CommandLabel = nullptr;
    QLineEdit* CommandEdit = nullptr;
    TzcFancyButton* SendBtn = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Clear1 = nullptr;
    // "File Save" asks for its file here (objectName "SaveDialog").
    TSaveDialog SaveDialog1;
    // The skin: shape, surface dragging, caption colour (FormShape and
    // zTitleBar1 hang below it).
    SkinnedWindow* Skin = nullptr;

public slots:
    void SendBtnClick();
    void CloseBtnClick();
    void MenuBtnClick();
    void Save1Click();
    void Clear1Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One line of the log: the time it came and its (masked) text.
    struct LogLine {
        qint64 msecs = -1;   // system clock, in ms since the epoch; -1: time holds it
        QTime time;          // from a clock given by SetClock
        QString text;
    };
    static QString Format(const LogLine& line);
    // Writes the whole log into Memo1 when lines came while it was hidden.
    void CatchUpMemo();

    bool Passes(const QString& text, qint16 category) const;
    TdxfCheckBox* AddFilter(QLabel*& label, const char* labelName, const QString& text,
                         const char* boxName, int boxX);

    TDebugOptions options_;
    std::function<QString(const QString&)> masker_;
    std::vector<QRegularExpression> secretPatterns_;
    std::function<QTime()> clock_;   // null: the system clock
    std::deque<LogLine> log_;
    bool memoBehind_ = false;   // log_ holds lines Memo1 does not show yet
};
