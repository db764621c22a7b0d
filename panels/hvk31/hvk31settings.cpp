// The HVK-31 settings pages: their parts, the display of the parameter
// records on them, and the handlers that turn the user's changes into edited
// values (nothing is sent until Upload Changes).
#include "panels/hvk31/hvk31.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/datafolder.h"
#include "platform/windows/msgdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace Hvk31;

namespace {

// Looked up with InstalledDataFilePath; an empty result stops ShowParameters before anything is
// filled.
const QString kDescriptionFile = QStringLiteral("HVK31.ini");
// Every page and the background label take this size, and the page links sit at fixed offsets from
// its bottom right corner.
const int kPageW = 572, kPageH = 262;

// Blocks the change signals of many parts at once while the display fills them.
class Blockers {
public:
    // Null entries are skipped, so the list may name parts that were never built.
    explicit Blockers(const QList<QObject*>& objects)
    {
        for (QObject* o : objects)
            if (o) m_blockers.emplace_back(std::make_unique<QSignalBlocker>(o));
    }

private:
    // Each blocker restores its object's earlier blocked state when the Blockers object is
    // destroyed, at the end of the scope that owns it.
    std::vector<std::unique_ptr<QSignalBlocker>> m_blockers;
};

// Any index outside the combo's items becomes -1, so the combo shows no item instead of a wrong
// one.
void selectIndex(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

} // namespace

// ---------------------------------------------------------------- building

void THVK31Frm::buildSettingsPages()
{
    Hvk31Pages& P = Pages;
    QPalette inkPal = palette();
    inkPal.setColor(QPalette::WindowText, SkinArt::InkColor());
    // Pages start hidden, at the panel's origin as children of ParamPanel; ShowParamPage makes one
    // visible.
    auto page = [&](const char* name) {
        auto* w = new QWidget(ParamPanel);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(0, 0, kPageW, kPageH);
        w->hide();
        return w;
    };
    // Every label is 22 high; a bold label uses 13 points, a plain one 11.
    auto label = [&](QWidget* parent, const QString& text, int x, int y, int w, bool bold = false, const char* name = nullptr) {
        auto* l = NewPlainLabel(text, parent);
        if (name) l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 22);
        l->setFont(SkinFont(bold ? 13 : 11, bold));
        l->setPalette(inkPal);
        return l;
    };
    auto title = [&](QWidget* parent, const QString& text, const char* name = nullptr) {
        return label(parent, text, 12, 6, 548, true, name);
    };
    auto combo = [&](QWidget* parent, const char* name, int x, int y, int w, const QStringList& items = {}) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(x, y, w, 22);
        c->setFont(SkinFont(11));
        c->addItems(items);
        return c;
    };
    auto spin = [&](QWidget* parent, const char* name, int x, int y, int lo, int hi, int initial) {
        auto* s = new QSpinBox(parent);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(x, y, 64, 22);
        s->setFont(SkinFont(11));
        s->setRange(lo, hi);
        s->setValue(initial);
        // Changed with the arrows only.
        if (auto* e = s->findChild<QLineEdit*>()) e->setReadOnly(true);
        return s;
    };
    // The pattern allows an empty text, so a hex edit can be emptied while typing.
    const auto hexChars = QRegularExpression(QStringLiteral("[0-9A-Fa-f]*"));
    // Two-character edits are 34 wide and four-character ones 56. The filter lets this form's
    // event filter see their key and focus events.
    auto hexEdit = [&](QWidget* parent, const char* name, int x, int y, int chars, const QString& initial) {
        auto* e = new QLineEdit(initial, parent);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, chars == 2 ? 34 : 56, 22);
        e->setFont(SkinFont(11));
        e->setMaxLength(chars);
        e->setValidator(new QRegularExpressionValidator(hexChars, e));
        e->installEventFilter(this);
        return e;
    };
    auto check = [&](QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
        auto* c = new QCheckBox(text, parent);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(x, y, w, 22);
        c->setFont(SkinFont(11));
        c->setPalette(inkPal);
        return c;
    };
    // The link is placed right-aligned in the page's bottom right corner; wireSettingsPages
    // connects its clicked signal to a page switch.
    auto link = [&](QWidget* parent, const QString& text, const char* name) {
        auto* l = new TPanelClickLabel(text, name, parent);
        l->setGeometry(kPageW - 312, kPageH - 30, 300, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(SkinFont(11, true));
        QPalette lp = inkPal;
        lp.setColor(QPalette::WindowText, QColor(0x1d, 0x4f, 0xa3));
        l->setPalette(lp);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };

    // A styled label under all pages draws the inset background and border; it takes the same
    // geometry as a page.
    P.ParamPanelImage = NewPlainLabel(ParamPanel);
    P.ParamPanelImage->setObjectName(QStringLiteral("ParamPanelImage"));
    P.ParamPanelImage->setGeometry(0, 0, kPageW, kPageH);
    P.ParamPanelImage->setAttribute(Qt::WA_StyledBackground);
    P.ParamPanelImage->setStyleSheet(QStringLiteral("QLabel#ParamPanelImage { background-color: %1; border: 1px solid #0c1020; border-radius: 4px; }")
                                         .arg(SkinArt::InsetColor().name()));

    // ---- Standard Settings
    QWidget* sp = P.StandardSettingsPanel = page("StandardSettingsPanel");
    title(sp, QStringLiteral("Standard Settings"));
    const int cx = 14, vx = 176;
    label(sp, QStringLiteral("Country Code:"), cx, 40, 156);
    P.cbCountry = combo(sp, "cbCountry", vx, 40, 220);
    // Hidden until ShowParameters finds a country value above 128.
    P.CountryCodeModifiedLabel = label(sp, QStringLiteral("(Modified)"), vx + 226, 40, 70, false, "CountryCodeModifiedLabel");
    P.CountryCodeModifiedLabel->hide();
    // Connected to Button1Click, which restores the country defaults.
    P.Button1 = MakeButton(sp, "Button1", QStringLiteral("Defaults"), QRect(476, 38, 84, 26));
    label(sp, QStringLiteral("DTMF Select:"), cx, 72, 156);
    P.cbDTMF = combo(sp, "cbDTMF", vx, 72, 220);
    label(sp, QStringLiteral("Network Cancellation:"), cx, 104, 156);
    // The range 10..127 limits only what the box shows and sends; ShowParameters sets it with
    // signals blocked, so a value outside the range is left in its record.
    P.seNetCan = spin(sp, "seNetCan", vx, 104, 10, 127, 24);
    label(sp, QStringLiteral("milliseconds"), vx + 72, 104, 100);
    label(sp, QStringLiteral("Calibration Register:"), cx, 136, 156);
    // Item order 0..3 matches CalibrationIndexOf and CalibrationValue.
    P.cbCalibReg = combo(sp, "cbCalibReg", vx, 136, 380,
                         {QStringLiteral("None"), QStringLiteral("Network cancellation coefficients - save next"),
                          QStringLiteral("User hybrid coefficients - tune current table"),
                          QStringLiteral("User hybrid coefficients - tune all")});
    label(sp, QStringLiteral("Auto Answer Rings:"), cx, 168, 156);
    P.seAutoRings = spin(sp, "seAutoRings", vx, 168, 0, 10, 3);
    P.lblDivertRelay = label(sp, QStringLiteral("Use Divert Relay:"), cx, 200, 156, false, "lblDivertRelay");
    P.cbDivertRelay = check(sp, "cbDivertRelay", QString(), vx, 200, 24);
    // Hidden, yet ShowParameters still sets the box from bit 7 of parameter 2, and its handler
    // still writes.
    P.lblDivertRelay->hide();
    P.cbDivertRelay->hide();

    // ---- JP2 Jumper Function
    QWidget* jp = P.JumperFunctionPanel = page("JumperFunctionPanel");
    title(jp, QStringLiteral("JP2 Jumper Function"));
    // Caption i belongs to box i+1 and to kJumperTags[i].
    static const char* const jumperCaptions[10] = {
        "Network Audio Loopback", "Network Audio Multitone", "Network Audio Reserved", "Line Audio Loopback",
        "Line Audio Estimation Error", "Line Audio Network Audio", "Switch Off Network Adaptation",
        "Switch Off Acoustic Adaptation", "Top Row LEDs shows Hybrid Status", "Reserved"};
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "cbJumper" + QByteArray::number(i + 1);
        // Boxes 1..6 fill the left column and 7..10 the right one, 30 apart.
        const int col = i < 6 ? 0 : 1, row = i < 6 ? i : i - 6;
        P.cbJumper[i] = check(jp, name.constData(), QLatin1String(jumperCaptions[i]), 14 + col * 280, 40 + row * 30, 270);
        // The Tag property carries the same tag that JumperClick sums.
        P.cbJumper[i]->setProperty("Tag", kJumperTags[i]);
    }

    // ---- Meter Select
    QWidget* ms = P.MeterSelectPanel = page("MeterSelectPanel");
    title(ms, QStringLiteral("Meter Select"));
    // Four sources fit two bits for top and bottom; secondary adds two items, giving indexes 0..5.
    const QStringList meters{QStringLiteral("Network In"), QStringLiteral("Network Out"), QStringLiteral("Line In"),
                             QStringLiteral("Line Out")};
    label(ms, QStringLiteral("Top:"), cx, 40, 100);
    P.cbMeterSelectTop = combo(ms, "cbMeterSelectTop", 120, 40, 200, meters);
    label(ms, QStringLiteral("Bottom:"), cx, 72, 100);
    P.cbMeterSelectBottom = combo(ms, "cbMeterSelectBottom", 120, 72, 200, meters);
    label(ms, QStringLiteral("Secondary:"), cx, 104, 100);
    P.cbMeterSelectSecondary = combo(ms, "cbMeterSelectSecondary", 120, 104, 200,
                                     meters + QStringList{QStringLiteral("Cancellation Status"), QStringLiteral("Cadence Status")});

    // ---- User Set Names
    QWidget* un = P.UserSetNamePanel = page("UserSetNamePanel");
    title(un, QStringLiteral("User Set Names"));
    // Edit i holds user set i+1, matching m_editedSetNames[i+1].
    for (int i = 0; i < 6; ++i) {
        label(un, QStringLiteral("User Set %1 Name:").arg(i + 1), cx, 40 + i * 30, 140);
        auto* e = new QLineEdit(un);
        e->setObjectName(QStringLiteral("edtUserSetName%1").arg(i + 1));
        e->setGeometry(160, 40 + i * 30, 180, 22);
        e->setFont(SkinFont(11));
        e->setMaxLength(kSetNameLength);
        // Printable ASCII only: a name goes to the unit as it is typed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7E]*")), e));
        P.edtUserSetName[i] = e;
    }

    // ---- Current TI Settings
    QWidget* ti = P.CurrentTISettingsPanel = page("CurrentTISettingsPanel");
    P.CurrentTISettingsCaption = title(ti, QStringLiteral("Current TI Settings"), "CurrentTISettingsCaption");
    label(ti, QStringLiteral("Disconnect Type:"), cx, 40, 150);
    P.cbDisconnectType = combo(ti, "cbDisconnectType", 170, 40, 240);
    label(ti, QStringLiteral("Hybrid Select:"), cx, 72, 150);
    QStringList tables, entries;
    // 15 tables and 8 entries cover every position HybridSelectOf can return for a table or an
    // entry.
    for (int t = 0; t <= 14; ++t) tables << QStringLiteral("Table %1").arg(t);
    for (int e = 0; e <= 7; ++e) entries << QStringLiteral("Entry %1").arg(e);
    P.cbTable = combo(ti, "cbTable", 170, 72, 90, tables);
    P.cbEntry = combo(ti, "cbEntry", 266, 72, 84, entries);
    P.cbSet = combo(ti, "cbSet", 356, 72, 70, {QStringLiteral("Set 0"), QStringLiteral("Set 1")});
    label(ti, QStringLiteral("Disconnect Min:"), cx, 104, 150);
    P.seDisconnectMin = spin(ti, "seDisconnectMin", 170, 104, 0, 127, 0);
    label(ti, QStringLiteral("Disconnect Max:"), cx, 136, 150);
    P.seDisconnectMax = spin(ti, "seDisconnectMax", 170, 136, 0, 127, 0);
    label(ti, QStringLiteral("Telephone Overload:"), cx, 168, 150);
    P.edtTelephoneOverload = hexEdit(ti, "edtTelephoneOverload", 170, 168, 4, QStringLiteral("FFFF"));
    label(ti, QStringLiteral("Telephone RX Overload:"), cx, 200, 150);
    P.edtTelephoneRXOverload = hexEdit(ti, "edtTelephoneRXOverload", 170, 200, 4, QStringLiteral("FFFF"));
    label(ti, QStringLiteral("Telephone Gain In:"), 300, 104, 150);
    // -15..12 covers what GainOf returns for the bytes 241..255 and 0..12.
    P.seTelephoneGainIn = spin(ti, "seTelephoneGainIn", 456, 104, -15, 12, 0);
    label(ti, QStringLiteral("Telephone Gain Out:"), 300, 136, 150);
    P.seTelephoneGainOut = spin(ti, "seTelephoneGainOut", 456, 136, -15, 12, 0);
    P.lblCurrentTISettings = link(ti, QStringLiteral("Advanced: Telephone Interface Settings >>>"), "lblCurrentTISettings");

    // ---- Advanced register page
    QWidget* rg = P.CurrentTIRegisterSettingsPanel = page("CurrentTIRegisterSettingsPanel");
    P.CurrentTIRegisterSettingsCaption =
        title(rg, QStringLiteral("Current TI Settings - Advanced Settings"), "CurrentTIRegisterSettingsCaption");
    label(rg, QStringLiteral("Select Register:"), cx, 40, 150);
    P.cbSelectRegister = combo(rg, "cbSelectRegister", 170, 40, 130, RegisterItems());
    // Column 0 shows D7; lblR and edtR are indexed by bit number, not by column.
    for (int col = 0; col < 8; ++col) {
        const int bit = 7 - col, x = 14 + col * 68;
        auto* head = label(rg, QStringLiteral("D%1").arg(bit), x, 74, 60);
        head->setAlignment(Qt::AlignCenter);
        head->setFont(SkinFont(11, true));
        // Clickable so a double-click, seen by the event filter, toggles the bit below it.
        auto* l = new TPanelClickLabel(QStringLiteral("-"), QByteArray("lblR" + QByteArray::number(bit)).constData(), rg);
        l->setGeometry(x, 96, 60, 22);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(SkinFont(11));
        l->setPalette(inkPal);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        P.lblR[bit] = l;
        auto* e = new QLineEdit(QStringLiteral("0"), rg);
        e->setObjectName(QStringLiteral("edtR%1").arg(bit));
        e->setGeometry(x + 18, 120, 24, 22);
        e->setAlignment(Qt::AlignCenter);
        e->setFont(SkinFont(11));
        e->setMaxLength(1);
        // The empty text is allowed so a digit can be retyped; writeRegister waits until the text
        // is non-empty again.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]?")), e));
        e->installEventFilter(this);
        P.edtR[bit] = e;
    }
    P.lblAdaption1 = label(rg, QStringLiteral("Adaption Differential:"), cx, 160, 150, false, "lblAdaption1");
    // Items 0..5 are the dB steps, matching values 8..48, and items 6..13 the percentages,
    // matching 129..136.
    P.cbAdaptionDifferential = combo(rg, "cbAdaptionDifferential", 170, 160, 100,
                                     {"1.5dB", "3.0dB", "4.5dB", "6.0dB", "7.5dB", "9.0dB", "6.25%", "12.50%", "18.75%",
                                      "25%", "31.25%", "37.5%", "43.75%", "50%"});
    P.lblAdaption2 = label(rg, QStringLiteral("Adaption Response:"), cx, 192, 150, false, "lblAdaption2");
    // Items 0..7 match values 1..8 through AdaptionResponseValue.
    P.cbAdaptionResponse = combo(rg, "cbAdaptionResponse", 170, 192, 100,
                                 {"12.5%", "25%", "37.5%", "50%", "62.5%", "75%", "87.5%", "100%"});
    // These start hidden.
    for (QWidget* w : {static_cast<QWidget*>(P.lblAdaption1), static_cast<QWidget*>(P.lblAdaption2),
                       static_cast<QWidget*>(P.cbAdaptionDifferential), static_cast<QWidget*>(P.cbAdaptionResponse)})
        w->hide();
    P.lblAdvancedTISettings = link(rg, QStringLiteral("Page 3: Telephone Interface Settings >>>"), "lblAdvancedTISettings");

    // ---- Page 3
    QWidget* p3 = P.CurrentTIPage3Panel = page("CurrentTIPage3Panel");
    title(p3, QStringLiteral("Current TI Settings - Page 3"));
    P.cbReverseMLFuncPolarity = check(p3, "cbReverseMLFuncPolarity", QStringLiteral("Reverse ML_Func Remote Polarity"), cx, 40, 320);
    P.cbRemoteLineHoldOverride = check(p3, "cbRemoteLineHoldOverride", QStringLiteral("Remote Line Hold Override"), cx, 70, 320);
    P.cbUseLowerNoiseGateThreshold =
        check(p3, "cbUseLowerNoiseGateThreshold", QStringLiteral("Use Lower Noise Gate Threshold"), cx, 100, 320);
    P.lblPage3TISettings = link(p3, QStringLiteral("Standard: Telephone Interface Settings >>>"), "lblPage3TISettings");

    // ---- Disconnect Tone Settings
    QWidget* dt = P.DisconnectToneSettingsPanel = page("DisconnectToneSettingsPanel");
    P.CurrentDTSettingsCaption = title(dt, QStringLiteral("Disconnect Tone Settings"), "CurrentDTSettingsCaption");
    label(dt, QStringLiteral("Type of Tone:"), cx, 40, 110);
    // Item 0 is Cadence and item 1 is Continuous, matching the type from ToneDisplayOf.
    P.cbToneType = combo(dt, "cbToneType", 124, 40, 130, {QStringLiteral("Cadence"), QStringLiteral("Continuous")});
    label(dt, QStringLiteral("Frequencies:"), cx, 72, 110);
    // Filled in ShowParameters with one checkable item per DT frequency.
    P.ToneFrequencyListBox = new QListWidget(dt);
    P.ToneFrequencyListBox->setObjectName(QStringLiteral("ToneFrequencyListBox"));
    P.ToneFrequencyListBox->setGeometry(124, 72, 130, 108);
    P.ToneFrequencyListBox->setFont(SkinFont(11));
    const int rx = 290, rv = 440;
    label(dt, QStringLiteral("Cadence Pattern 1:"), rx, 40, 146);
    P.edtCadencePattern1High = hexEdit(dt, "edtCadencePattern1High", rv, 40, 2, QStringLiteral("FF"));
    P.edtCadencePattern1Low = hexEdit(dt, "edtCadencePattern1Low", rv + 40, 40, 2, QStringLiteral("FF"));
    P.lblParam201 = label(dt, QStringLiteral("Cadence Pattern 2:"), rx, 72, 146, false, "lblParam201");
    P.edtCadencePattern2High = hexEdit(dt, "edtCadencePattern2High", rv, 72, 2, QStringLiteral("FF"));
    P.edtCadencePattern2Low = hexEdit(dt, "edtCadencePattern2Low", rv + 40, 72, 2, QStringLiteral("FF"));
    label(dt, QStringLiteral("Cycles for Transform:"), rx, 104, 146);
    P.edtCyclesTransform = hexEdit(dt, "edtCyclesTransform", rv, 104, 4, QStringLiteral("FFFF"));
    label(dt, QStringLiteral("Tone 1 Coefficient:"), rx, 136, 146);
    P.edtCoefficientTone1 = hexEdit(dt, "edtCoefficientTone1", rv, 136, 4, QStringLiteral("FFFF"));
    label(dt, QStringLiteral("Tone 2 Coefficient:"), rx, 168, 146);
    P.edtCoefficientTone2 = hexEdit(dt, "edtCoefficientTone2", rv, 168, 4, QStringLiteral("FFFF"));
    label(dt, QStringLiteral("Threshold Level:"), rx, 200, 146);
    P.seThresholdLevel = spin(dt, "seThresholdLevel", rv, 200, 0, 255, 0);
}

void THVK31Frm::wireSettingsPages()
{
    Hvk31Pages& P = Pages;
    using CI = void (QComboBox::*)(int);
    // The explicit member-pointer types pick the int form of each signal for connect.
    const CI changed = &QComboBox::currentIndexChanged;
    using SV = void (QSpinBox::*)(int);
    const SV spun = &QSpinBox::valueChanged;

    // Writes the code read from the item text, so user-set items write 121..126; an item without a
    // readable code leaves parameter 1 as it is.
    connect(P.cbCountry, changed, this, [this](int i) {
        int code = 0;
        if (i >= 0 && ItemCode(Pages.cbCountry->itemText(i), code)) setEditedHex(1, code);
    });
    // A cleared combo (-1) counts as position 0; the relay bit comes from the check box.
    connect(P.cbDTMF, changed, this, [this](int i) { setEditedHex(2, DtmfValue(std::max(0, i), Pages.cbDivertRelay->isChecked())); });
    connect(P.cbDivertRelay, &QCheckBox::clicked, this,
            [this](bool on) { setEditedHex(2, DtmfValue(valueOf(2) & 0x7F, on)); });
    connect(P.seNetCan, spun, this, [this](int v) { setEditedHex(3, v); });
    connect(P.cbCalibReg, changed, this, [this](int i) { setEditedHex(4, CalibrationValue(i)); });
    connect(P.seAutoRings, spun, this, [this](int v) { setEditedHex(5, v); });
    // Each box passes its own index so the exclusion rule knows which box changed.
    for (int i = 0; i < 10; ++i) connect(P.cbJumper[i], &QCheckBox::clicked, this, [this, i] { jumperClicked(i); });
    // A change in any of the three combos recomputes parameter 7 from all three.
    for (QComboBox* c : {P.cbMeterSelectTop, P.cbMeterSelectBottom, P.cbMeterSelectSecondary})
        connect(c, changed, this, [this] {
            setEditedHex(7, MeterValue(std::max(0, Pages.cbMeterSelectTop->currentIndex()),
                                       std::max(0, Pages.cbMeterSelectBottom->currentIndex()),
                                       std::max(0, Pages.cbMeterSelectSecondary->currentIndex())));
        });
    // Stores the trimmed name in m_editedSetNames; nothing is sent from here.
    for (int n = 0; n < 6; ++n)
        connect(P.edtUserSetName[n], &QLineEdit::textChanged, this,
                [this, n](const QString& text) { m_editedSetNames.at(n + 1) = SetNameValue(text); });

    // As for the country, only an item with a readable code is written to TI +0.
    connect(P.cbDisconnectType, changed, this, [this](int i) {
        int code = 0;
        if (i >= 0 && ItemCode(Pages.cbDisconnectType->itemText(i), code)) setEditedHex(tiParam(0), code);
    });
    // Any of the three combos rewrites TI +1 from all three, with -1 read as 0.
    for (QComboBox* c : {P.cbTable, P.cbEntry, P.cbSet})
        connect(c, changed, this, [this] {
            // Checked in addition to the signal blocking, so no value is written while the display
            // is filling.
            if (m_loadingParameters) return;
            setEditedHex(tiParam(1), HybridSelectValue(std::max(0, Pages.cbTable->currentIndex()),
                                                       std::max(0, Pages.cbEntry->currentIndex()),
                                                       std::max(0, Pages.cbSet->currentIndex())));
        });
    // The RX overload is TI +2, while the other overload edit below is TI +17.
    connect(P.edtTelephoneRXOverload, &QLineEdit::textChanged, this,
            [this](const QString& t) { setEdited(tiParam(2), PaddedToFour(t)); });
    // Each bit edit rewrites the whole register value of the selected register.
    for (QLineEdit* e : P.edtR) connect(e, &QLineEdit::textChanged, this, [this] { writeRegister(); });
    connect(P.cbSelectRegister, changed, this, [this] { cbSelectRegisterChange(); });
    connect(P.seDisconnectMin, spun, this, [this](int v) { setEditedHex(tiParam(13), v); });
    connect(P.seDisconnectMax, spun, this, [this](int v) { setEditedHex(tiParam(14), v); });
    connect(P.seTelephoneGainIn, spun, this, [this](int v) { setEditedHex(tiParam(15), GainValue(v)); });
    connect(P.seTelephoneGainOut, spun, this, [this](int v) { setEditedHex(tiParam(16), GainValue(v)); });
    connect(P.edtTelephoneOverload, &QLineEdit::textChanged, this,
            [this](const QString& t) { setEdited(tiParam(17), PaddedToFour(t)); });
    // A cleared combo (-1) writes nothing.
    connect(P.cbAdaptionDifferential, changed, this, [this](int i) {
        if (i >= 0) setEditedHex(tiParam(18), AdaptionDifferentialValue(i));
    });
    connect(P.cbAdaptionResponse, changed, this, [this](int i) {
        if (i >= 0) setEditedHex(tiParam(19), AdaptionResponseValue(i));
    });
    // Any of the three boxes recomputes TI +20 from all three.
    for (QCheckBox* c : {P.cbReverseMLFuncPolarity, P.cbRemoteLineHoldOverride, P.cbUseLowerNoiseGateThreshold})
        connect(c, &QCheckBox::clicked, this, [this] {
            setEditedHex(tiParam(20), Page3Value(Pages.cbReverseMLFuncPolarity->isChecked(),
                                                 Pages.cbRemoteLineHoldOverride->isChecked(),
                                                 Pages.cbUseLowerNoiseGateThreshold->isChecked()));
        });

    // A frequency check change and a type change both go through the two-item rule in toneChanged.
    connect(P.ToneFrequencyListBox, &QListWidget::itemChanged, this, [this] { toneChanged(); });
    connect(P.cbToneType, changed, this, [this] { toneChanged(); });
    // Either half rewrites DT +1 from both halves, each padded to two characters.
    for (QLineEdit* e : {P.edtCadencePattern1High, P.edtCadencePattern1Low})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loadingParameters)
                setEdited(dtParam(1), PatternValue(Pages.edtCadencePattern1High->text(), Pages.edtCadencePattern1Low->text()));
        });
    for (QLineEdit* e : {P.edtCadencePattern2High, P.edtCadencePattern2Low})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loadingParameters)
                setEdited(dtParam(2), PatternValue(Pages.edtCadencePattern2High->text(), Pages.edtCadencePattern2Low->text()));
        });
    // A short text is left-padded: "1" is stored as "0001".
    connect(P.edtCyclesTransform, &QLineEdit::textChanged, this, [this](const QString& t) { setEdited(dtParam(3), PaddedToFour(t)); });
    connect(P.edtCoefficientTone1, &QLineEdit::textChanged, this, [this](const QString& t) { setEdited(dtParam(4), PaddedToFour(t)); });
    connect(P.edtCoefficientTone2, &QLineEdit::textChanged, this, [this](const QString& t) { setEdited(dtParam(5), PaddedToFour(t)); });
    connect(P.seThresholdLevel, spun, this, [this](int v) { setEditedHex(dtParam(6), v); });

    // The three links cycle the pages: standard, register, page 3, then standard again.
    connect(P.lblCurrentTISettings, &TPanelClickLabel::clicked, this, &THVK31Frm::lblCurrentTISettingsClick);
    connect(P.lblAdvancedTISettings, &TPanelClickLabel::clicked, this, &THVK31Frm::lblAdvancedTISettingsClick);
    connect(P.lblPage3TISettings, &TPanelClickLabel::clicked, this, &THVK31Frm::lblPage3TISettingsClick);
    connect(P.Button1, &TzcFancyButton::clicked, this, &THVK31Frm::Button1Click);
}

// ---------------------------------------------------------------- records

void THVK31Frm::setEdited(int index, const QString& value)
{
    // An index outside the table is ignored.
    if (index >= 0 && index < kParamRecords) m_params[index].EditedValue = value;
}

int THVK31Frm::valueOf(int index) const
{
    // Decodes the edited text, not the device text; an index outside the table gives 0.
    return index >= 0 && index < kParamRecords ? HexToInt(m_params[index].EditedValue) : 0;
}

// Delegates to the table function, which copies both texts of bank 0 into the bank of the given
// set.
void THVK31Frm::CopyToUserSet(int set) { Hvk31::CopyToUserSet(m_params, set); }

// ---------------------------------------------------------------- display

void THVK31Frm::ShowParameters()
{
    Hvk31Pages& P = Pages;
    // Set first so that the handlers which test it ignore every change made while filling.
    m_loadingParameters = true;
    const QString description = InstalledDataFilePath(kDescriptionFile);
    // Without the description file nothing is filled; the flag is cleared again and the records
    // are untouched.
    if (description.isEmpty()) {
        MessageDlg(QStringLiteral("Missing HVKO31.ini file - Please Re-install"), mtWarning, mbOK, this);
        m_loadingParameters = false;
        return;
    }
    // The display sets every part without raising its change handler: what
    // it shows is what the records hold, and a value a part cannot show (a
    // spin box's range, a list without that item) stays in the record
    // unchanged instead of coming back as an edit.
    Blockers blocked({P.cbCountry, P.cbDTMF, P.cbDivertRelay, P.seNetCan, P.cbCalibReg, P.seAutoRings,
                      P.cbMeterSelectTop, P.cbMeterSelectBottom, P.cbMeterSelectSecondary, P.cbDisconnectType,
                      P.cbTable, P.cbEntry, P.cbSet, P.seDisconnectMin, P.seDisconnectMax, P.seTelephoneGainIn,
                      P.seTelephoneGainOut, P.edtTelephoneRXOverload, P.edtTelephoneOverload,
                      P.cbAdaptionDifferential, P.cbAdaptionResponse, P.cbReverseMLFuncPolarity,
                      P.cbRemoteLineHoldOverride, P.cbUseLowerNoiseGateThreshold, P.ToneFrequencyListBox, P.cbToneType,
                      P.edtCadencePattern1High, P.edtCadencePattern1Low, P.edtCadencePattern2High,
                      P.edtCadencePattern2Low, P.edtCyclesTransform, P.edtCoefficientTone1, P.edtCoefficientTone2,
                      P.seThresholdLevel, P.edtUserSetName[0], P.edtUserSetName[1], P.edtUserSetName[2],
                      P.edtUserSetName[3], P.edtUserSetName[4], P.edtUserSetName[5]});
    // Jumper boxes are blocked by hand and released just before the flag is cleared.
    for (QCheckBox* c : P.cbJumper) c->blockSignals(true);

    // Rebuilt on every display from the firmware version, the product label and the edited set
    // names, so the user-set country items carry the current names.
    m_lists = LoadDescriptionLists(description, m_firmwareVersion, lblProduct->text(), m_editedSetNames);
    // Clearing first keeps items from a previous display from piling up.
    auto fill = [](QComboBox* c, const QStringList& items) {
        c->clear();
        c->addItems(items);
    };
    fill(P.cbDTMF, m_lists.dtmf);
    fill(P.cbDisconnectType, m_lists.dtypes);
    fill(P.cbCountry, m_lists.countries);
    P.ToneFrequencyListBox->clear();
    // Every frequency starts unchecked; the DT value then checks some of them.
    for (const QString& f : m_lists.dtfreqs) {
        auto* item = new QListWidgetItem(f, P.ToneFrequencyListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // Standard settings.
    bool modified = false;
    // An unknown code selects nothing, and the modified mark follows a value above 128.
    selectIndex(P.cbCountry, CountryIndexOf(m_lists.countries, valueOf(1), modified));
    P.CountryCodeModifiedLabel->setVisible(modified);
    // Parameter 2 carries the relay in bit 7 and the DTMF position in bits 0..6.
    P.cbDivertRelay->setChecked(valueOf(2) & 0x80);
    selectIndex(P.cbDTMF, valueOf(2) & 0x7F);
    P.seNetCan->setValue(valueOf(3));
    P.seAutoRings->setValue(valueOf(5));
    P.cbCalibReg->setCurrentIndex(CalibrationIndexOf(valueOf(4)));
    // The greedy split of parameter 6 into boxes, e.g. 13 checks boxes 1 and 6.
    const auto jumpers = JumpersOf(valueOf(6));
    for (int i = 0; i < 10; ++i) P.cbJumper[i]->setChecked(jumpers[i]);

    // The TI bank on view.
    selectIndex(P.cbDisconnectType, DisconnectTypeIndexOf(m_lists.dtypes, valueOf(tiParam(0))));
    // Meter select is filled only when the firmware has the adaption controls; otherwise the
    // combos keep their earlier selection. 89 would give top 1, bottom 2 and secondary 5.
    if (HasAdaptionControls(m_firmwareVersion)) {
        const int v = valueOf(7);
        selectIndex(P.cbMeterSelectTop, v & 3);
        selectIndex(P.cbMeterSelectBottom, (v >> 2) & 3);
        selectIndex(P.cbMeterSelectSecondary, v >> 4);
    }
    // For example, 43 selects Table 2, Entry 5 and Set 1; a set past "Set 1" selects nothing.
    const HybridSelect h = HybridSelectOf(valueOf(tiParam(1)));
    selectIndex(P.cbTable, h.table);
    selectIndex(P.cbEntry, h.entry);
    selectIndex(P.cbSet, h.set);
    P.seDisconnectMin->setValue(valueOf(tiParam(13)));
    P.seDisconnectMax->setValue(valueOf(tiParam(14)));
    // Bytes 241..255 show as -15..-1.
    P.seTelephoneGainIn->setValue(GainOf(valueOf(tiParam(15))));
    P.seTelephoneGainOut->setValue(GainOf(valueOf(tiParam(16))));
    // Hex edits show the record text as it is, not a decoded number.
    P.edtTelephoneRXOverload->setText(m_params[tiParam(2)].EditedValue);
    P.edtTelephoneOverload->setText(m_params[tiParam(17)].EditedValue);
    if (HasAdaptionControls(m_firmwareVersion)) {
        selectIndex(P.cbAdaptionDifferential, AdaptionDifferentialIndexOf(valueOf(tiParam(18))));
        selectIndex(P.cbAdaptionResponse, AdaptionResponseIndexOf(valueOf(tiParam(19))));
    }
    // Page 3 exists from firmware 1.49; before, the advanced page links back
    // to the standard TI page.
    if (m_firmwareVersion >= 1.49f) {
        // Page 3 options are bits 5, 6 and 7 of TI +20.
        const int v = valueOf(tiParam(20));
        P.cbReverseMLFuncPolarity->setChecked(v & 0x20);
        P.cbRemoteLineHoldOverride->setChecked(v & 0x40);
        P.cbUseLowerNoiseGateThreshold->setChecked(v & 0x80);
        // Swapping the two link labels' parents decides where the register page's link leads: to
        // page 3 from firmware 1.49, back to the standard page before. Both labels share one
        // geometry, so only the parent changes.
        P.lblAdvancedTISettings->setParent(P.CurrentTIRegisterSettingsPanel);
        P.lblPage3TISettings->setParent(P.CurrentTIPage3Panel);
    } else {
        P.lblPage3TISettings->setParent(P.CurrentTIRegisterSettingsPanel);
        P.lblAdvancedTISettings->setParent(P.CurrentTIPage3Panel);
    }
    // A widget given a new parent becomes hidden in Qt, so both links must be shown again.
    P.lblAdvancedTISettings->show();
    P.lblPage3TISettings->show();

    // Bit captions are set again on every display, before the register page reads them in
    // cbSelectRegisterChange.
    SetRegisterBitNames(m_params);

    // The DT bank on view.
    P.cbToneType->setCurrentIndex(-1);
    // The item count keeps the checked indexes inside the list filled above.
    const ToneDisplay tone = ToneDisplayOf(valueOf(dtParam(0)), P.ToneFrequencyListBox->count());
    selectIndex(P.cbToneType, tone.type);
    // The second-pattern caption changes only when the value names a tone type.
    if (tone.type >= 0)
        P.lblParam201->setText(tone.successTime ? QStringLiteral("Success Time:") : QStringLiteral("Cadence Pattern 2:"));
    for (int i : tone.checked) P.ToneFrequencyListBox->item(i)->setCheckState(Qt::Checked);
    // References into the records, read only for their halves.
    const QString& p1 = m_params[dtParam(1)].EditedValue;
    const QString& p2 = m_params[dtParam(2)].EditedValue;
    P.edtCadencePattern1High->setText(PatternHigh(p1));
    P.edtCadencePattern1Low->setText(PatternLow(p1));
    P.edtCadencePattern2High->setText(PatternHigh(p2));
    P.edtCadencePattern2Low->setText(PatternLow(p2));
    P.edtCyclesTransform->setText(m_params[dtParam(3)].EditedValue);
    P.edtCoefficientTone1->setText(m_params[dtParam(4)].EditedValue);
    P.edtCoefficientTone2->setText(m_params[dtParam(5)].EditedValue);
    P.seThresholdLevel->setValue(valueOf(dtParam(6)));

    // Names of sets 1..6; index 0 of m_editedSetNames is not shown.
    for (int n = 0; n < 6; ++n) P.edtUserSetName[n]->setText(m_editedSetNames.at(n + 1));

    for (QCheckBox* c : P.cbJumper) c->blockSignals(false);
    // The Blockers object is destroyed after this line, at the end of the function, and releases
    // the other parts' signals.
    m_loadingParameters = false;
}

// ---------------------------------------------------------------- handlers

void THVK31Frm::jumperClicked(int box)
{
    // The boxes' states after the click, which JumperClick may change.
    std::array<bool, 10> checks{};
    for (int i = 0; i < 10; ++i) checks[i] = Pages.cbJumper[i]->isChecked();
    const int value = JumperClick(checks, box);
    for (int i = 0; i < 10; ++i) {
        // Blocked so that setting each box raises none of its signals.
        const QSignalBlocker b(Pages.cbJumper[i]);
        Pages.cbJumper[i]->setChecked(checks[i]);
    }
    // Parameter 6 becomes the sum of the tags of the boxes left checked.
    setEditedHex(6, value);
}

void THVK31Frm::toneChanged()
{
    // Ignores the item changes made while ShowParameters fills the list.
    if (m_loadingParameters) return;
    QListWidget* list = Pages.ToneFrequencyListBox;
    QList<int> checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) checked << i;
    // The combo index is the tone type, -1 meaning none; checked comes back with at most the two
    // highest indexes.
    const int value = ToneRule(checked, Pages.cbToneType->currentIndex());
    {
        // Without the blocker, each setCheckState would raise itemChanged and run this handler
        // again.
        const QSignalBlocker b(list);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    setEditedHex(dtParam(0), value);
    // Type 0 names the second pattern; any other index, including none, shows "Success Time:".
    Pages.lblParam201->setText(Pages.cbToneType->currentIndex() == 0 ? QStringLiteral("Cadence Pattern 2:")
                                                                      : QStringLiteral("Success Time:"));
}

void THVK31Frm::cbSelectRegisterChange()
{
    // The selected register's parameter in the TI bank on view; a cleared combo counts as register
    // position 0.
    const int p = tiParam(kFirstRegisterOffset + std::max(0, Pages.cbSelectRegister->currentIndex()));
    for (int k = 0; k < 8; ++k) {
        // BitNames[k] is the caption of bit Dk, matching lblR[k]; an empty caption is shown as
        // "-".
        QString name = m_params[p].BitNames[k];
        if (name.isEmpty()) name = QStringLiteral("-");
        Pages.lblR[k]->setText(name);
        // Bits without a function cannot be edited.
        Pages.edtR[k]->setEnabled(name != QLatin1String("-"));
    }
    showRegisterBits(valueOf(p));
    // Disabled edits take the button background so they stand out from editable bits.
    for (QLineEdit* e : Pages.edtR)
        e->setStyleSheet(e->isEnabled() ? QString() : QStringLiteral("background-color: palette(button);"));
}

void THVK31Frm::showRegisterBits(int value)
{
    const auto bits = RegisterBitsOf(value);
    m_loadingParameters = true;   // the register already holds what is shown
    // bits[i] is D(7-i), so it goes to edtR[7-i].
    for (int i = 0; i < 8; ++i) Pages.edtR[7 - i]->setText(bits[i]);
    m_loadingParameters = false;
}

void THVK31Frm::writeRegister()
{
    if (m_loadingParameters) return;
    std::array<QString, 8> bits;
    for (int i = 0; i < 8; ++i) {
        bits[i] = Pages.edtR[7 - i]->text();
        if (bits[i].isEmpty()) return;   // rewritten once the edit holds a digit again
    }
    // Writes the register selected in the combo, with a cleared combo taken as position 0.
    setEditedHex(tiParam(kFirstRegisterOffset + std::max(0, Pages.cbSelectRegister->currentIndex())), RegisterValueOf(bits));
}

void THVK31Frm::lblR0DblClick(int bit)
{
    // Throws std::out_of_range for a bit outside 0..7.
    QLineEdit* e = Pages.edtR.at(bit);
    if (!e->isEnabled()) return;
    // Any text other than "0" becomes "0"; the text change then rewrites the register through
    // writeRegister.
    e->setText(e->text() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
}

void THVK31Frm::lblCurrentTISettingsClick()
{
    // The combo is reset to the first register with its signal blocked, and the handler is called
    // directly, so the captions and bits update exactly once.
    ShowParamPage(Pages.CurrentTIRegisterSettingsPanel);
    const QSignalBlocker b(Pages.cbSelectRegister);
    Pages.cbSelectRegister->setCurrentIndex(0);
    cbSelectRegisterChange();
}

// The page-3 link's target; from 1.49 this label sits on the register page.
void THVK31Frm::lblAdvancedTISettingsClick() { ShowParamPage(Pages.CurrentTIPage3Panel); }
// Leads back to the standard TI page from whichever page holds this label.
void THVK31Frm::lblPage3TISettingsClick() { ShowParamPage(Pages.CurrentTISettingsPanel); }

bool THVK31Frm::settingsKeyFilter(QObject* watched, QEvent* event)
{
    const Hvk31Pages& P = Pages;
    // Compares the watched object with the eight bit edits.
    const auto isBitEdit = [&](QObject* o) { return std::find(P.edtR.begin(), P.edtR.end(), o) != P.edtR.end(); };
    // A double-click on a bit caption toggles its bit and is consumed; any other double-click
    // passes on.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int k = 0; k < 8; ++k)
            if (watched == P.lblR[k]) {
                lblR0DblClick(k);
                return true;
            }
        return false;
    }
    // On leaving a bit edit an empty text becomes "0", so the register is written again; false
    // lets the edit handle the focus loss as well.
    if (event->type() == QEvent::FocusOut && isBitEdit(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
        e->setText(e->text().toUpper());
        return false;
    }
    // Only key presses are filtered from here on.
    if (event->type() != QEvent::KeyPress) return false;
    const bool bits = isBitEdit(watched);
    const bool hex = !bits
                     && (watched == P.edtTelephoneOverload || watched == P.edtTelephoneRXOverload
                         || watched == P.edtCadencePattern1High || watched == P.edtCadencePattern1Low
                         || watched == P.edtCadencePattern2High || watched == P.edtCadencePattern2Low
                         || watched == P.edtCyclesTransform || watched == P.edtCoefficientTone1
                         || watched == P.edtCoefficientTone2);
    // Key presses in other widgets pass unchanged.
    if (!bits && !hex) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = static_cast<QLineEdit*>(watched);
    // The editing keys listed pass through; Escape empties the edit and is consumed.
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    case Qt::Key_Escape:
        edit->clear();
        return true;
    default: break;
    }
    const QString t = key->text();
    // Keys with no single-character text, such as Delete or Home, are consumed; Ctrl+V yields one
    // control character that fails the check below and is consumed too.
    if (t.size() != 1) return true;
    const QChar c = t.at(0);
    const bool passes = bits ? (c == u'0' || c == u'1')
                             : ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
    // True swallows the key: bit edits accept only 0 and 1, hex edits only hex digits.
    return !passes;
}

void THVK31Frm::Button1Click()
{
    // Only a result of 1 from the confirmation goes on.
    if (MessageForm->Execute(QStringLiteral("Restore default settings for selected Country Code?"),
                             QStringLiteral("Are you sure?"), 50) != 1)
        return;
    // Uses the unit's value, not the edited one: a device value of 133 sets the edited code to 5;
    // a value of 128 or below leaves the edit as it is.
    const int device = HexToInt(m_params[1].DeviceValue);
    if (device > 128) setEditedHex(1, device - 128);
    // Set before UploadChanges1Click runs the upload.
    m_forceParam1 = true;
    UploadChanges1Click();
}
