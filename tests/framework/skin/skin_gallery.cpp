// Renders the skinned look to PNG files for review: a sample message dialog,
// a sample log window, the skinned push button in each look and TXiButton in
// every scheme and state.   skin_gallery <output folder>
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/xibutton/xibutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>

namespace {

// The output folder, set once in main before any image is saved.
QString g_out;

// The window as it appears on a desktop: the grab, cut by the window mask.
QImage OnDesktop(QWidget* w, int margin = 24)
{
    // Margin 24 around a 435x164 grab gives a 483x212 image. The window is drawn over a two-colour
    // gradient that stands in for a desktop.
    const QImage grab = w->grab().toImage();
    QImage out(grab.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    QPainter p(&out);
    QLinearGradient desk(0, 0, out.width(), out.height());
    desk.setColorAt(0, QColor(196, 200, 192));
    desk.setColorAt(1, QColor(150, 158, 150));
    p.fillRect(out.rect(), desk);
    // Clipping to the window mask lets the desktop show through the cut-away corners of a shaped
    // window. A window without a mask is drawn whole.
    QRegion mask = w->mask().isEmpty() ? QRegion(grab.rect()) : w->mask();
    p.setClipRegion(mask.translated(margin, margin));
    p.drawImage(margin, margin, grab);
    return out;
}

void Save(const QImage& img, const QString& name)
{
    img.save(g_out + QLatin1Char('/') + name);
}

// Creates a label owned by parent. The font is set by pixel size, so the rendered text does not
// depend on the screen's DPI, and the colour goes in through the WindowText role of the palette.
QLabel* Text(QWidget* parent, const QString& text, QRect r, const QColor& colour, bool bold = false, int px = 11)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// The object name matters because buttons are found by name (for example "OKBtn"). SkinArt::Dress
// applies the glyph after the caption, geometry and font are set.
TzcFancyButton* Button(QWidget* parent, QRect r, const QString& caption, SkinArt::Glyph glyph, const char* name)
{
    auto* b = new TzcFancyButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->SetCaption(caption);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    b->setFont(f);
    SkinArt::Dress(b, glyph);
    return b;
}

void MessageDialog()
{
    QDialog dlg;
    // The form picture is drawn first, with the inset panel behind the heading and text, and then
    // handed to the form image label.
    QImage picture = SkinArt::FormBackground(QSize(435, 164));
    SkinArt::DrawInset(picture, QRect(14, 30, 407, 88));
    QLabel* image = SkinnedWindow::MakeFormImage(&dlg, picture);
    QLabel* caption = Text(&dlg, QStringLiteral("Vok Message"), QRect(18, 7, 200, 16), Qt::white, true, 12);
    // The caption label is named so the skinned window can be given it as its caption.
    caption->setObjectName(QStringLiteral("CaptionLabel"));
    Text(&dlg, QStringLiteral("Firmware"), QRect(72, 34, 305, 16), SkinArt::InkColor(), true, 13);
    Text(&dlg, QStringLiteral("The selected file is not a firmware file for this unit.\nPlease choose another file."),
         QRect(20, 66, 397, 51), SkinArt::InkColor(), false, 11)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* icon = new QLabel(&dlg);
    icon->setGeometry(382, 34, 32, 32);
    icon->setPixmap(QPixmap::fromImage(SkinArt::MessageIcon(SkinArt::Icon::Exclamation)));
    auto* ok = Button(&dlg, QRect(20, 126, 23, 23), QString(), SkinArt::Glyph::Ok, "OKBtn");
    ok->SetModalResult(1);
    auto* cancel = Button(&dlg, QRect(392, 126, 23, 23), QString(), SkinArt::Glyph::Cancel, "CancelBtn");
    cancel->SetModalResult(2);
    // Created once all child widgets exist. It is parented to the dialog, so it is destroyed with
    // it.
    new SkinnedWindow(&dlg, image, caption);
    dlg.move(40, 40);
    dlg.show();
    dlg.activateWindow();
    // Lets the show and activation take effect before the grab.
    QApplication::processEvents();
    Save(OnDesktop(&dlg), QStringLiteral("message_dialog.png"));
    // Only on an X11 display: after a pause, the screen area from 20,20 is grabbed 40 px wider and
    // taller than the dialog at 40,40. A 435x164 dialog gives a 475x204 grab with 20 px of real
    // desktop on every side.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On a real display: what the screen shows around the shaped window.
        QThread::msleep(300);
        QApplication::processEvents();
        Save(QGuiApplication::primaryScreen()->grabWindow(0, 20, 20, dlg.width() + 40, dlg.height() + 40).toImage(),
             QStringLiteral("message_dialog_screen.png"));
    }
}

void LogWindow()
{
    QWidget win;
    QImage picture = SkinArt::FormBackground(QSize(435, 249));
    // The pod at 379..424 sits behind the two title buttons at 384..401 and 402..419.
    SkinArt::DrawPod(picture, QRect(379, 14, 45, 25));
    SkinArt::DrawInset(picture, QRect(16, 63, 403, 147));
    QLabel* image = SkinnedWindow::MakeFormImage(&win, picture);
    QLabel* caption = Text(&win, QStringLiteral("LX-190:1234 - Debug"), QRect(18, 7, 300, 16), Qt::white, true, 12);
    Button(&win, QRect(384, 18, 17, 17), QString(), SkinArt::Glyph::Menu, "MenuBtn");
    Button(&win, QRect(402, 18, 17, 17), QString(), SkinArt::Glyph::Close, "CloseBtn");
    const char* names[] = { "Rx", "Tx", "Other", "SRQ", "LCK" };
    // Each label is 32 px wide and ends 3 px left of its check box: for Rx, the label spans 29..60
    // and the box starts at 64.
    const int xs[] = { 64, 120, 176, 235, 296 };
    for (int i = 0; i < 5; ++i) {
        Text(&win, QString::fromLatin1(names[i]), QRect(xs[i] - 35, 33, 32, 16), SkinArt::LabelColor())
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* cb = new QCheckBox(&win);
        cb->setGeometry(xs[i], 32, 18, 17);
        cb->setChecked(true);
    }
    auto* memo = new QPlainTextEdit(&win);
    // Sits 2 px inside the inset (16,63 403x147), so the inset's edge stays visible around the
    // text.
    memo->setGeometry(18, 65, 399, 143);
    memo->setFrameShape(QFrame::NoFrame);
    QPalette mp = memo->palette();
    mp.setColor(QPalette::Base, QColor(205, 209, 230));
    memo->setPalette(mp);
    QFont mf(QStringLiteral("DejaVu Sans Mono"));
    mf.setPixelSize(10);
    memo->setFont(mf);
    memo->setPlainText(QStringLiteral("14:03:07.045 : Tx: UID:\n14:03:07.093 : Rx: UID:LX190\n"
                                      "14:03:07.311 : Tx: SER:\n14:03:07.355 : Rx: SER:001234\n"
                                      "14:03:08.002 : Tx: STA:\n14:03:08.047 : Rx: STA:00,48,01"));
    Text(&win, QStringLiteral("Command:"), QRect(150, 214, 58, 16), SkinArt::LabelColor());
    auto* edit = new QLineEdit(&win);
    edit->setGeometry(211, 211, 126, 21);
    edit->setText(QStringLiteral("FRQ:"));
    auto* send = Button(&win, QRect(344, 210, 68, 23), QStringLiteral("Send"), SkinArt::Glyph::None, "SendBtn");
    Q_UNUSED(send);
    new SkinnedWindow(&win, image, caption);
    win.show();
    QApplication::processEvents();
    Save(OnDesktop(&win), QStringLiteral("debug_window.png"));
}

// Sends only a press with no release, so the button is captured held down. sendEvent delivers it
// before returning.
void Press(QWidget* w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void Hover(QWidget* w)
{
    // An enter event at local 5,5, giving the button its hover look without a real mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

// One grid: rows of variants, columns of states, on the body colour.
void FancyButtons()
{
    // Column order matters: the loop below picks each state by column index 0 to 3.
    const QStringList states { QStringLiteral("Up"), QStringLiteral("Focused"), QStringLiteral("Down"),
                               QStringLiteral("Disabled") };
    struct Variant { QString caption; SkinArt::Glyph glyph; QSize size; };
    const QList<Variant> variants { { QStringLiteral("&Connect"), SkinArt::Glyph::None, QSize(89, 33) },
                                    { QStringLiteral("Send"), SkinArt::Glyph::None, QSize(68, 23) },
                                    { QString(), SkinArt::Glyph::Ok, QSize(23, 23) },
                                    { QString(), SkinArt::Glyph::Cancel, QSize(23, 23) },
                                    { QString(), SkinArt::Glyph::Close, QSize(17, 17) },
                                    { QString(), SkinArt::Glyph::Menu, QSize(17, 17) } };
    const int cellW = 110, cellH = 48, left = 10, top = 30;
    // 10 + 4 x 110 + 10 = 460 px wide, and 30 + 6 x 48 + 10 = 328 px high.
    QImage sheet(left + cellW * states.size() + 10, top + cellH * variants.size() + 10, QImage::Format_RGB32);
    QPainter p(&sheet);
    p.fillRect(sheet.rect(), SkinArt::BodyColor());
    p.setPen(SkinArt::LabelColor());
    for (int c = 0; c < states.size(); ++c)
        p.drawText(QRect(left + c * cellW, 6, cellW, 18), Qt::AlignCenter, states[c]);
    for (int r = 0; r < variants.size(); ++r) {
        for (int c = 0; c < states.size(); ++c) {
            // A fresh host for each cell, so focus, press or disabled state from one cell cannot
            // carry into the next.
            QWidget host;
            host.resize(200, 80);
            QPalette hp = host.palette();
            hp.setColor(QPalette::Window, SkinArt::BodyColor());
            host.setPalette(hp);
            // The line edit takes focus first, so only the Focused column leaves the button
            // holding focus.
            auto* other = new QLineEdit(&host);
            other->setGeometry(0, 60, 50, 18);
            auto* b = Button(&host, QRect(QPoint(10, 10), variants[r].size), variants[r].caption,
                             variants[r].glyph, "Btn");
            host.show();
            host.activateWindow();
            QApplication::processEvents();
            other->setFocus();
            if (c == 1)
                b->setFocus();
            if (c == 2)
                Press(b);
            if (c == 3)
                b->setEnabled(false);
            QApplication::processEvents();
            const QImage g = b->grab().toImage();
            // Centres the grab in its cell. An 89x33 button in row 0, column 0 lands at x = 10 +
            // (110 - 89) / 2 = 20 and y = 30 + (48 - 33) / 2 = 37.
            const QPoint at(left + c * cellW + (cellW - g.width()) / 2, top + r * cellH + (cellH - g.height()) / 2);
            // Clips to the button's own mask so its cut corners show the body colour, then turns
            // clipping off for the next header or cell.
            p.setClipRegion(b->mask().isEmpty() ? QRegion(g.rect()).translated(at) : b->mask().translated(at));
            p.drawImage(at, g);
            p.setClipping(false);
        }
    }
    p.end();
    Save(sheet, QStringLiteral("fancy_buttons.png"));
}

void XiButtons()
{
    const QStringList states { QStringLiteral("normal"), QStringLiteral("over"), QStringLiteral("down"),
                               QStringLiteral("focused"), QStringLiteral("disabled") };
    // Row labels come from the enum's key for each value s from 0 to 11.
    const QMetaEnum schemes = QMetaEnum::fromType<TXiButton::TColorScheme>();
    const int cellW = 92, cellH = 34, left = 100, top = 26;
    // 100 + 5 x 92 + 10 = 570 px wide, and 26 + 12 x 34 + 10 = 444 px high.
    QImage sheet(left + cellW * states.size() + 10, top + cellH * 12 + 10, QImage::Format_RGB32);
    QPainter p(&sheet);
    p.fillRect(sheet.rect(), QColor(236, 238, 242));
    p.setPen(Qt::black);
    for (int c = 0; c < states.size(); ++c)
        p.drawText(QRect(left + c * cellW, 4, cellW, 18), Qt::AlignCenter, states[c]);
    for (int s = 0; s < 12; ++s) {
        p.drawText(QRect(8, top + s * cellH, left - 12, cellH), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromLatin1(schemes.valueToKey(s)));
        for (int c = 0; c < states.size(); ++c) {
            QWidget host;
            host.resize(200, 80);
            auto* other = new QLineEdit(&host);
            other->setGeometry(0, 60, 50, 18);
            auto* b = new TXiButton(&host);
            b->move(10, 10);
            b->SetCaption(QStringLiteral("&Save"));
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(11);
            b->setFont(f);
            // The integer row index is used directly as the scheme value.
            b->SetColorScheme(TXiButton::TColorScheme(s));
            host.show();
            host.activateWindow();
            QApplication::processEvents();
            other->setFocus();
            if (c == 1)
                Hover(b);
            if (c == 2)
                Press(b);
            if (c == 3)
                b->setFocus();
            if (c == 4)
                b->setEnabled(false);
            QApplication::processEvents();
            // Centres the button by its widget size; unlike the fancy buttons, no mask clipping is
            // applied.
            p.drawImage(left + c * cellW + (cellW - b->width()) / 2, top + s * cellH + (cellH - b->height()) / 2,
                        b->grab().toImage());
        }
    }
    p.end();
    Save(sheet, QStringLiteral("xibuttons.png"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument names the output folder, otherwise the current folder. mkpath creates any
    // missing parents.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    MessageDialog();
    LogWindow();
    FancyButtons();
    XiButtons();
    return 0;
}
