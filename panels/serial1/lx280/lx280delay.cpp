// The LX-280 delay controls: the three edits with their limits, the delay
// state shown from the status reply, and the build, exit, cough, drop, dump
// and bypass buttons.
#include "panels/serial1/lx280/lx280.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

QImage roundGlyph(int size, const QColor& fill)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(size * 0.4, size * 0.35), size * 0.6);
    g.setColorAt(0, fill.lighter(150));
    g.setColorAt(1, fill.darker(130));
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return img;
}

// Swaps each "." for the desktop's decimal separator, so a limit such as 5.5 shows as "5,5" where
// a comma is the separator. A text without "." comes back unchanged.
QString withSeparator(const QString& cText)
{
    QString t = cText;
    return t.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The text of a whole number of seconds from 0 to 55 gets ".0", as the large
// display always showed it; longer delays stay without decimals.
QString displaySeconds(const QString& text)
{
    // The text counts as whole only if it is non-empty and made of digits alone. For example, "12"
    // becomes "12.0" in the desktop's format, while "2.5", "60" and "" come back as they are.
    bool whole = !text.isEmpty();
    for (QChar c : text) whole = whole && c.isDigit();
    if (whole && text.size() <= 2 && text.toInt() <= 55) return text + QLocale().decimalPoint() + QLatin1Char('0');
    return text;
}

// Seconds times 1000 as the shortest decimal text, always with ".".
QString millisecondsText(double seconds)
{
    // The value is rounded to thousandths of a millisecond, then trailing zeros and a bare point
    // are cut. For example, 2.5 gives "2500.000" and then "2500", and 1.2345 gives "1234.500" and
    // then "1234.5".
    QString t = QString::number(std::round(seconds * 1000.0 * 1000.0) / 1000.0, 'f', 3);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

// The number in an edit, read with "." or the desktop's separator.
bool secondsOf(const QString& text, double& value)
{
    QString t = text.trimmed();
    // The desktop separator is turned into "." and the text is parsed in the C locale, so both
    // "2,5" and "2.5" read as 2.5 on a comma desktop. On failure the value is left untouched.
    t.replace(QLocale().decimalPoint(), QLatin1String("."));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok) value = v;
    return ok;
}

bool isSeparator(const QString& key)
{
    return key == QLatin1String(".") || key == QLocale().decimalPoint();
}

bool holdsSeparator(const QString& text)
{
    return text.contains(QLatin1Char('.')) || text.contains(QLocale().decimalPoint());
}

} // namespace

// Builds the glyphs before any button uses them: the 49 px set for the five small buttons and the
// 73 px set for Dump, matching the button sizes below.
void TLX280Frm::buildDelayControls()
{
    QWidget* v = DelayControlsPanel;
    buttonWhite = roundGlyph(49, QColor(0xe8, 0xe8, 0xe8));
    buttonRed = roundGlyph(49, QColor(0xe0, 0x20, 0x20));
    buttonGreen = roundGlyph(49, QColor(0x20, 0xc0, 0x20));
    bigWhite = roundGlyph(73, QColor(0xe8, 0xe8, 0xe8));
    bigRed = roundGlyph(73, QColor(0xe0, 0x20, 0x20));

    auto title = NewPlainLabel(QStringLiteral("Delay Controls"), v);
    title->setGeometry(6, 2, 150, 18);
    // The filter sends each edit's key presses and focus loss to eventFilter, which applies the
    // digit and separator rules and sends the value.
    auto edit = [this, v](QLineEdit*& e, const char* name, const char* caption, int y) {
        auto* l = NewPlainLabel(QLatin1String(caption), v);
        l->setGeometry(6, y + 2, 116, 18);
        e = new QLineEdit(v);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(124, y, 50, 22);
        e->installEventFilter(this);
    };
    edit(DelayAmount, "DelayAmount", "Delay Amount:", 22);
    edit(SafePeriod, "SafePeriod", "Safe Period:", 48);
    edit(BufferLength, "BufferLength", "Dump Buffer Length:", 74);
    myDelayLabel = NewPlainLabel(QStringLiteral("Currently Set To:"), v);
    myDelayLabel->setObjectName(QStringLiteral("myDelayLabel"));
    myDelayLabel->setGeometry(6, 100, 200, 18);

    LblCurrentDelay = NewPlainLabel(QStringLiteral("0.0"), v);
    LblCurrentDelay->setObjectName(QStringLiteral("LblCurrentDelay"));
    LblCurrentDelay->setGeometry(210, 8, 110, 40);
    LblCurrentDelay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = LblCurrentDelay->font();
    big.setPixelSize(34);
    big.setBold(true);
    LblCurrentDelay->setFont(big);
    LblCurrentDelay->setStyleSheet(QStringLiteral("color: #ffcc33;"));
    auto* secs = NewPlainLabel(QStringLiteral("SECS"), v);
    secs->setGeometry(326, 26, 50, 18);
    StatusLabel = NewPlainLabel(QStringLiteral("Delay"), v);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(210, 52, 190, 18);

    // All text sizes are set to zero, so the button face carries only its glyph. The caption is a
    // separate label centred under the button.
    auto button = [this, v](TzcFancyButton*& b, const char* name, const char* caption, int x, int y, int size) {
        b = new TzcFancyButton(v);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, size, size);
        b->SetColor(SkinArt::BodyColor());
        for (auto look : {TzcFancyButton::lkFocused, TzcFancyButton::lkUp, TzcFancyButton::lkDown,
                          TzcFancyButton::lkDisabled})
            b->SetTextSize(look, TzcTextSize(0, 0, 0, 0));
        auto* l = NewPlainLabel(QLatin1String(caption), v);
        l->setGeometry(x - 6, y + size, size + 12, 14);
        l->setAlignment(Qt::AlignCenter);
    };
    button(zBuildDelay, "zBuildDelay", "Build", 6, 122, 49);
    button(zExitDelay, "zExitDelay", "Exit", 62, 122, 49);
    button(zCoughStart, "zCoughStart", "Cough", 118, 122, 49);
    button(zDropStart, "zDropStart", "Drop", 174, 122, 49);
    button(zBypass, "zBypass", "Bypass", 230, 122, 49);
    button(zDumpStart, "zDumpStart", "Dump", 310, 92, 73);
    for (TzcFancyButton* b : {zBuildDelay, zExitDelay, zCoughStart, zDropStart, zBypass})
        setGlyph(b, buttonWhite, "white");
    setGlyph(zDumpStart, bigWhite, "bigWhite");
    // This property holds the bypass toggle state that the bypass click handler flips.
    zBypass->setProperty("on", false);

    connect(zBuildDelay, &TzcFancyButton::clicked, this, [this] {
        setGlyph(zBuildDelay, buttonRed, "red");
        setGlyph(zExitDelay, buttonWhite, "white");
        QueueCommand(QStringLiteral("DLB:"));
    });
    connect(zExitDelay, &TzcFancyButton::clicked, this, [this] {
        setGlyph(zBuildDelay, buttonWhite, "white");
        setGlyph(zExitDelay, buttonRed, "red");
        QueueCommand(QStringLiteral("DLE:"));
    });
    // Cough and Drop are momentary: one command is queued on press and another on release, and the
    // glyph is red only while the button is held.
    connect(zCoughStart, &TzcFancyButton::mouseDown, this, [this] {
        setGlyph(zCoughStart, buttonRed, "red");
        QueueCommand(QStringLiteral("CST:"));
    });
    connect(zCoughStart, &TzcFancyButton::mouseUp, this, [this] {
        setGlyph(zCoughStart, buttonWhite, "white");
        QueueCommand(QStringLiteral("CSP:"));
    });
    connect(zDropStart, &TzcFancyButton::mouseDown, this, [this] {
        setGlyph(zDropStart, buttonRed, "red");
        QueueCommand(QStringLiteral("DRO:"));
    });
    connect(zDropStart, &TzcFancyButton::mouseUp, this, [this] {
        setGlyph(zDropStart, buttonWhite, "white");
        QueueCommand(QStringLiteral("DRS:"));
    });
    // Dump queues a command on press only. Its glyph turns back to white when a status reply with
    // a different state word restates it.
    connect(zDumpStart, &TzcFancyButton::mouseDown, this, [this] {
        setGlyph(zDumpStart, bigRed, "bigRed");
        QueueCommand(QStringLiteral("DST:"));
    });
    connect(zBypass, &TzcFancyButton::clicked, this, [this] {
        const bool on = !zBypass->property("on").toBool();
        zBypass->setProperty("on", on);
        setGlyph(zBypass, on ? buttonRed : buttonWhite, on ? "red" : "white");
        QueueCommand(on ? QStringLiteral("BPE:") : QStringLiteral("BPD:"));
    });
}

void TLX280Frm::setGlyph(TzcFancyButton* button, const QImage& glyph, const char* name)
{
    // Every status reply restates the buttons' looks: a button that shows
    // this glyph already is left as it is (the name stands for the picture).
    const QVariant shown = button->property("glyph");
    if (shown.isValid() && shown.toString() == QLatin1String(name)) return;
    button->setProperty("glyph", QLatin1String(name));
    for (auto look : {TzcFancyButton::lkFocused, TzcFancyButton::lkUp, TzcFancyButton::lkDown})
        button->SetGlyph(look, glyph);
    // SourceAtop paints the translucent dark colour only over the glyph's opaque pixels. This way
    // the disabled look darkens the disc while its transparent corners stay transparent.
    QImage dim = glyph.copy();
    QPainter p(&dim);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(dim.rect(), QColor(0x20, 0x24, 0x2c, 150));
    p.end();
    button->SetGlyph(TzcFancyButton::lkDisabled, dim);
}

QLineEdit* TLX280Frm::editOf(Edit which) const
{
    // Any value other than EditDelay or EditSafe maps to the buffer edit. The same mapping is used
    // in refreshOf and shownOf, so the three stay in step.
    return which == EditDelay ? DelayAmount : which == EditSafe ? SafePeriod : BufferLength;
}

bool& TLX280Frm::refreshOf(Edit which)
{
    return which == EditDelay ? DelayAmountRefresh : which == EditSafe ? SafePeriodRefresh : BufferLengthRefresh;
}

QString& TLX280Frm::shownOf(Edit which)
{
    return which == EditDelay ? ShownDelay : which == EditSafe ? ShownSafePeriod : ShownBufferLength;
}

void TLX280Frm::applyDelayStatus(const QString& text)
{
    // Two separate checks decide when an edit's text is rewritten. A pending refresh rewrites it
    // once and clears the flag. A changed unit value rewrites it and is remembered. Otherwise the
    // user's half-typed text survives repeated replies that carry the same value.
    const auto take = [this](Edit which, const QString& value) {
        if (refreshOf(which)) {
            editOf(which)->setText(value);
            refreshOf(which) = false;
        }
        if (shownOf(which) != value) {
            editOf(which)->setText(value);
            shownOf(which) = value;
        }
    };
    // A time beyond what the unit can hold (or below 0: a field with its top
    // bit set) is refused and logged; what it would have set stays as it was.
    const auto inRange = [this, &text](int field, qint32 highest) {
        // For example, a field of "2710" is 10000 ms and is taken for the safe period, while
        // "2711" is refused. A negative result from a set top bit fails the first test.
        const qint32 ms = HexFieldToInt(ReplyField(text, field));
        if (ms >= 0 && ms <= highest) return true;
        engine()->LogDebug(QStringLiteral("Delay status field %1 out of range refused: ").arg(field) + ReplyField(text, field),
                 DeviceEngine::LogEvent);
        return false;
    };
    constexpr qint32 kLongestPeriod = 10000;   // safe period and dump buffer, ms
    // The longest delay a format holds is 55 s, but the delay of the moment
    // may run past it for a while (a drop, a dump): ten minutes is far past
    // anything real and far below a field gone wrong.
    constexpr qint32 kLongestDelay = 600000;
    if (inRange(6, kLongestPeriod)) {
        SafePeriodText = SecondsText(ReplyField(text, 6));
        take(EditSafe, SafePeriodText);
    }
    if (inRange(8, kLongestPeriod)) {
        BufferLengthText = SecondsText(ReplyField(text, 8));
        take(EditBuffer, BufferLengthText);
    }
    // The set delay is read before the state word is applied. The "Delay OK" state copies
    // SetDelayText into the large display, so it must already hold this reply's value.
    if (inRange(3, kLongestDelay)) {
        SetDelayText = SecondsText(ReplyField(text, 3));
        myDelayLabel->setText(QStringLiteral("Currently Set to: ") + SetDelayText + QStringLiteral(" Seconds"));
        take(EditDelay, SetDelayText);
    }
    if (inRange(2, kLongestDelay)) {
        CurrentDelayText = displaySeconds(SecondsText(ReplyField(text, 2)));
        LblCurrentDelay->setText(CurrentDelayText);
    }
    applyStateWord(ReplyField(text, 1));
}

void TLX280Frm::applyStateWord(const QString& word)
{
    // Characters are counted from 1. A position past the end gives a null QChar, so a short word
    // matches none of the per-character tests.
    const auto at = [&word](int n) { return n <= word.size() ? word.at(n - 1) : QChar(); };
    // These are separate if statements, not else branches. A word that meets several tests has the
    // later ones overwrite StatusLabel and glyphs. Whole-word states need an exact match of all
    // eight characters.
    if (word == QLatin1String("00000001")) {
        for (TzcFancyButton* b : {zExitDelay, zBuildDelay, zDropStart, zCoughStart}) setGlyph(b, buttonWhite, "white");
        setGlyph(zDumpStart, bigWhite, "bigWhite");
        zBuildDelay->setEnabled(true);
        StatusLabel->setText(QStringLiteral("No Delay"));
    }
    // Characters 5 and 6 are tested alone, so "00002000" counts as a cough regardless of the other
    // characters.
    if (at(5) == QLatin1Char('2')) {
        setGlyph(zCoughStart, buttonRed, "red");
        zDropStart->setEnabled(false);
        StatusLabel->setText(QStringLiteral("Cough in Progress"));
    }
    if (at(6) == QLatin1Char('8')) {
        setGlyph(zDumpStart, bigRed, "bigRed");
        zDropStart->setEnabled(true);
        StatusLabel->setText(QStringLiteral("Dumping"));
        // Sets the refresh flag, so the next status reply rewrites the delay edit with the unit's
        // set delay even if it has not changed.
        DelayAmountRefresh = true;
    }
    if (at(5) == QLatin1Char('9')) {
        setGlyph(zDropStart, buttonRed, "red");
        zCoughStart->setEnabled(false);
        StatusLabel->setText(QStringLiteral("Dropping"));
    }
    if (word == QLatin1String("00000002")) {
        setGlyph(zBuildDelay, buttonRed, "red");
        for (TzcFancyButton* b : {zExitDelay, zCoughStart, zDropStart}) setGlyph(b, buttonWhite, "white");
        setGlyph(zDumpStart, bigWhite, "bigWhite");
        zCoughStart->setEnabled(true);
        zDropStart->setEnabled(true);
        StatusLabel->setText(QStringLiteral("Building Delay"));
    }
    if (word == QLatin1String("00000004")) {
        setGlyph(zBuildDelay, buttonRed, "red");
        setGlyph(zExitDelay, buttonWhite, "white");
        setGlyph(zDropStart, buttonWhite, "white");
        for (TzcFancyButton* b : {zDropStart, zCoughStart, zDumpStart}) b->setEnabled(false);
        StatusLabel->setText(QStringLiteral("Building Delay"));
    }
    if (word == QLatin1String("00000020")) {
        setGlyph(zBuildDelay, buttonGreen, "green");
        setGlyph(zDropStart, buttonWhite, "white");
        setGlyph(zCoughStart, buttonWhite, "white");
        setGlyph(zDumpStart, bigWhite, "bigWhite");
        for (TzcFancyButton* b : {zDropStart, zCoughStart, zDumpStart}) b->setEnabled(true);
        StatusLabel->setText(QStringLiteral("Delay OK"));
        StatusLabel->resize(97, StatusLabel->height());
        // In this state the large display shows the set delay rather than the current delay taken
        // from field 2 a moment earlier.
        LblCurrentDelay->setText(displaySeconds(SetDelayText));
    }
    if (word == QLatin1String("00000100")) {
        setGlyph(zBuildDelay, buttonWhite, "white");
        setGlyph(zExitDelay, buttonRed, "red");
        StatusLabel->setText(QStringLiteral("Exiting Delay"));
    }
    if (word == QLatin1String("00000040")) {
        setGlyph(zBuildDelay, buttonRed, "red");
        StatusLabel->setText(QStringLiteral("Decreasing Delay"));
    }
    if (word == QLatin1String("00000080")) {
        setGlyph(zBuildDelay, buttonGreen, "green");
        StatusLabel->setText(QStringLiteral("Delay Decrease Complete"));
    }
}

// A true result swallows the key, and false lets the edit handle it.
bool TLX280Frm::editKey(Edit which, QKeyEvent* key)
{
    QLineEdit* e = editOf(which);
    // Any key clears a pending refresh, so a status reply arriving while the user types does not
    // replace the text.
    refreshOf(which) = false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        editConfirmed(which);
        // After Enter, the next reply writes the unit's accepted value back into the edit, whether
        // or not it changed.
        refreshOf(which) = true;
        return true;
    }
    const QString t = key->text();
    // Navigation, deletion and shortcuts are the edit's own business.
    if (t.isEmpty() || t.at(0).unicode() < ' ' || key->key() == Qt::Key_Backspace) return false;
    // A second separator is swallowed, so an edit holds at most one decimal separator.
    if (isSeparator(t)) return holdsSeparator(e->text());
    // An ASCII digit is refused once the text has four characters and nothing is selected. For
    // example, "12.5" takes no more digits unless part of it is selected and will be replaced.
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128)
        return e->text().size() >= 4 && !e->hasSelectedText();
    // Letters, other symbols and non-ASCII digits are all swallowed.
    return true;
}

void TLX280Frm::editConfirmed(Edit which)
{
    QLineEdit* e = editOf(which);
    double v = 0;
    // Text that does not parse empties the edit and sends nothing.
    if (!secondsOf(e->text(), v)) {
        e->clear();
        return;
    }
    // Safe period and dump buffer accept 1 to 10 seconds. The delay accepts 2 seconds up to the
    // limit for the chosen sample rate and width.
    double low = 1, high = 10;
    QString word = which == EditSafe ? QStringLiteral("SSP:") : QStringLiteral("SDB:");
    if (which == EditDelay) {
        low = 2;
        high = DelayLimit(cbSample->currentText(), cbWidth->currentText());
        word = QStringLiteral("DLY:");
        // Without a known sample rate and width there is no limit to check against.
        if (high <= 0) return;
    }
    // An out-of-range value is replaced in the edit by the nearest limit and nothing is queued.
    // For example, a safe period of 12 shows "10" and is sent only when confirmed again.
    if (v < low) {
        e->setText(withSeparator(QString::number(low)));
    } else if (v > high) {
        e->setText(withSeparator(QString::number(high)));
    } else {
        // For example, a buffer of 2.5 seconds queues "SDB:2500".
        QueueCommand(word + millisecondsText(v));
    }
}

void TLX280Frm::editLeft(Edit which)
{
    QLineEdit* e = editOf(which);
    // An emptied edit gets back the last value the unit reported, and that value is then confirmed
    // and sent again.
    if (e->text().isEmpty()) e->setText(shownOf(which));
    editConfirmed(which);
    // After leaving the edit, the next status reply rewrites the edit with the unit's value.
    refreshOf(which) = true;
}

bool TLX280Frm::eventFilter(QObject* watched, QEvent* event)
{
    for (Edit which : {EditDelay, EditSafe, EditBuffer}) {
        // Only the three delay edits are handled here. Every other object, and every other event
        // of these edits, goes on to the base filter.
        if (watched != editOf(which)) continue;
        // The key result is returned directly, so a swallowed key never reaches the edit.
        if (event->type() == QEvent::KeyPress) return editKey(which, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut) {
            // Only a move to another control leaves the edit, not the window
            // losing activation or a menu popping up.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) editLeft(which);
        }
        break;
    }
    return TSerialPanel::eventFilter(watched, event);
}
