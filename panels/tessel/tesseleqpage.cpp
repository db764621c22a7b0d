// The TESSEL User EQ page: five bands over a picture of the EQ graph, the
// preset list and its buttons. Outside editing only the list works; while
// editing, every change of a band is worked out into coefficient words at
// once and, for a band that is on, loaded into the unit.
#include "panels/tessel/tessel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzdivider.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/datafolder.h"
#include "link/linkchecks.h"
#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"
#include "platform/store/inifile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include <cmath>

namespace {

// The graph: five band columns under a row of band headers.
const int kGraphLeft = 110;
// The graph spans five 90-pixel columns, 450 pixels from x = 110. The header row runs from y = 14
// to y = 40, and the graph ends at y = 236.
const int kColumnWidth = 90;
const int kHeaderTop = 14;
const int kHeaderBottom = 40;
const int kGraphBottom = 236;

// Frequency slider: 90 steps per decade from 20 Hz.
int FreqPosition(double f) { return int(std::trunc(90.0 * (std::log10(f) - std::log10(20.0)) + 0.5)); }
// FreqPosition gives 0 for 20 Hz, 90 for 200 Hz and 270, the slider's maximum, for 20000 Hz. The
// two roundings need not meet: 1000 Hz gives position 153, and position 153 gives back 1002 Hz.
int FreqOfPosition(int p) { return int(std::trunc(std::pow(10.0, std::log10(20.0) + p / 90.0) + 0.5)); }

// Draws the enable button's 40 by 24 pixel face: a rounded body with a knob at the right when on
// and at the left when off, with a different knob fill for each state.
QImage FaderGlyph(bool on)
{
    QImage img(40, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0A, 0x0C, 0x12), 1));
    p.setBrush(QColor(0x2A, 0x30, 0x3C));
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 23), 4, 4);
    p.setBrush(on ? QColor(0x30, 0xE0, 0x40) : QColor(0x50, 0x54, 0x5C));
    p.drawRoundedRect(QRectF(on ? 21.5 : 3.5, 4.5, 15, 15), 3, 3);
    return img;
}

// The graph picture: decades and dB lines, 90 positions per decade across
// the five band columns.
QPixmap GraphPicture(const QSize& size, int headerHeight)
{
    // For the page's 450 by 222 picture with a 26-pixel header, the plot runs from y = 34 to y =
    // 204, so +12 dB is at 34, 0 dB at 90 and −24 dB at 204. Across, x is the log of the frequency
    // over the three decades from 20 Hz to 20 kHz, 150 pixels a decade: 200 Hz at 150 and 2 kHz at
    // 300.
    QPixmap pm(size);
    pm.fill(QColor(0x14, 0x18, 0x22));
    QPainter p(&pm);
    p.fillRect(QRect(0, 0, size.width(), headerHeight), QColor(0x22, 0x28, 0x36));
    const int top = headerHeight + 8;
    const int bottom = size.height() - 18;
    const int h = bottom - top;
    // -24..+12 dB.
    QFont small = TSerialPanel::SkinFont(9);
    p.setFont(small);
    for (int db = -24; db <= 12; db += 6) {
        const int y = top + int(h * (12.0 - db) / 36.0);
        p.setPen(QPen(db == 0 ? QColor(0x70, 0x78, 0x88) : QColor(0x30, 0x36, 0x44), 1));
        p.drawLine(0, y, size.width(), y);
    }
    const double span = std::log10(20000.0) - std::log10(20.0);
    const auto xOf = [&](double f) { return int(size.width() * (std::log10(f) - std::log10(20.0)) / span); };
    for (double decade = 10; decade <= 10000; decade *= 10) {
        for (int m = 1; m <= 9; ++m) {
            const double f = decade * m;
            if (f < 20 || f > 20000) continue;
            // A line falls on each multiple 1 to 9 of a decade inside 20 Hz to 20 kHz, with the
            // decade lines in their own colour.
            p.setPen(QPen(m == 1 ? QColor(0x50, 0x58, 0x68) : QColor(0x26, 0x2C, 0x38), 1));
            p.drawLine(xOf(f), top, xOf(f), bottom);
        }
    }
    p.setPen(QColor(0xA0, 0xA8, 0xB8));
    const std::pair<double, const char*> marks[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};
    for (const auto& [f, text] : marks)
        p.drawText(QRect(xOf(f) - 20, bottom + 2, 40, 14), Qt::AlignCenter, QLatin1String(text));
    return pm;
}

// Band edits work like the delay edit. Focus in and out go to EditBandEnter and EditBandExit,
// Enter runs the exit check and selects the text, and single-character keys that are not numeric
// are dropped. The filter is parented to the edit.
class BandEditKeys : public QObject {
public:
    BandEditKeys(TTesselFrm* panel, QLineEdit* edit) : QObject(edit), m_panel(panel), m_edit(edit) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) m_panel->EditBandEnter(m_edit);
        if (event->type() == QEvent::FocusOut) m_panel->EditBandExit(m_edit);
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_panel->EditBandExit(m_edit);
            m_edit->selectAll();
            return true;
        }
        if (key->text().size() != 1) return false;
        return !IsNumericKey(key->text().at(0));
    }

private:
    TTesselFrm* m_panel;
    QLineEdit* m_edit;
};

// Passes each mouse press on the graph to Image13Click in the picture's own coordinates, and lets
// the press go on.
class GraphClicks : public QObject {
public:
    GraphClicks(TTesselFrm* panel, QLabel* image) : QObject(image), m_panel(panel) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_panel->Image13Click(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }

private:
    TTesselFrm* m_panel;
};

// Which of the three edits of a band an edit is: 0 frequency, 1 bandwidth, 2 gain.
int EditKind(const TesselEqParts& eq, const QLineEdit* edit, int* band)
{
    // band is written before each test, so on a match it holds that band's number, 1 to 5. An edit
    // that belongs to no band leaves it at 0 and gives −1.
    for (int b = 0; b < 5; ++b) {
        *band = b + 1;
        if (eq.EditFreqBand[b] == edit) return 0;
        if (eq.EditBandwidthBand[b] == edit) return 1;
        if (eq.EditGainBand[b] == edit) return 2;
    }
    *band = 0;
    return -1;
}

} // namespace

// Builds page 1 of PageControl: the graph picture, the row captions, and for each band a header,
// three edits and an enable button, then the hidden outline, the three sliders and the preset
// controls. The presets are loaded and mode 0 set only after every widget exists, because
// SetEqEditMode reaches the buttons, edits, sliders and outline.
void TTesselFrm::buildEqPage()
{
    QWidget* pg = PageControl->widget(1);
    const int graphWidth = 5 * kColumnWidth;
    Eq.Image13 = NewPlainLabel(pg);
    Eq.Image13->setObjectName(QStringLiteral("Image13"));
    Eq.Image13->setGeometry(kGraphLeft, kHeaderTop, graphWidth, kGraphBottom - kHeaderTop);
    Eq.Image13->setPixmap(GraphPicture(Eq.Image13->size(), kHeaderBottom - kHeaderTop));
    Eq.Image13->installEventFilter(new GraphClicks(this, Eq.Image13));

    const auto label = [pg](const QString& name, const QString& text, const QRect& place) {
        auto* l = NewPlainLabel(text, pg);
        if (!name.isEmpty()) l->setObjectName(name);
        l->setGeometry(place);
        return l;
    };
    const char* rowCaptions[4] = {"Frequency (Hz)", "Bandwidth (oct)", "Gain (dB)", "Enable"};
    for (int r = 0; r < 4; ++r) label(QString(), QLatin1String(rowCaptions[r]), QRect(8, 250 + 28 * r, 100, 18));

    for (int b = 0; b < 5; ++b) {
        const int x = kGraphLeft + b * kColumnWidth;
        Eq.lblBand[b] = label(QStringLiteral("lblBand%1").arg(b + 1), QStringLiteral("Band %1").arg(b + 1),
                              QRect(x + 1, kHeaderTop + 4, kColumnWidth - 2, 18));
        Eq.lblBand[b]->setAlignment(Qt::AlignCenter);
        Eq.lblBand[b]->setFont(SkinFont(11, true));
        // The header label lets mouse presses through to the picture under it, so a click on a
        // band's name reaches GraphClicks.
        Eq.lblBand[b]->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto edit = [&](const char* name, int row) {
            auto* e = new QLineEdit(pg);
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(b + 1));
            e->setMaxLength(15);
            // Edit rows sit 28 pixels apart from y = 248, level with their captions at 250 +
            // 28·row.
            e->setGeometry(x + 6, 248 + 28 * row, kColumnWidth - 12, 22);
            e->installEventFilter(new BandEditKeys(this, e));
            return e;
        };
        Eq.EditFreqBand[b] = edit("EditFreqBand", 0);
        Eq.EditBandwidthBand[b] = edit("EditBandwidthBand", 1);
        Eq.EditGainBand[b] = edit("EditGainBand", 2);
        auto* enable = new TzcFancyButton(pg);
        enable->setObjectName(QStringLiteral("zEnableBand%1").arg(b + 1));
        enable->SetDefaultLook(TzcFancyButton::dlfNone);
        enable->setFocusPolicy(Qt::NoFocus);
        enable->setGeometry(x + 25, 332, 40, 24);
        Eq.zEnableBand[b] = enable;
        ShowEqGlyph(b + 1);
        // The lambda keeps the band's number, 1 to 5, for zEnableBandClick.
        connect(enable, &TzcFancyButton::clicked, this, [this, b] { zEnableBandClick(b + 1); });
    }

    // The outline of the selected band: its header's top and sides, the
    // headers' base under the other bands, and the frame of the graph.
    const auto line = [this, pg](const QString& name, const QRect& place, bool vertical) {
        auto* d = new TzDivider(pg);
        d->setObjectName(name);
        if (vertical) d->SetOrientation(TzDivider::doVert);
        d->setGeometry(place);
        d->hide();
        // Pieces are found later by object name. SelectEqBand reads the letter and digits after
        // "zLine", and Image13Click reads the borders' positions, so the names carry those rules.
        Eq.lines << d;
        return d;
    };
    // There are nineteen pieces. A is the top of each band's header. B is the six column borders
    // at x = 110, 200, 290, 380, 470 and 558; B12 lies between bands 1 and 2, and B5 is moved 2
    // pixels in. C is the base of each header, and D, E and F are the graph's left, bottom and
    // right.
    for (int b = 1; b <= 5; ++b)
        line(QStringLiteral("zLineA%1").arg(b),
             QRect(kGraphLeft + (b - 1) * kColumnWidth, kHeaderTop, kColumnWidth, 2), false);
    const char* bNames[6] = {"zLineB1", "zLineB12", "zLineB23", "zLineB34", "zLineB45", "zLineB5"};
    for (int i = 0; i < 6; ++i)
        line(QLatin1String(bNames[i]), QRect(kGraphLeft + i * kColumnWidth - (i == 5 ? 2 : 0), kHeaderTop, 2,
                                             kHeaderBottom - kHeaderTop), true);
    for (int b = 1; b <= 5; ++b)
        line(QStringLiteral("zLineC%1").arg(b),
             QRect(kGraphLeft + (b - 1) * kColumnWidth, kHeaderBottom, kColumnWidth, 2), false);
    line(QStringLiteral("zLineD"), QRect(kGraphLeft, kHeaderBottom, 2, kGraphBottom - kHeaderBottom), true);
    line(QStringLiteral("zLineE"), QRect(kGraphLeft, kGraphBottom - 2, graphWidth, 2), false);
    line(QStringLiteral("zLineF"), QRect(kGraphLeft + graphWidth - 2, kHeaderBottom, 2, kGraphBottom - kHeaderBottom),
         true);

    const auto slider = [this, pg, &label](const char* name, const char* caption, int min, int max, int row) {
        label(QString(), QLatin1String(caption), QRect(8, 376 + 30 * row, 100, 18));
        auto* s = new QSlider(Qt::Horizontal, pg);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        // With tracking off, a drag reports through sliderMoved and gives its valueChanged only at
        // release. BandSliderChange treats the first as text only and the second as a final
        // change.
        s->setTracking(false);
        s->setGeometry(kGraphLeft, 374 + 30 * row, 5 * kColumnWidth, 22);
        // Sliders start disabled; SelectEqBand enables them once a band is selected.
        s->setEnabled(false);
        connect(s, &QSlider::sliderMoved, this, [this, row] { BandSliderChange(row, false); });
        connect(s, &QSlider::valueChanged, this, [this, row] { BandSliderChange(row, true); });
        return s;
    };
    // Frequency uses positions 0 to 270 as in FreqPosition, bandwidth uses tenths of an octave
    // from 0.1 to 2.0, and gain uses whole dB from −24 to +12, the same limits as the edits'
    // checks.
    Eq.FreqSlide = slider("FreqSlide", "Frequency", 0, 270, 0);
    Eq.BandwidthSlide = slider("BandwidthSlide", "Bandwidth", 1, 20, 1);
    Eq.GainSlide = slider("GainSlide", "Gain", -24, 12, 2);

    // Presets.
    const int px = 590;
    label(QStringLiteral("lblPresets"), QStringLiteral("Presets"), QRect(px, 14, 140, 18))->setFont(SkinFont(12, true));
    Eq.EQPresetComboBox = new QComboBox(pg);
    Eq.EQPresetComboBox->setObjectName(QStringLiteral("EQPresetComboBox"));
    Eq.EQPresetComboBox->setGeometry(px, 36, 140, 22);
    connect(Eq.EQPresetComboBox, &QComboBox::activated, this, &TTesselFrm::EQPresetComboBoxChange);
    const auto presetButton = [this, pg, px, &label](TzcFancyButton** button, const char* name, QLabel** caption,
                                                     const char* captionName, const char* text, int row,
                                                     SkinArt::Glyph glyph) {
        auto* b = new TzcFancyButton(pg);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(px, 72 + 32 * row, 26, 22);
        SkinArt::Dress(b, glyph);
        *button = b;
        *caption = label(QLatin1String(captionName), QLatin1String(text), QRect(px + 32, 74 + 32 * row, 100, 18));
    };
    presetButton(&Eq.zPresetEditSave, "zPresetEditSave", &Eq.lblPresetEdit, "lblPresetEdit", "Edit", 0,
                 SkinArt::Glyph::Ok);
    presetButton(&Eq.zPresetSave, "zPresetSave", &Eq.lblPresetSave, "lblPresetSave", "Save", 1, SkinArt::Glyph::Ok);
    presetButton(&Eq.zPresetCancel, "zPresetCancel", &Eq.lblPresetCancel, "lblPresetCancel", "Cancel", 2,
                 SkinArt::Glyph::Cancel);
    presetButton(&Eq.zPresetDelete, "zPresetDelete", &Eq.lblPresetDelete, "lblPresetDelete", "Delete", 3,
                 SkinArt::Glyph::Cancel);
    Eq.lblPresetName = label(QStringLiteral("lblPresetName"), QStringLiteral("Preset Name"), QRect(px, 206, 140, 18));
    Eq.EditPresetName = new QLineEdit(pg);
    Eq.EditPresetName->setObjectName(QStringLiteral("EditPresetName"));
    Eq.EditPresetName->setMaxLength(18);
    Eq.EditPresetName->setGeometry(px, 226, 140, 22);
    connect(Eq.zPresetEditSave, &TzcFancyButton::clicked, this, &TTesselFrm::zPresetEditSaveClick);
    connect(Eq.zPresetSave, &TzcFancyButton::clicked, this, &TTesselFrm::zPresetSaveClick);
    connect(Eq.zPresetCancel, &TzcFancyButton::clicked, this, &TTesselFrm::zPresetCancelClick);
    connect(Eq.zPresetDelete, &TzcFancyButton::clicked, this, &TTesselFrm::zPresetDeleteClick);
    // Return in the name edit is handed on as 13, the one key EditPresetNameKeyPress acts on.
    connect(Eq.EditPresetName, &QLineEdit::returnPressed, this, [this] { EditPresetNameKeyPress(13); });

    for (int b = 1; b <= 5; ++b) ShowEqGlyph(b);
    LoadEqPresets();
    SetEqEditMode(0);
}

// The button's "glyph" property remembers the face shown, so an unchanged state draws nothing. The
// state is read from Eq.CurrentPreset, not from the preset being shown, so callers set
// CurrentPreset first.
void TTesselFrm::ShowEqGlyph(int band)
{
    TzcFancyButton* button = Eq.zEnableBand[band - 1];
    const bool on = Eq.CurrentPreset.Bands[band - 1].Enabled;
    // The glyph stands for the band's state: FadeOn or FadeOff.
    const QString name = on ? QStringLiteral("FadeOn") : QStringLiteral("FadeOff");
    if (button->property("glyph").toString() == name) return;
    button->setProperty("glyph", name);
    const QImage face = FaderGlyph(on);
    button->SetGlyphUp(face);
    button->SetGlyphDown(face);
    button->SetGlyphFocused(face);
    button->SetGlyphDisabled(face);
}

// Empties the list, then opens the preset file and fills the list with the names
// tessel::LoadEqPresets returns. A file that exists but fails FileLooksLikeText is logged and
// leaves the list empty; a missing file still gets a TIniFile. No item is left selected, so in
// mode 0 the Edit button stays disabled until a preset is chosen.
void TTesselFrm::LoadEqPresets()
{
    const QString path = DataFilePath(tessel::EqPresetFileName());
    Eq.EQPresetComboBox->clear();
    // A preset file that is no text is neither read nor written to: its
    // bytes stay as they are and the page offers no presets.
    QString why;
    if (QFileInfo::exists(path) && !FileLooksLikeText(path, IniDocument::kMaxFileSize, &why)) {
        LogDebug(FileRefusalText(path, why), DeviceEngine::LogEvent);
        return;
    }
    Eq.EqIni = std::make_unique<TIniFile>(path);
    int unreadable = 0;
    Eq.EQPresetComboBox->addItems(tessel::LoadEqPresets(*Eq.EqIni, QLocale(), &unreadable));
    if (unreadable > 0)
        LogDebug(QStringLiteral("%1: %2 sections with names that are not plain text left out")
                     .arg(tessel::EqPresetFileName())
                     .arg(unreadable),
                 DeviceEngine::LogEvent);
    Eq.EQPresetComboBox->setCurrentIndex(-1);
}

void TTesselFrm::CloseEqPresets()
{
    // A recalled EQ lives as long as the panel.
    if (Eq.EqIni) Eq.EqIni->EraseSection(tessel::RecalledPresetName());
    Eq.EqIni.reset();
}

// Mode 0 shows presets, 1 edits the bands, and 2 asks for a name while the band controls stay as
// in mode 1. Any value other than 1 or 2 is stored as 0. Leaving editing clears the band selection
// and hides the name field. Edit is offered only with a preset selected, Delete only for a
// deletable current preset, and Save and Cancel only while editing. The buttons' "glyph" property
// is given a state name, not an image.
void TTesselFrm::SetEqEditMode(int mode)
{
    Eq.EqEditMode = mode;
    const auto look = [](TzcFancyButton* b, QLabel* caption, bool active, const char* up, const char* down) {
        b->setEnabled(active);
        caption->setEnabled(active);
        b->setProperty("glyph", QLatin1String(active ? up : down));
    };
    if (mode == 2) {
        Eq.EditPresetName->show();
        Eq.lblPresetName->show();
        return;
    }
    const bool editing = mode == 1;
    if (!editing) {
        Eq.EqEditMode = 0;
        SelectEqBand(-1);
        Eq.EditPresetName->hide();
        Eq.lblPresetName->hide();
    }
    look(Eq.zPresetSave, Eq.lblPresetSave, editing, "ImageSaveUp", "ImageSaveDown");
    look(Eq.zPresetEditSave, Eq.lblPresetEdit, !editing && Eq.EQPresetComboBox->currentIndex() >= 0, "ImageSaveAsUp",
         "ImageSaveAsDown");
    look(Eq.zPresetCancel, Eq.lblPresetCancel, editing, "ImageCancelUp", "ImageCancelDown");
    look(Eq.zPresetDelete, Eq.lblPresetDelete, !editing && Eq.CurrentPreset.Deletable, "ImageDeleteUp",
         "ImageDeleteDown");
    for (int b = 0; b < 5; ++b) {
        for (QLineEdit* e : {Eq.EditFreqBand[b], Eq.EditBandwidthBand[b], Eq.EditGainBand[b]}) e->setEnabled(editing);
        Eq.zEnableBand[b]->setEnabled(editing);
    }
    // The sliders follow the band selection (none yet).
    for (QSlider* s : {Eq.FreqSlide, Eq.BandwidthSlide, Eq.GainSlide}) s->setEnabled(false);
}

// Shows the outline of band 1 to 5 and enables the sliders for it, or hides everything for −1;
// choosing the band already selected changes nothing. For band 3 the visible pieces are A3, B23,
// B34, every C except C3, and D, E and F, so the header stays open below into the graph.
void TTesselFrm::SelectEqBand(int band)
{
    if (band == Eq.SelectedBand) return;
    Eq.SelectedBand = band;
    for (QSlider* s : {Eq.FreqSlide, Eq.BandwidthSlide, Eq.GainSlide}) s->setEnabled(band != -1);
    // ShowBandSliders sets the sliders from the band's texts with their signals blocked, before
    // any user move.
    if (band != -1) ShowBandSliders(band - 1);
    const int s = band;
    const bool any = s >= 1 && s <= 5;
    for (TzDivider* d : Eq.lines) {
        const QString name = d->objectName().mid(5);   // after "zLine"
        bool visible = false;
        if (name.startsWith(u'A')) visible = s == name.mid(1).toInt();
        else if (name.startsWith(u'B')) visible = any && name.mid(1).contains(QString::number(s));
        else if (name.startsWith(u'C')) visible = any && s != name.mid(1).toInt();
        else visible = any;
        d->setVisible(visible);
    }
}

// Signals are blocked while the sliders are set, so the band's own values are not written back or
// sent. Text that does not parse reads as 0, which puts the frequency slider at 0. "1.5" octaves
// gives bandwidth 15, and a gain of "-3" gives −3.
void TTesselFrm::ShowBandSliders(int index)
{
    if (index < 0 || index > 4) return;
    const tessel::EqBand& band = Eq.CurrentPreset.Bands[index];
    const QLocale locale;
    const QSignalBlocker b1(Eq.FreqSlide);
    const QSignalBlocker b2(Eq.BandwidthSlide);
    const QSignalBlocker b3(Eq.GainSlide);
    const double f = locale.toDouble(band.Freq);
    Eq.FreqSlide->setValue(f > 0 ? FreqPosition(f) : 0);
    Eq.BandwidthSlide->setValue(int(std::trunc(locale.toDouble(band.Bandwidth) * 10.0)));
    Eq.GainSlide->setValue(int(std::trunc(locale.toDouble(band.Gain))));
}

// Fills the five columns from preset and, when send is set, queues a BandCommand for each band. It
// does not test Enabled itself, and an empty command is only logged. The glyphs come from
// Eq.CurrentPreset, so preset should be that object.
void TTesselFrm::ShowEqPreset(const tessel::EqPreset& preset, bool send)
{
    for (int n = 1; n <= 5; ++n) {
        const tessel::EqBand& band = preset.Bands[n - 1];
        ShowEqGlyph(n);
        Eq.EditFreqBand[n - 1]->setText(band.Freq);
        Eq.EditBandwidthBand[n - 1]->setText(band.Bandwidth);
        Eq.EditGainBand[n - 1]->setText(band.Gain);
        if (!send) continue;
        const QString command = tessel::BandCommand(n, band, true);
        if (command.isEmpty())
            LogDebug(QStringLiteral("EQ band %1 has no coefficients to send").arg(n), DeviceEngine::LogEvent);
        else Queue(command);
    }
}

// Queues one band's command, or logs it when the command is empty.
void TTesselFrm::SendEqBand(const tessel::EqBand& band, int n)
{
    const QString command = tessel::BandCommand(n, band, false);
    if (command.isEmpty())
        LogDebug(QStringLiteral("EQ band %1 has no coefficients to send").arg(n), DeviceEngine::LogEvent);
    else Queue(command);
}

// Looks for a stored preset whose coefficients match DeviceEqCoeff and shows it. When none
// matches, it builds the recalled preset from those words, saves it to the file, and adds its name
// to the list unless a case-insensitive match is already there. The preset is shown with send
// false, so no band command is queued, and the page returns to mode 0.
void TTesselFrm::StoreRecalledPreset()
{
    if (!Eq.EqIni) return;
    QStringList list;
    for (int i = 0; i < Eq.EQPresetComboBox->count(); ++i) list << Eq.EQPresetComboBox->itemText(i);
    int match = tessel::FindMatchingPreset(*Eq.EqIni, list, DeviceEqCoeff);
    if (match >= 0) {
        Eq.CurrentPreset = tessel::ReadEqPreset(*Eq.EqIni, list[match]);
    } else {
        Eq.CurrentPreset = tessel::RecalledPreset(DeviceEqCoeff);
        tessel::SaveEqPreset(*Eq.EqIni, Eq.CurrentPreset);
        match = Eq.EQPresetComboBox->findText(tessel::RecalledPresetName(), Qt::MatchFixedString);
        if (match < 0) {
            Eq.EQPresetComboBox->addItem(tessel::RecalledPresetName());
            match = Eq.EQPresetComboBox->count() - 1;
        }
    }
    Eq.EQPresetComboBox->setCurrentIndex(match);
    ShowEqPreset(Eq.CurrentPreset, false);
    SetEqEditMode(0);
}

// The text at focus-in is the fallback for a rejected entry and the test for a change. Entering an
// edit selects its band, moving the outline and the sliders to it.
void TTesselFrm::EditBandEnter(QLineEdit* edit)
{
    int band = 0;
    if (EditKind(Eq, edit, &band) < 0) return;
    Eq.EnteredBandText = edit->text();
    SelectEqBand(band);
}

// Works on the selected band, which EditBandEnter set to this edit's band. The limits are 20 to
// 20000 Hz, 0.1 to 2 octaves and −24 to +12 dB. A rejected text is replaced by the entered one and
// the message is shown. The band's field takes the text even when it is unchanged, but only a
// changed text moves the sliders, gets new coefficients and, for an enabled band, is sent.
void TTesselFrm::EditBandExit(QLineEdit* edit)
{
    int editBand = 0;
    const int kind = EditKind(Eq, edit, &editBand);
    const int b = Eq.SelectedBand;
    if (kind < 0 || b < 1 || b > 5) return;
    static const double limits[3][2] = {{20, 20000}, {0.1, 2}, {-24, 12}};
    const RangeCheck check = CheckRange(edit->text(), limits[kind][0], limits[kind][1]);
    if (!check.valid) {
        edit->setText(Eq.EnteredBandText);
        MessageForm->Execute(check.category, check.message, check.flags);
        return;
    }
    tessel::EqBand& band = Eq.CurrentPreset.Bands[b - 1];
    (kind == 0 ? band.Freq : kind == 1 ? band.Bandwidth : band.Gain) = edit->text();
    if (edit->text() == Eq.EnteredBandText) return;
    Eq.EnteredBandText = edit->text();
    ShowBandSliders(b - 1);
    tessel::EqParamsToCoefficients(band);
    if (band.Enabled) SendEqBand(band, b);
}

// which is the slider row: 0 frequency, 1 bandwidth, 2 gain. During a drag only the edit follows
// the thumb. On a final value the text also goes into the band, new coefficients are worked out,
// and an enabled band is sent. Position 153 writes "1002", and bandwidth 15 writes "1.5" with the
// locale's separator.
void TTesselFrm::BandSliderChange(int which, bool final)
{
    const int b = Eq.SelectedBand;
    if (b < 1 || b > 5) return;
    const QLocale locale;
    QLineEdit* edit = nullptr;
    QString text;
    if (which == 0) {
        edit = Eq.EditFreqBand[b - 1];
        text = QString::number(FreqOfPosition(final ? Eq.FreqSlide->value() : Eq.FreqSlide->sliderPosition()));
    } else if (which == 1) {
        edit = Eq.EditBandwidthBand[b - 1];
        const int p = final ? Eq.BandwidthSlide->value() : Eq.BandwidthSlide->sliderPosition();
        text = locale.toString(p * 0.1, 'f', 1);
    } else {
        edit = Eq.EditGainBand[b - 1];
        text = QString::number(final ? Eq.GainSlide->value() : Eq.GainSlide->sliderPosition());
    }
    edit->setText(text);
    if (!final) return;
    tessel::EqBand& band = Eq.CurrentPreset.Bands[b - 1];
    (which == 0 ? band.Freq : which == 1 ? band.Bandwidth : band.Gain) = text;
    tessel::EqParamsToCoefficients(band);
    if (band.Enabled) SendEqBand(band, b);
}

// Acts only while editing: it selects the band, flips Enabled, sends the band whichever way it
// flipped, then redraws the glyph from the new state.
void TTesselFrm::zEnableBandClick(int band)
{
    if (Eq.EqEditMode != 1) return;
    SelectEqBand(band);
    tessel::EqBand& b = Eq.CurrentPreset.Bands[band - 1];
    b.Enabled = !b.Enabled;
    SendEqBand(b, band);
    ShowEqGlyph(band);
}

// SetEqEditMode(1) leaves the sliders disabled. Mode 0 had left the selection at −1, so
// SelectEqBand(1) is a real change and enables them.
void TTesselFrm::zPresetEditSaveClick()
{
    SetEqEditMode(1);
    // SavedPreset is what Cancel restores.
    Eq.SavedPreset = Eq.CurrentPreset;
    SelectEqBand(1);
}

// Restores the snapshot taken by Edit and queues all five of its bands, replacing whatever the
// edits sent, then returns to mode 0.
void TTesselFrm::zPresetCancelClick()
{
    Eq.CurrentPreset = Eq.SavedPreset;
    ShowEqPreset(Eq.CurrentPreset, true);
    SetEqEditMode(0);
}

// Mode 2 shows the name field with the current name selected, so typing replaces it; Enter there
// saves.
void TTesselFrm::zPresetSaveClick()
{
    Eq.EditPresetName->clear();
    SetEqEditMode(2);
    Eq.EditPresetName->setText(Eq.CurrentPreset.Name);
    Eq.EditPresetName->setFocus();
    Eq.EditPresetName->selectAll();
}

// Saves only on Enter, with a non-empty name and an open file. A refused name shows a warning,
// clears the field and stays in mode 2. An existing name goes on only when the question returns 1.
// The name is stored trimmed, and the list is searched case-insensitively, so "Rock" and "rock"
// share one item, which keeps the text it had. The preset is then written and selected, and mode 0
// is set.
void TTesselFrm::EditPresetNameKeyPress(int key)
{
    const QString typed = Eq.EditPresetName->text();
    if (key != 13 || typed.isEmpty() || !Eq.EqIni) return;
    QStringList list;
    for (int i = 0; i < Eq.EQPresetComboBox->count(); ++i) list << Eq.EQPresetComboBox->itemText(i);
    switch (tessel::CheckSaveName(typed, list)) {
    case tessel::SaveName::Refused:
        MessageForm->Execute(
            QStringLiteral("Warning!"),
            QStringLiteral("This is a predefined preset name and is protected. Please choose another name."), 20);
        Eq.EditPresetName->clear();
        return;
    case tessel::SaveName::AskOverwrite:
        if (MessageForm->Execute(QStringLiteral("Warning!"), QStringLiteral("Do you wish to overwrite this preset?"),
                                 48) != 1)
            return;
        break;
    case tessel::SaveName::Free: break;
    }
    Eq.CurrentPreset.Name = typed.trimmed();
    // Saved under a name of the user's, the preset is the user's to delete.
    Eq.CurrentPreset.Deletable = !tessel::IsProtectedName(Eq.CurrentPreset.Name);
    int index = Eq.EQPresetComboBox->findText(Eq.CurrentPreset.Name, Qt::MatchFixedString);
    if (index < 0) {
        Eq.EQPresetComboBox->addItem(Eq.CurrentPreset.Name);
        index = Eq.EQPresetComboBox->count() - 1;
    }
    tessel::SaveEqPreset(*Eq.EqIni, Eq.CurrentPreset);
    Eq.EQPresetComboBox->setCurrentIndex(index);
    SetEqEditMode(0);
}

// Deletes the current preset's section after a confirmation that returns 1, removes the selected
// list item and selects the first remaining one. Setting the index from code emits no activated,
// so ShowStoredPreset is called directly to show and send the new preset. With an empty list, the
// current preset stays as it was.
void TTesselFrm::zPresetDeleteClick()
{
    if (!Eq.EqIni || !Eq.CurrentPreset.Deletable) return;
    if (MessageForm->Execute(QStringLiteral("Warning!"),
                             QStringLiteral("Are you sure you would like to delete this preset?"), 48) != 1)
        return;
    Eq.EqIni->EraseSection(Eq.CurrentPreset.Name);
    const int index = Eq.EQPresetComboBox->currentIndex();
    if (index >= 0) Eq.EQPresetComboBox->removeItem(index);
    Eq.EQPresetComboBox->setCurrentIndex(Eq.EQPresetComboBox->count() > 0 ? 0 : -1);
    if (Eq.EQPresetComboBox->currentIndex() >= 0) ShowStoredPreset(Eq.EQPresetComboBox->currentText());
    SetEqEditMode(0);
}

// Needs an open file, so callers test EqIni first. A preset that StoredPresetProblem reports on is
// refused with a warning naming it, cut to kMaxPresetName characters, and the current preset is
// left alone. Otherwise the preset is read, made current and sent.
bool TTesselFrm::ShowStoredPreset(const QString& name)
{
    // A value the page cannot show would go to the unit as some other band.
    const QString problem = tessel::StoredPresetProblem(*Eq.EqIni, name);
    if (!problem.isEmpty()) {
        MessageForm->Execute(QStringLiteral("Warning!"),
                             QStringLiteral("The preset \"%1\" in %2 cannot be used: %3.")
                                 .arg(name.left(tessel::kMaxPresetName), tessel::EqPresetFileName(), problem),
                             20);
        return false;
    }
    Eq.CurrentPreset = tessel::ReadEqPreset(*Eq.EqIni, name);
    ShowEqPreset(Eq.CurrentPreset, true);
    return true;
}

// Acts only when something is selected, its name differs from the current preset's, and a file is
// open. When the stored preset cannot be shown, the list goes back to the current name with
// signals blocked, so this handler does not run again. If that name is not in the list, no item is
// left selected.
void TTesselFrm::EQPresetComboBoxChange()
{
    const QString text = Eq.EQPresetComboBox->currentText();
    if (Eq.EQPresetComboBox->currentIndex() < 0 || text == Eq.CurrentPreset.Name || !Eq.EqIni) return;
    if (!ShowStoredPreset(text)) {
        // The page keeps showing what it showed, and so does the list.
        const QSignalBlocker quiet(Eq.EQPresetComboBox);
        Eq.EQPresetComboBox->setCurrentIndex(Eq.EQPresetComboBox->findText(Eq.CurrentPreset.Name, Qt::MatchFixedString));
        return;
    }
    SetEqEditMode(0);
}

// Picks a band from a click in the header row, only while editing. The point is mapped into page
// coordinates and must lie strictly between the tops of A1 and C1 (y 14 and 40) and between the
// lefts of B1 and B5 (x 110 and 558). A click at x = 200 on the picture is x = 310 on the page,
// between B23 at 290 and B34 at 380, so it selects band 3.
void TTesselFrm::Image13Click(const QPoint& onImage)
{
    if (Eq.EqEditMode != 1) return;
    const QPoint p = Eq.Image13->mapTo(Eq.Image13->parentWidget(), onImage);
    const auto lineAt = [this](const char* name) {
        for (TzDivider* d : Eq.lines)
            if (d->objectName() == QLatin1String(name)) return d->geometry();
        return QRect();
    };
    if (!(p.y() > lineAt("zLineA1").top() && p.y() < lineAt("zLineC1").top())) return;
    if (!(p.x() > lineAt("zLineB1").left() && p.x() < lineAt("zLineB5").left())) return;
    int band = 5;
    if (p.x() < lineAt("zLineB12").left()) band = 1;
    else if (p.x() < lineAt("zLineB23").left()) band = 2;
    else if (p.x() < lineAt("zLineB34").left()) band = 3;
    else if (p.x() < lineAt("zLineB45").left()) band = 4;
    SelectEqBand(band);
}
