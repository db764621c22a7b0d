#include "framework/debug/debugfrm.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/dxfres.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/ztitlebar.h"
#include "platform/windows/msgdlg.h"
#include "platform/windows/winmsg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kMaxLinesBeforeAdd = 500;   // more than this: drop the oldest first
const QString kMask = QStringLiteral("****");

// The login commands of the network units carry user name "," password.
const QRegularExpression kLoginPassword(
    QStringLiteral("\\b(?:RWC|WAL):[^,\\r\\n]*,([^\\r\\n]*)"),
    QRegularExpression::CaseInsensitiveOption);

// The filter boxes' pictures: the unchecked and checked frames of one style
// of the shared check-box strip (light rounded box, blue tick), which reads
// well on the dark body.
constexpr int kFilterBoxStyle = 3;

QImage StripFrame(int style, bool checked)
{
    const QImage& strip = dxfres::CBBmp();
    const int side = strip.height();
    if (strip.isNull() || side <= 0 || style > dxfres::StyleCount())
        return QImage();
    return strip.copy(side * ((checked ? 1 : 0) + 4 * style - 4), 0, side, side);
}

}  // namespace

TDebugFrm::TDebugFrm(QWidget* owner, const TDebugOptions& options)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), options_(options)
{
    setObjectName(QStringLiteral("DebugFrm"));
    setFixedSize(435, 298);
    setFont(SkinArt::Font(11));

    // Snap fields: only ever snaps while active and not suppressed, and a
    // panel never clears SnapSuppressed, so panel debug windows move freely.
    Docking = true;
    Snapped = false;
    SnapDistance = 25;
    SnapSuppressed = true;
    ReadWorkArea();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, &TDebugFrm::ReadWorkArea);

    // The background picture: body with caption band, a pod holding the two
    // title buttons, and the sunken panel the log sits in.
    FormImage = SkinnedWindow::MakeFormImage(
        this, SkinArt::DialogPicture({435, 249}, {{16, 63, 403, 147}}, {{379, 14, 45, 25}}));

    // The owner puts its own name in the caption ("Sample Rate Converter -
    // Debug"): the caption takes the band up to the title buttons' pod and
    // ends a longer one in "…", with the whole caption as its tool tip.
    {
        auto* caption = new TzBigLabel(this);
        caption->setObjectName(QStringLiteral("CaptionLabel"));
        caption->SetAutoSize(false);
        caption->SetShowAccelChar(false);
        caption->SetTransparent(true);
        caption->setFont(SkinArt::Font(12, true));
        caption->setGeometry(18, 7, 376 - 18, caption->fontMetrics().height());
        caption->setText(QStringLiteral("Vok Debug"));
        CaptionLabel = caption;
    }

    // Title buttons take no focus, so a click on them leaves the command
    // line focused.
    CloseBtn = SkinnedWindow::MakeFocuslessButton(this, "CloseBtn", QStringLiteral("Close"), {402, 18, 17, 17},
                                                  SkinArt::Glyph::Close);
    MenuBtn = SkinnedWindow::MakeFocuslessButton(this, "MenuBtn", QStringLiteral("Menu"), {384, 18, 17, 17},
                                                 SkinArt::Glyph::Menu);
    connect(CloseBtn, &TzcFancyButton::clicked, this, &TDebugFrm::CloseBtnClick);
    connect(MenuBtn, &TzcFancyButton::clicked, this, &TDebugFrm::MenuBtnClick);

    cbRx = AddFilter(Label1, "Label1", QStringLiteral("Rx"), "cbRx", 64);
    cbTx = AddFilter(Label2, "Label2", QStringLiteral("Tx"), "cbTx", 120);
    cbOther = AddFilter(Label3, "Label3", QStringLiteral("Other"), "cbOther", 176);
    cbSRQ = AddFilter(Label4, "Label4", QStringLiteral("SRQ"), "cbSRQ", 235);
    if (options_.LockFilter)
        cbLCK = AddFilter(Label5, "Label5", QStringLiteral("LCK"), "cbLCK", 296);
    // cbRx carries the two pictures; the other boxes get the same ones.
    cbRx->SetCheckedBmp(StripFrame(kFilterBoxStyle, true));
    cbRx->SetUnCheckedBmp(StripFrame(kFilterBoxStyle, false));
    for (TdxfCheckBox* box : {cbTx, cbOther, cbSRQ, cbLCK}) {
        if (!box)
            continue;
        box->SetCheckedBmp(cbRx->GlyphChecked());
        box->SetUnCheckedBmp(cbRx->GlyphUnChecked());
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(17, 64, 401, 145);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { border: 1px solid #7888b0; }"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Long lines wrap (a word too long for a line breaks anywhere): the log
    // never scrolls sideways, so every line's time stamp stays in view.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setUndoRedoEnabled(false);
    // The log keeps its own 501-line rule; no block limit here.
    Memo1->setMaximumBlockCount(0);
    {
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, QColor(205, 209, 230));
        pal.setColor(QPalette::Text, Qt::black);
        Memo1->setPalette(pal);
    }
    Memo1->setFont(SkinArt::Font(11));
    panelLayout->addWidget(Memo1);

    CommandLabel = NewPlainLabel(QStringLiteral("Command:"), this);
    CommandLabel->setObjectName(QStringLiteral("CommandLabel"));
    // Right-aligned so that "Command:" ends before the edit in any font.
    CommandLabel->setGeometry(120, 213, 86, 15);
    CommandLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SkinArt::SetTextColor(CommandLabel, SkinArt::LabelColor());
    CommandEdit = new QLineEdit(this);
    CommandEdit->setObjectName(QStringLiteral("CommandEdit"));
    CommandEdit->setGeometry(211, 210, 126, 21);
    SendBtn = new TzcFancyButton(this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setGeometry(344, 209, 68, 23);
    SendBtn->SetCaption(QStringLiteral("Send"));
    SkinArt::Dress(SendBtn, SkinArt::Glyph::None);
    connect(SendBtn, &TzcFancyButton::clicked, this, &TDebugFrm::SendBtnClick);
    // Enter sends; QLineEdit swallows nothing else and never beeps.
    connect(CommandEdit, &QLineEdit::returnPressed, this, &TDebugFrm::SendBtnClick);
    CommandLabel->hide();
    CommandEdit->hide();
    SendBtn->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Save1 = PopupMenu1->addAction(QStringLiteral("File Save"));
    Save1->setObjectName(QStringLiteral("Save1"));
    Clear1 = PopupMenu1->addAction(QStringLiteral("File Clear"));
    Clear1->setObjectName(QStringLiteral("Clear1"));
    connect(Save1, &QAction::triggered, this, &TDebugFrm::Save1Click);
    connect(Clear1, &QAction::triggered, this, &TDebugFrm::Clear1Click);

    SaveDialog1.Title = QStringLiteral("Save");
    SaveDialog1.Filter = QStringLiteral("Text Files (*.txt)|*.txt");
    SaveDialog1.DefaultExt = QStringLiteral("txt");
    SaveDialog1.InitialDir = QCoreApplication::applicationDirPath();

    secretPatterns_.push_back(kLoginPassword);

    // Cuts the window from the picture on every show, drags it by its
    // surface and colours the caption with the activation.
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->TitleBar()->ProposeMove = [this](const QPoint& p) {
        return OnMoveProposed ? OnMoveProposed(p) : SnapWindowMove(this, *this, p);
    };
}

TDebugFrm::~TDebugFrm() = default;

TdxfCheckBox* TDebugFrm::AddFilter(QLabel*& label, const char* labelName, const QString& text,
                                const char* boxName, int boxX)
{
    label = NewPlainLabel(text, this);
    label->setObjectName(QLatin1String(labelName));
    label->setGeometry(boxX - 40, 33, 36, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(SkinArt::Font(11));
    SkinArt::SetTextColor(label, SkinArt::LabelColor());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* box = new TdxfCheckBox(this);
    box->setObjectName(QLatin1String(boxName));
    box->SetAutoSize(false);
    box->setGeometry(boxX, 30, 18, 17);
    // The box paints its whole rectangle: in the body's colour it sits on
    // the picture without a patch.
    box->SetColor(SkinArt::BodyColor());
    box->SetChecked(true);
    return box;
}

void TDebugFrm::ReadWorkArea()
{
    WorkArea = ::WorkArea();
}

void TDebugFrm::SetPartner(const QString& className)
{
    PartnerWnd = FindWindowByClass(className.toLatin1().constData());
}

void TDebugFrm::ShowCommandLine(bool visible)
{
    // The launcher's build has no command line to offer.
    const bool show = visible && options_.CommandLine;
    CommandLabel->setVisible(show);
    CommandEdit->setVisible(show);
    SendBtn->setVisible(show);
}

bool TDebugFrm::Passes(const QString& text, qint16 category) const
{
    const bool lockLine = options_.LockFilter
                          && (text.startsWith(QLatin1String("Rx: LCK:"))
                              || text.startsWith(QLatin1String("Tx: LCK:")));
    if (lockLine) {
        if (!cbLCK->Checked())
            return false;
    } else {
        if (category == 0 && !cbTx->Checked())
            return false;
        if (category == 1 && !cbRx->Checked())
            return false;
    }
    if (category == 2 && !cbOther->Checked())
        return false;
    if (category == 3 && !cbSRQ->Checked())
        return false;

    bool pollLine = false;
    switch (options_.Prefixes) {
    case TDebugOptions::StatusAndPoll:
        pollLine = text.startsWith(QLatin1String("Rx: STA:"))
                   || text.startsWith(QLatin1String("Tx: SRQ:"));
        break;
    case TDebugOptions::PollOnly:
        pollLine = text.startsWith(QLatin1String("Tx: SRQ:"));
        break;
    case TDebugOptions::NoPrefixRule:
        break;
    }
    return !(pollLine && !cbSRQ->Checked());
}

void TDebugFrm::AddLine(const QString& text, qint16 category)
{
    if (!Passes(text, category))
        return;
    // The time is taken now; it is formatted when the line is shown. The
    // system clock is read as milliseconds since the epoch, which costs no
    // time-zone look-up.
    LogLine line;
    if (clock_)
        line.time = clock_();
    else
        line.msecs = QDateTime::currentMSecsSinceEpoch();
    line.text = MaskSecrets(text);
    const bool dropOldest = int(log_.size()) > kMaxLinesBeforeAdd;
    if (dropOldest)
        log_.pop_front();
    log_.push_back(line);

    if (memoBehind_ || !isVisible()) {
        memoBehind_ = true;
        return;
    }
    if (dropOldest) {
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    Memo1->appendPlainText(Format(log_.back()));
}

QString TDebugFrm::Format(const LogLine& line)
{
    const QTime time = line.msecs >= 0 ? QDateTime::fromMSecsSinceEpoch(line.msecs).time() : line.time;
    return time.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(" : ") + line.text;
}

void TDebugFrm::CatchUpMemo()
{
    if (!memoBehind_)
        return;
    memoBehind_ = false;
    Memo1->setPlainText(Lines().join(QLatin1Char('\n')));
    // The newest line in view, as if the lines had come in while shown.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
}

void TDebugFrm::showEvent(QShowEvent* event)
{
    CatchUpMemo();
    QWidget::showEvent(event);
}

int TDebugFrm::LineCount() const
{
    return int(log_.size());
}

QStringList TDebugFrm::Lines() const
{
    QStringList lines;
    lines.reserve(qsizetype(log_.size()));
    for (const LogLine& line : log_)
        lines << Format(line);
    return lines;
}

bool TDebugFrm::SaveToFile(const QString& path, QString* error) const
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        for (const QString& line : Lines()) {
            const QByteArray bytes = line.toUtf8() + '\n';
            if (file.write(bytes) != bytes.size()) {
                ok = false;
                break;
            }
        }
    }
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

void TDebugFrm::ClearLog()
{
    log_.clear();
    memoBehind_ = false;
    Memo1->clear();
}

void TDebugFrm::SetMasker(std::function<QString(const QString&)> masker)
{
    masker_ = std::move(masker);
}

void TDebugFrm::AddSecretPattern(const QRegularExpression& pattern)
{
    if (pattern.isValid())
        secretPatterns_.push_back(pattern);
}

QString TDebugFrm::MaskSecrets(const QString& text) const
{
    QString masked = masker_ ? masker_(text) : text;
    for (const QRegularExpression& re : secretPatterns_) {
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(masked);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (re.captureCount() == 0) {
                out += masked.mid(last, m.capturedStart() - last);
                out += kMask;
                last = m.capturedEnd();
                continue;
            }
            for (int g = 1; g <= re.captureCount(); ++g) {
                const qsizetype start = m.capturedStart(g);
                if (start < last || start < 0)
                    continue;  // unmatched, or inside a group masked already
                out += masked.mid(last, start - last);
                out += kMask;
                last = m.capturedEnd(g);
            }
        }
        out += masked.mid(last);
        masked = out;
    }
    return masked;
}

void TDebugFrm::SetClock(std::function<QTime()> clock)
{
    clock_ = std::move(clock);
}

void TDebugFrm::SendBtnClick()
{
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QString command =
        options_.UpperCaseSend ? CommandEdit->text().toUpper() : CommandEdit->text();
    // By name: the owner is a panel of whatever class derives from TDevice,
    // possibly from another plug-in's copy of the framework.
    if (owner->metaObject()->indexOfMethod("QueueCommand(QString)") < 0)
        return;
    QMetaObject::invokeMethod(owner, "QueueCommand", Qt::DirectConnection,
                              Q_ARG(QString, command));
}

void TDebugFrm::CloseBtnClick()
{
    close();
}

void TDebugFrm::MenuBtnClick()
{
    PopupMenu1->popup(QPoint(x() + 380, y() + MenuBtn->y() + MenuBtn->height()));
}

void TDebugFrm::Save1Click()
{
    if (!SaveDialog1.Execute(this))
        return;
    const QString path = SaveDialog1.FileName;
    QString error;
    if (!SaveToFile(path, &error)) {
        MessageDlg(QStringLiteral("Cannot save the log to \"%1\".\n%2").arg(path, error),
                   mtError, mbOK, this);
    }
}

void TDebugFrm::Clear1Click()
{
    ClearLog();
}

void TDebugFrm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // The caption's colour follows in SkinnedWindow; snapping needs to know.
        IsActive = isActiveWindow();
    }
    QWidget::changeEvent(event);
}
