#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "platform/serial/comportmap.h"

#include <QComboBox>
#include <QLabel>

namespace {

// A label on the light inset: dark ink.
QLabel* InsetLabel(QWidget* form, const char* name, const QString& text, int x, int y)
{
    auto* l = NewPlainLabel(text, form);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    // one pixel up: the text's baseline level with the lists' text
    l->move(x, y - 1);
    SkinArt::SetTextColor(l, SkinArt::InkColor());
    return l;
}

QComboBox* PickList(QWidget* form, const char* name, const QStringList& items, int x, int y)
{
    auto* c = new QComboBox(form);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->addItems(items);
    c->setGeometry(x, y, 145, 21);
    c->setCurrentIndex(-1);
    return c;
}

}  // namespace

TCommSettingsDlg::TCommSettingsDlg(QWidget* owner, TCommSettingsBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FBuild(build)
{
    setObjectName(QStringLiteral("CommSettingsDlg"));
    setFixedSize(288, 280);
    setFont(SkinArt::Font(11));

    // The background picture: body with caption band, a pod holding the
    // close button and the sunken panel the labels and lists sit on. The
    // window is only as tall as the picture; the rest of the client area is
    // cut away with the outline.
    FormImage = SkinnedWindow::MakeFormImage(
        this, SkinArt::DialogPicture({288, 248}, {{14, 52, 260, 140}}, {{251, 16, 27, 25}}));

    CaptionLabel = SkinnedWindow::MakeCaptionLabel(this, QStringLiteral("Vok Comms"));

    Label6 = InsetLabel(this, "Label6", QStringLiteral("Com Port:"), 24, 68);
    Label1 = InsetLabel(this, "Label1", QStringLiteral("Baud Rate:"), 24, 92);
    Label2 = InsetLabel(this, "Label2", QStringLiteral("Data Bits:"), 24, 116);
    Label3 = InsetLabel(this, "Label3", QStringLiteral("Parity:"), 24, 140);
    Label4 = InsetLabel(this, "Label4", QStringLiteral("Stop Bits:"), 24, 164);

    const QStringList rates = FBuild.FiveRates
        ? QStringList{"9600", "19200", "38400", "57600", "115200"}
        : QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                      "38400", "56000", "57600", "115200", "128000", "256000"};
    cbComPort = PickList(this, "cbComPort", {}, 96, 64);
    cbBaudRate = PickList(this, "cbBaudRate", rates, 96, 88);
    cbDataBits = PickList(this, "cbDataBits", {"5", "6", "7", "8"}, 96, 112);
    cbParity = PickList(this, "cbParity", {"None", "Odd", "Even", "Mark", "Space"}, 96, 136);
    cbStopBits = PickList(this, "cbStopBits", {"1", "2"}, 96, 160);

    CloseBtn = SkinnedWindow::MakeDialogButton(this, "CloseBtn", QStringLiteral("Close"), {256, 20, 17, 17},
                                               SkinArt::Glyph::Close, 2);
    // A title button: a click on it leaves the focus where it was.
    CloseBtn->setFocusPolicy(Qt::NoFocus);
    OKBtn = SkinnedWindow::MakeDialogButton(this, "OKBtn", QStringLiteral("OK"), {20, 206, 23, 23},
                                            SkinArt::Glyph::Ok, 1);
    CancelBtn = SkinnedWindow::MakeDialogButton(this, "CancelBtn", QStringLiteral("Cancel"), {240, 206, 23, 23},
                                                SkinArt::Glyph::Cancel, 2);
    // The skin swallows the Escape no button wants; this dialog has always
    // taken Escape as Cancel.
    CancelBtn->SetCancel(true);

    setTabOrder(cbComPort, cbBaudRate);
    setTabOrder(cbBaudRate, cbDataBits);
    setTabOrder(cbDataBits, cbParity);
    setTabOrder(cbParity, cbStopBits);
    setTabOrder(cbStopBits, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    // Cuts the window from the picture (again on every show), drags it by
    // its surface and colours the caption with the activation.
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->Reshape();

    FillPortList();
}

TCommSettingsDlg::~TCommSettingsDlg() = default;

void TCommSettingsDlg::FillPortList()
{
    cbComPort->clear();
    const auto values = ComPortMap::serialCommValues();
    for (const auto& value : values)
        cbComPort->addItem(value.second);
    cbComPort->setCurrentIndex(-1);
}

TBaudRate TCommSettingsDlg::BaudIndexToRate(int index)
{
    static constexpr TBaudRate rates[] = {br9600, br19200, br38400, br57600, br115200};
    return index >= 0 && index < 5 ? rates[index] : brCustom;
}

int TCommSettingsDlg::BaudRateToIndex(TBaudRate rate)
{
    switch (rate) {
    case br9600: return 0;
    case br19200: return 1;
    case br38400: return 2;
    case br57600: return 3;
    case br115200: return 4;
    default: return -1;
    }
}

void TCommSettingsDlg::reject()
{
    done(2);
}
