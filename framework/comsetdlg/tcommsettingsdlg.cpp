#include "framework/comsetdlg/tcommsettingsdlg.h"

#include "framework/controls/basic/dialogart.h"
#include "platform/serial/comportmap.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(x, y);
    return l;
}

QComboBox* pickList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->addItems(items);
    c->setGeometry(x, y, w, 21);
    return c;
}

QToolButton* glyphButton(QWidget* parent, const char* name, DialogArt::Glyph g, int x, int y, int side)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, side, side);
    b->setIcon(DialogArt::ButtonIcon(g, side - 6));
    b->setIconSize(QSize(side - 6, side - 6));
    b->setAutoRaise(g == DialogArt::Glyph::Close);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TCommSettingsDlg::TCommSettingsDlg(QWidget* owner, TCommSettingsBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FBuild(build)
{
    setObjectName(QStringLiteral("CommSettingsDlg"));
    setWindowTitle(QStringLiteral("CommSettingsDlg"));
    setFixedSize(288, 280);
    setAttribute(Qt::WA_TranslucentBackground, false);

    FFormPicture = DialogArt::FormImage(QSize(288, 248), 44, QRect(14, 52, 260, 140));
    FormImage = new QLabel(this);
    FormImage->setObjectName(QStringLiteral("FormImage"));
    FormImage->setGeometry(0, 0, 288, 248);
    FormImage->setPixmap(QPixmap::fromImage(FFormPicture));

    CaptionLabel = label(this, "CaptionLabel", QStringLiteral("Vok Comms"), 18, 7);
    QFont cf = CaptionLabel->font();
    cf.setBold(true);
    cf.setPointSizeF(cf.pointSizeF() + 1);
    CaptionLabel->setFont(cf);
    CaptionLabel->adjustSize();

    Label6 = label(this, "Label6", QStringLiteral("Com Port:"), 24, 68);
    Label1 = label(this, "Label1", QStringLiteral("Baud Rate:"), 24, 92);
    Label2 = label(this, "Label2", QStringLiteral("Data Bits:"), 24, 116);
    Label3 = label(this, "Label3", QStringLiteral("Parity:"), 24, 140);
    Label4 = label(this, "Label4", QStringLiteral("Stop Bits:"), 24, 164);
    for (QLabel* l : {Label6, Label1, Label2, Label3, Label4})
        l->move(l->x(), l->y() - 1);   // text baseline level with the lists' text

    const QStringList rates = FBuild.FiveRates
        ? QStringList{"9600", "19200", "38400", "57600", "115200"}
        : QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                      "38400", "56000", "57600", "115200", "128000", "256000"};
    cbComPort = pickList(this, "cbComPort", {}, 96, 64, 145);
    cbBaudRate = pickList(this, "cbBaudRate", rates, 96, 88, 145);
    cbDataBits = pickList(this, "cbDataBits", {"5", "6", "7", "8"}, 96, 112, 145);
    cbParity = pickList(this, "cbParity", {"None", "Odd", "Even", "Mark", "Space"}, 96, 136, 145);
    cbStopBits = pickList(this, "cbStopBits", {"1", "2"}, 96, 160, 145);
    for (QComboBox* c : {cbComPort, cbBaudRate, cbDataBits, cbParity, cbStopBits})
        c->setCurrentIndex(-1);

    CloseBtn = glyphButton(this, "CloseBtn", DialogArt::Glyph::Close, 256, 20, 17);
    CloseBtn->setToolTip(QStringLiteral("Close"));
    OKBtn = glyphButton(this, "OKBtn", DialogArt::Glyph::Ok, 20, 206, 23);
    CancelBtn = glyphButton(this, "CancelBtn", DialogArt::Glyph::Cancel, 240, 206, 23);
    connect(CloseBtn, &QToolButton::clicked, this, [this] { done(2); });
    connect(OKBtn, &QToolButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QToolButton::clicked, this, [this] { done(2); });

    FillPortList();
}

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

void TCommSettingsDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    DialogArt::ShapeWindow(this, FFormPicture);
}

void TCommSettingsDlg::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        QPalette pal = CaptionLabel->palette();
        pal.setColor(QPalette::WindowText, isActiveWindow() ? Qt::white : Qt::black);
        CaptionLabel->setPalette(pal);
    }
}

// The dialog has no caption bar: it is dragged by its surface.
void TCommSettingsDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        FDragging = true;
        FDragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(e);
}

void TCommSettingsDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (FDragging && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - FDragOffset);
    QDialog::mouseMoveEvent(e);
}
